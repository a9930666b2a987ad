#include "ops/sets/numbered_recovery.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "ops/base/operation_error.h"
#include "ops/checksums/digest.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/pieces/piece_name.h"
#include "ops/recovery/recovery_set.h"
#include "ops/sets/recovery_beside.h"

namespace tavrin {
namespace {

std::vector<std::string> NamesOf(const SplitSet& set) {
    std::vector<std::string> names;
    for (const SetPiece& piece : set.pieces) names.push_back(piece.name);
    return names;
}

// The pieces the recovery data describes that the set has not placed (the
// last ones, lost, where nothing lists them), put in at their numbers.
void PlaceDescribed(SplitSet& set, const SetKey& key, const std::vector<std::string>& files) {
    const NumberedSequence sequence = key.Sequence();
    std::map<std::uint64_t, SetPiece> byPlace;
    for (SetPiece& piece : set.pieces) {
        if (const std::optional<std::uint64_t> place = sequence.PlaceOf(piece.name)) {
            byPlace.emplace(*place, std::move(piece));
        }
    }
    const RecoverySet described = ReadRecoveryDescription(files);
    for (const ProtectedFile& file : described.files) {
        const std::string name = FileNamePart(described.PathOf(file));
        if (const std::optional<std::uint64_t> place = sequence.PlaceOf(name)) {
            byPlace.emplace(*place, SetPiece{name, PathIn(set.folder, name), false});
        }
    }
    set.pieces.clear();
    for (auto& [place, piece] : byPlace) set.pieces.push_back(std::move(piece));
}

// The pieces the list gives the checksum of no bytes: recovery data leaves
// such a piece out, and any loss rebuilds it as it was.
void MarkEmptyPieces(SplitSet& set) {
    if (!set.list) return;
    const std::string none = Digest(set.list->digest).HexDigest();
    for (SetPiece& piece : set.pieces) {
        const auto listed = set.list->pieces.find(piece.name);
        piece.knownEmpty = listed != set.list->pieces.end() && listed->second == none;
    }
}

}  // namespace

std::optional<NumberedRecovery> NumberedRecoveryOf(const Named& named) {
    const SetFileName* first = nullptr;
    for (const SetFileName& n : named) {
        if (n.kind == SetFileKind::Piece || n.kind == SetFileKind::Manifest) return std::nullopt;
        if (n.kind == SetFileKind::Recovery && !first) first = &n;
    }
    // Named for a split of ours, they describe its pieces or are refused.
    if (!first || ParsePieceName("1-" + first->stem)) return std::nullopt;
    const std::optional<FileIdentity> chosen = IdentityOf(first->path);
    std::vector<std::string> files = FilesBeside(first->folder, first->stem).recoveryFiles;
    std::erase_if(files, [&](const std::string& file) { return IdentityOf(file) == chosen; });
    files.insert(files.begin(), first->path);
    std::set<std::optional<FileIdentity>> ofTheStem;
    for (const std::string& file : files) ofTheStem.insert(IdentityOf(file));
    for (const SetFileName& n : named) {
        if (n.kind == SetFileKind::Recovery && ofTheStem.count(IdentityOf(n.path)) == 0) {
            return std::nullopt;
        }
    }
    std::vector<std::string> names;
    try {
        const RecoverySet described = ReadRecoveryDescription(files);
        for (const ProtectedFile& file : described.files) {
            const std::string path = described.PathOf(file);
            if (DirectoryPart(path) != first->folder) return std::nullopt;
            if (NameOfSetFile(FileNamePart(path)).kind == SetFileKind::Piece) return std::nullopt;
            names.push_back(FileNamePart(path));
        }
    } catch (const OperationError&) {
        return std::nullopt;  // our own set finder says what is wrong with them
    }
    if (names.empty()) return std::nullopt;
    const std::optional<SetKey> key = KeyOfNames(names, FolderNames(first->folder));
    if (!key) return std::nullopt;
    return NumberedRecovery{*key, std::move(files)};
}

std::string AttachRecovery(SplitSet& set, const SetKey& key,
                           const std::vector<std::string>& chosen) {
    // A list of the pieces says which are the set's; else any piece of its
    // numbering may be, lost ones too.
    const bool listed = set.list && !set.list->pieces.empty();
    // A rebuilt piece is checked against the list before it takes its name:
    // a list that gives only the whole's checksum, or a CRC-32 of each
    // piece (which anyone can make a forged piece match), cannot tell a
    // stranger's recovery data from the user's, nor which piece it is that
    // differs. Recovery data then stays out of the set.
    if (set.list && (!listed || set.list->digest == DigestKind::Crc32)) {
        if (chosen.empty()) return {};
        return "\"" + FullPathOf(chosen.front()) + "\" cannot rebuild pieces of this set: " +
               FullPathOf(set.contractPath) +
               (listed ? " gives only a CRC-32 of each piece, which a rebuilt piece could be "
                         "forged to match."
                       : " gives no checksum of each piece that a rebuilt piece could be "
                         "checked against.");
    }
    const std::vector<std::string> names = NamesOf(set);
    const std::set<std::string> pieces(names.begin(), names.end());
    const NumberedSequence sequence = key.Sequence();
    const auto isPiece = [&](const std::string& name) {
        return listed ? pieces.count(name) != 0 : sequence.PlaceOf(name).has_value();
    };
    std::vector<std::string> files;
    if (!chosen.empty()) {
        if (!DescribesOnly(chosen, set.folder, isPiece)) {
            return "\"" + FullPathOf(chosen.front()) + "\" describes other files than the pieces " +
                   (listed ? FullPathOf(set.contractPath) + " lists." : "of one set.");
        }
        files = chosen;
    } else {
        if (set.numbered && !set.numbered->original.empty()) {
            files = FilesBeside(set.folder, set.numbered->original).recoveryFiles;
            if (!DescribesOnly(files, set.folder, isPiece)) files.clear();
        }
        // Named otherwise, a stranger's recovery files are the set's only
        // beside a list that says what its pieces are, as beside our
        // manifest; given, they are the user's choice.
        if (files.empty() && set.list)
            files = RecoveryDescribingOnly(set.folder, set.stem, isPiece);
        if (files.empty()) return {};
    }
    if (!set.list) {
        set.contract = SetContract::RecoveryData;
        set.contractPath = files.front();
    }
    if (!listed) PlaceDescribed(set, key, files);
    MarkEmptyPieces(set);
    // What the recovery data may describe: the set's pieces, where they lie.
    set.recovery = std::make_shared<SetRecovery>(files, NamesOf(set), set.folder);
    return {};
}

}  // namespace tavrin
