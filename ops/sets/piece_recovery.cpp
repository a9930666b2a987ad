/*
 * Finds the recovery files beside a split's pieces, matches the files they protect to pieces by
 * name, and tells what a rebuild could do. RecoveryFilesBeside gathers the folder's entries of one
 * stem, index first. OutlookForPieces and CheckRecoverySetPieces read one recovery set, scan it
 * once, and turn the scan's file conditions into piece states and a RebuildOutlook. PieceCheckLine
 * then adds that outlook to the line of each lost piece.
 */
#include "ops/sets/piece_recovery.h"

#include <algorithm>

#include "ops/files/file_search.h"
#include "ops/files/path_rules.h"
#include "ops/pieces/piece_order.h"
#include "ops/recovery/recovery_names.h"

namespace tavrin {
namespace {

constexpr std::string_view kRecoveryExtension = ".par2";

// Picks the number's form: 1 gives "1 recovery block is", 3 gives "3 recovery blocks are".
std::string BlocksText(std::uint32_t blocks) {
    return std::to_string(blocks) + (blocks == 1 ? " recovery block is" : " recovery blocks are");
}

// Only these states ask for a rebuild; intact pieces never change an outlook or a line.
bool IsLost(PieceState state) {
    return state == PieceState::Damaged || state == PieceState::Missing ||
           state == PieceState::NotRegularFile;
}

}  // namespace

bool IsRecoveryFileName(std::string_view path) {
    return !RecoveryStemOf(FileNamePart(path)).empty();
}

std::vector<std::string> RecoveryFilesBeside(std::string_view folder, std::string_view stem) {
    // With no folder the names come back bare, not prefixed by a delimiter.
    const std::string prefix = folder.empty() ? std::string() : WithTrailingDelimiter(folder);
    const std::string index = RecoveryIndexName(stem);
    std::vector<std::string> paths;
    for (const std::string& name : EntryNamesIn(folder)) {
        if (RecoveryStemOf(name) != stem) continue;
        // The index first: it is the smallest, and the one other programs name.
        if (name == index) {
            // Putting the index in front keeps it first whatever order EntryNamesIn yields; the
            // volumes keep that order after it.
            paths.insert(paths.begin(), prefix + name);
        } else {
            paths.push_back(prefix + name);
        }
    }
    return paths;
}

std::optional<Manifest> ManifestOfRecoveryFile(std::string_view path) {
    const std::string stem = RecoveryStemOf(FileNamePart(path));
    if (stem.empty()) return std::nullopt;
    return ManifestOfStem(DirectoryPart(path), stem);
}

// A linear search by exact name; with duplicate names the first index wins.
std::optional<std::size_t> SetFileNamed(const RecoverySet& set, std::string_view name) {
    for (std::size_t f = 0; f < set.files.size(); ++f) {
        if (set.files[f].name == name) return f;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> BlocksOfPieces(const RecoverySet& set,
                                            const std::vector<std::string>& names,
                                            const std::vector<bool>& isEmpty) {
    // Sums the block counts of the named pieces the set holds. A piece it lacks is passed over
    // only when isEmpty marks it: pieces of 4 and 6 blocks plus an absent empty one give 10.
    std::uint32_t blocks = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (const std::optional<std::size_t> f = SetFileNamed(set, names[i])) {
            blocks += static_cast<std::uint32_t>(set.files[*f].blocks.size());
        } else if (!isEmpty[i]) {
            return std::nullopt;
        }
    }
    return blocks;
}

std::string PieceRebuiltRemark(std::string_view name) {
    return "Piece \"" + std::string(name) + "\" was rebuilt from the recovery data.";
}

std::string NotRebuildableText(std::string_view problem, std::optional<std::uint32_t> lacking) {
    return std::string(problem) + " The recovery data cannot rebuild it: " +
           (lacking ? BlocksText(*lacking) + " lacking." : "it does not hold that piece.");
}

std::optional<RebuildOutlook> OutlookForPieces(const Manifest& manifest,
                                               const std::vector<PieceCheck>& checks,
                                               ProgressSink& progress) {
    std::vector<std::size_t> lost;
    // checks[i] is taken as the check of manifest.pieces[i]; entries past the shorter of the two
    // are ignored.
    for (std::size_t i = 0; i < manifest.pieces.size() && i < checks.size(); ++i) {
        if (IsLost(checks[i].state)) lost.push_back(i);
    }
    if (lost.empty()) return std::nullopt;
    const std::vector<std::string> files =
        RecoveryFilesBeside(DirectoryPart(manifest.path), manifest.stem);
    if (files.empty()) return std::nullopt;
    // The set is read from the first file found, the index when there is one.
    const RecoverySet set = ReadRecoverySet(files.front());
    const RecoveryScan scan = ScanRecoverySet(set, progress);
    RebuildOutlook outlook;
    outlook.possible = scan.CanRebuild();
    outlook.lacking = scan.BlocksLacking();
    for (const std::size_t i : lost) {
        const ManifestLine& piece = manifest.pieces[i];
        const std::optional<std::size_t> f = SetFileNamed(set, piece.name);
        // A held piece counts as rebuildable only when the scan also finds it not intact. A piece
        // the set lacks counts only when the manifest gives it the digest of no bytes.
        const bool rebuilt =
            f ? scan.files[*f].condition != FileCondition::Intact : piece.digest == kEmptySha256;
        // A piece the set holds otherwise than the manifest, or not at all.
        if (!rebuilt) {
            // One such piece clears the outlook for all of them, and the reset lacking makes
            // PieceCheckLine say the data does not hold that piece.
            outlook.possible = false;
            outlook.lacking.reset();
        }
    }
    return outlook;
}

SetCheck CheckRecoverySetPieces(std::string_view recoveryFile, ProgressSink& progress) {
    const RecoverySet set = ReadRecoverySet(recoveryFile);
    const RecoveryScan scan = ScanRecoverySet(set, progress);
    std::vector<std::string> paths;
    for (const ProtectedFile& file : set.files) paths.push_back(set.PathOf(file));
    SetCheck check;
    for (const std::string& path : InPieceOrder(paths)) {
        // Maps the ordered path back to its index in paths, which follows set.files and so
        // scan.files.
        const auto f =
            static_cast<std::size_t>(std::find(paths.begin(), paths.end(), path) - paths.begin());
        // Indexed by the condition's integer value, so this table's order must match
        // FileCondition's.
        static constexpr PieceState kStates[] = {PieceState::Intact, PieceState::Missing,
                                                 PieceState::Damaged};
        check.pieces.push_back({path, kStates[static_cast<int>(scan.files[f].condition)]});
    }
    // No outlook when every held file is intact.
    if (!scan.AllIntact()) check.outlook = RebuildOutlook{scan.CanRebuild(), scan.BlocksLacking()};
    return check;
}

std::string PieceCheckLine(const PieceCheck& check, const std::optional<RebuildOutlook>& outlook) {
    std::string line = PieceCheckLine(check);
    if (!outlook || !IsLost(check.state)) return line;
    if (outlook->possible) return line + " (the recovery data can rebuild it)";
    return line + " (the recovery data cannot rebuild it: " +
           (outlook->lacking ? BlocksText(*outlook->lacking) + " lacking)"
                             : "it does not hold that piece)");
}

}  // namespace tavrin
