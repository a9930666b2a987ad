#include "ops/sets/set_finder.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "ops/checksums/piece_verifier.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/file_errors.h"
#include "ops/files/path_rules.h"
#include "ops/pieces/piece_name.h"
#include "ops/pieces/piece_order.h"
#include "ops/recovery/recovery_names.h"

namespace tavrin {
namespace {

std::string Quoted(std::string_view path) {
    return "\"" + FullPathOf(path) + "\"";
}

bool IsRecoveryFileName(std::string_view path) {
    return !RecoveryStemOf(FileNamePart(path)).empty();
}

std::string PathIn(std::string_view folder, std::string_view name) {
    return folder.empty() ? std::string(name) : WithTrailingDelimiter(folder) + std::string(name);
}

// The recovery files of the split with this stem in the folder:
// "<stem>.par2" and "<stem>.vol<...>.par2", the index first.
std::vector<std::string> RecoveryFilesBeside(std::string_view folder, std::string_view stem) {
    const std::string index = RecoveryIndexName(stem);
    std::vector<std::string> paths;
    for (const std::string& name : EntryNamesIn(folder)) {
        if (RecoveryStemOf(name) != stem) continue;
        // The index first: it is the smallest, and the one other programs name.
        if (name == index) {
            paths.insert(paths.begin(), PathIn(folder, name));
        } else {
            paths.push_back(PathIn(folder, name));
        }
    }
    return paths;
}

// "<stem>.sha256" in the folder, when that entry exists.
std::optional<Manifest> ManifestOfStem(std::string_view folder, std::string_view stem) {
    const std::string path = ManifestPath(folder, stem);
    if (!EntryExists(path)) return std::nullopt;
    return ReadManifest(path);
}

// Every path a piece of one split (the same text after "<n>-").
bool ArePiecesOfOneSplit(const std::vector<std::string>& paths) {
    std::optional<std::string> tail;
    for (const std::string& path : paths) {
        const std::optional<PieceName> piece = ParsePieceName(path);
        if (!piece || (tail && *tail != piece->tail)) return false;
        tail = piece->tail;
    }
    return tail.has_value();
}

// The manifests the paths lead to: those among them (a recovery file of a
// split standing for its manifest), else those beside the pieces among
// them; each read once. Two of them: the paths mix splits.
struct Manifests {
    std::optional<Manifest> first;
    std::optional<std::string> second;  // the path of another one
};

Manifests FindManifests(const std::vector<std::string>& paths) {
    Manifests found;
    std::set<FileIdentity> seen;
    const auto take = [&](Manifest manifest) {
        const std::optional<FileIdentity> identity = IdentityOf(manifest.path);
        if (identity && !seen.insert(*identity).second) return;
        if (!found.first) {
            found.first = std::move(manifest);
        } else if (!found.second) {
            found.second = manifest.path;
        }
    };
    for (const std::string& path : paths) {
        if (IsManifestName(path)) {
            take(ReadManifest(path));
        } else if (IsRecoveryFileName(path)) {
            const std::string stem = RecoveryStemOf(FileNamePart(path));
            if (auto manifest = ManifestOfStem(DirectoryPart(path), stem)) take(std::move(*manifest));
        }
    }
    if (found.first) return found;
    // Pieces of one split share one manifest: looked for once a folder and stem.
    std::set<std::string> looked;
    for (const std::string& path : paths) {
        const std::optional<PieceName> piece = ParsePieceName(path);
        if (!piece || !looked.insert(DirectoryPart(path) + '\n' + piece->stem).second) continue;
        if (auto manifest = ManifestOfStem(DirectoryPart(path), piece->stem)) {
            take(std::move(*manifest));
        }
    }
    return found;
}

// The recovery file the paths lead to: one among them, else one beside a
// piece among them.
std::optional<std::string> FindRecoveryFile(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (IsRecoveryFileName(path)) return path;
    }
    std::set<std::string> looked;
    for (const std::string& path : paths) {
        const std::optional<PieceName> piece = ParsePieceName(path);
        if (!piece || !looked.insert(DirectoryPart(path) + '\n' + piece->stem).second) continue;
        const std::vector<std::string> files =
            RecoveryFilesBeside(DirectoryPart(path), piece->stem);
        if (!files.empty()) return files.front();
    }
    return std::nullopt;
}

std::vector<std::string> NamesOf(const SplitSet& set) {
    std::vector<std::string> names;
    for (const SetPiece& piece : set.pieces) names.push_back(piece.name);
    return names;
}

// The recovery files of the set beside its pieces (the one the user chose
// first, when it is one of them), as a source of lost blocks or the contract.
void AddRecoveryFiles(SplitSet& set, const std::string& chosen) {
    std::vector<std::string> files = RecoveryFilesBeside(set.folder, set.stem);
    const auto first = std::find(files.begin(), files.end(), chosen);
    if (first != files.end()) std::rotate(files.begin(), first, first + 1);
    if (!files.empty()) set.recovery = std::make_shared<SetRecovery>(files, NamesOf(set));
}

// The entries beside the set named as pieces of its split that it does not
// list; skipping is for an empty piece a recovery set leaves out.
template <class Skip>
std::vector<std::string> UnlistedPieces(const SplitSet& set, const Skip& skip) {
    const std::vector<std::string> names = NamesOf(set);
    const std::set<std::string> listed(names.begin(), names.end());
    std::vector<std::string> paths;
    for (const std::string& name : PieceNamesIn(set.folder, set.stem)) {
        const std::string path = PathIn(set.folder, name);
        if (listed.count(name) == 0 && !skip(path)) paths.push_back(path);
    }
    return paths;
}

SplitSet SetOfManifest(Manifest manifest, const std::string& chosenRecoveryFile) {
    SplitSet set;
    set.folder = DirectoryPart(manifest.path);
    set.stem = manifest.stem;
    set.contract = SetContract::Manifest;
    set.contractPath = manifest.path;
    for (const ManifestLine& line : manifest.pieces) {
        set.pieces.push_back(
            {line.name, PathIn(set.folder, line.name), line.digest == kEmptySha256});
    }
    set.unlisted = UnlistedPieces(set, [](const std::string&) { return false; });
    set.manifest = std::move(manifest);
    AddRecoveryFiles(set, chosenRecoveryFile);
    return set;
}

bool IsEmptyFile(const std::string& path) {
    return FileExists(path) && FileSizeOf(path) == 0;
}

// The identities of the paths that name something.
std::set<FileIdentity> IdentitiesOf(const std::vector<std::string>& paths) {
    std::set<FileIdentity> identities;
    for (const std::string& path : paths) {
        if (const std::optional<FileIdentity> identity = IdentityOf(path)) {
            identities.insert(*identity);
        }
    }
    return identities;
}

// The chosen paths against the contract's pieces: each path a piece once
// (or the contract or a recovery file of the set); the contract alone, or
// one piece, stands for all; more pieces must be all of them. Then which
// pieces are missing, and which were left out.
SetFinding WithChosen(SplitSet set, const std::vector<std::string>& chosen) {
    SetFinding finding;
    std::map<FileIdentity, std::size_t> pieceAt;
    for (std::size_t i = 0; i < set.pieces.size(); ++i) {
        if (const auto identity = IdentityOf(set.pieces[i].path)) pieceAt.emplace(*identity, i);
    }
    std::set<FileIdentity> ofTheSet =
        IdentitiesOf(set.recovery ? set.recovery->Files() : std::vector<std::string>{});
    if (const std::optional<FileIdentity> identity = IdentityOf(set.contractPath)) {
        ofTheSet.insert(*identity);
    }
    std::vector<bool> given(set.pieces.size(), false);
    std::size_t pieces = 0;
    for (const std::string& path : chosen) {
        const std::optional<FileIdentity> identity = IdentityOf(path);
        if (!identity) {
            finding.refusal = PieceMissingText(FullPathOf(path));
            return finding;
        }
        if (ofTheSet.count(*identity) != 0) continue;
        const auto piece = pieceAt.find(*identity);
        if (piece == pieceAt.end()) {
            finding.refusal = Quoted(path) + " is not one of the pieces " +
                              FullPathOf(set.contractPath) + " lists.";
            return finding;
        }
        if (given[piece->second]) {
            finding.refusal = Quoted(path) + " is given twice.";
            return finding;
        }
        given[piece->second] = true;
        ++pieces;
    }
    for (std::size_t i = 0; i < set.pieces.size(); ++i) {
        if (!EntryExists(set.pieces[i].path)) {
            finding.missing.push_back(i);
        } else if (pieces > 1 && !given[i]) {
            finding.notGiven.push_back(i);
        }
    }
    finding.set = std::move(set);
    return finding;
}

// With no manifest: the pieces the recovery files describe, which must be
// pieces of one split, in the order of their numbers. When their manifest
// lies beside them after all (recovery files named otherwise), it is the
// contract.
SetFinding SetOfRecoveryFile(const std::vector<std::string>& chosen,
                             const std::string& recoveryFile) {
    RecoverySet read = ReadRecoverySet(recoveryFile);
    std::vector<std::string> paths;
    for (const ProtectedFile& file : read.files) paths.push_back(read.PathOf(file));
    if (!ArePiecesOfOneSplit(paths)) {
        SetFinding refused;
        refused.refusal = FullPathOf(recoveryFile) + " does not describe the pieces of one split.";
        return refused;
    }
    const std::string stem = ParsePieceName(paths.front())->stem;
    // Named for a split, they are that split's: they may not rebuild the
    // pieces of another one lying beside it.
    const std::string named = RecoveryStemOf(FileNamePart(recoveryFile));
    if (named != stem && ParsePieceName("1-" + named)) {
        SetFinding refused;
        refused.refusal = FullPathOf(recoveryFile) + " describes the pieces of another split.";
        return refused;
    }
    if (std::optional<Manifest> manifest = ManifestOfStem(DirectoryPart(paths.front()), stem)) {
        return WithChosen(SetOfManifest(std::move(*manifest), recoveryFile), chosen);
    }
    SplitSet set;
    set.folder = read.folder;
    set.stem = stem;
    set.contract = SetContract::RecoveryData;
    set.contractPath = recoveryFile;
    for (const std::string& path : InPieceOrder(paths)) {
        set.pieces.push_back({FileNamePart(path), path, false});
    }
    // The split's empty last piece is left out of the recovery data, and of the set.
    set.unlisted = UnlistedPieces(set, IsEmptyFile);
    set.recovery = std::make_shared<SetRecovery>(read.recoveryFiles, NamesOf(set));
    set.recovery->Adopt(std::move(read));
    std::vector<std::string> rest;
    for (const std::string& path : chosen) {
        const std::optional<PieceName> piece = ParsePieceName(path);
        if (!(piece && piece->stem == set.stem && IsEmptyFile(path))) rest.push_back(path);
    }
    return WithChosen(std::move(set), rest);
}

// Pieces of one split with nothing that vouches for them: in number order,
// each once.
SetFinding PiecesWithoutContract(const std::vector<std::string>& paths) {
    SetFinding finding;
    if (!ArePiecesOfOneSplit(paths)) return finding;
    std::map<std::string, std::string> byNumber;
    std::set<FileIdentity> seen;
    for (const std::string& path : paths) {
        const std::optional<FileIdentity> identity = IdentityOf(path);
        const auto [at, added] = byNumber.emplace(ParsePieceName(path)->number, path);
        if (!added || (identity && !seen.insert(*identity).second)) {
            finding.refusal = !added && IdentityOf(at->second) != identity
                                  ? "Pieces " + Quoted(at->second) + " and " + Quoted(path) +
                                        " have the same number."
                                  : Quoted(path) + " is given twice.";
            return finding;
        }
    }
    SplitSet set;
    const std::optional<PieceName> first = ParsePieceName(paths.front());
    set.folder = DirectoryPart(paths.front());
    set.stem = first->stem;
    for (const std::string& path : InPieceOrder(paths)) {
        set.pieces.push_back({FileNamePart(path), path, false});
    }
    finding.set = std::move(set);
    return finding;
}

}  // namespace

SetFinding FindSet(const std::vector<std::string>& paths) {
    Manifests manifests = FindManifests(paths);
    if (manifests.second) {
        SetFinding refused;
        refused.refusal = "The files are of more than one split: " +
                          FullPathOf(manifests.first->path) + " and " +
                          FullPathOf(*manifests.second) + ".";
        return refused;
    }
    if (manifests.first) {
        std::string chosenRecoveryFile;
        for (const std::string& path : paths) {
            if (IsRecoveryFileName(path) && chosenRecoveryFile.empty()) chosenRecoveryFile = path;
        }
        return WithChosen(SetOfManifest(std::move(*manifests.first), chosenRecoveryFile), paths);
    }
    if (const std::optional<std::string> recoveryFile = FindRecoveryFile(paths)) {
        return SetOfRecoveryFile(paths, *recoveryFile);
    }
    return PiecesWithoutContract(paths);
}

std::string IncompleteSetRefusal(const SetFinding& finding) {
    if (!finding.set) return {};
    const SplitSet& set = *finding.set;
    for (std::size_t i = 0; i < set.pieces.size(); ++i) {
        const bool missing =
            std::find(finding.missing.begin(), finding.missing.end(), i) != finding.missing.end();
        const bool notGiven = std::find(finding.notGiven.begin(), finding.notGiven.end(), i) !=
                              finding.notGiven.end();
        if ((missing && !set.recovery) || notGiven) return PieceMissingText(set.pieces[i].name);
    }
    // A contract cut short, or with a line taken out, says less than the
    // truth; the pieces beside it tell.
    if (!set.unlisted.empty()) return PieceNotListedText(set.unlisted.front(), set.contractPath);
    return {};
}

bool StandsForSet(const std::string& path) {
    if (!IsManifestName(path) && !IsRecoveryFileName(path)) return false;
    try {
        const SetFinding finding = FindSet({path});
        return finding.set && finding.set->contract != SetContract::None;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace tavrin
