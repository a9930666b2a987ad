#include "ops/sets/set_finder.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "ops/base/operation_error.h"
#include "ops/checksums/checksum_list.h"
#include "ops/checksums/piece_verifier.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/pieces/numbered_name.h"
#include "ops/pieces/piece_order.h"
#include "ops/pieces/set_file_name.h"
#include "ops/sets/chosen_pieces.h"
#include "ops/sets/numbered_set_finder.h"
#include "ops/sets/recovery_beside.h"

namespace tavrin {
namespace {

// Whether the name is a split's stem: "<base>-<counter>-<XYZ>".
bool IsSplitStem(const std::string& stem) {
    return ParsePieceName("1-" + stem).has_value();
}

// A manifest named for a split ("<stem>.sha256") must list that split's
// pieces: it may not make another split beside it the one joined, checked
// or repaired. Throws OperationError.
Manifest ReadManifestNamedFor(const std::string& path, const std::string& named) {
    Manifest manifest = ReadManifest(path);
    if (IsSplitStem(named) && manifest.stem != named) {
        throw OperationError(FullPathOf(path) + " lists the pieces of another split.");
    }
    return manifest;
}

// "<stem>.sha256" in the folder, when that entry exists. Only a split's
// stem names a manifest: "data.bin.sha256" beside "data.bin.par2" is a
// checksum list.
std::optional<Manifest> ManifestOfStem(const std::string& folder, const std::string& stem) {
    if (!IsSplitStem(stem)) return std::nullopt;
    const std::string path = ManifestPath(folder, stem);
    if (!EntryExists(path)) return std::nullopt;
    return ReadManifestNamedFor(path, stem);
}

// Every file a piece of one split (the same text after "<n>-").
bool ArePiecesOfOneSplit(const Named& named) {
    return !named.empty() && std::all_of(named.begin(), named.end(), [&](const SetFileName& n) {
        return n.piece && n.piece->tail == named.front().piece->tail;
    });
}

// The manifests the files lead to: those among them (a recovery file of a
// split standing for its manifest), else those beside the pieces among
// them; each read once. Two of them: the files mix splits.
struct Manifests {
    std::optional<Manifest> first;
    std::optional<std::string> second;  // the path of another one
};

Manifests FindManifests(const Named& named) {
    Manifests found;
    std::set<FileIdentity> seen;
    const auto take = [&](std::optional<Manifest> manifest) {
        if (!manifest) return;
        const std::optional<FileIdentity> identity = IdentityOf(manifest->path);
        if (identity && !seen.insert(*identity).second) return;
        if (!found.first) {
            found.first = std::move(manifest);
        } else if (!found.second) {
            found.second = manifest->path;
        }
    };
    for (const SetFileName& n : named) {
        if (n.kind == SetFileKind::Manifest) take(ReadManifestNamedFor(n.path, n.stem));
        if (n.kind == SetFileKind::Recovery) take(ManifestOfStem(n.folder, n.stem));
    }
    if (found.first) return found;
    // Pieces of one split share one manifest: looked for once a folder and stem.
    std::set<std::pair<std::string, std::string>> looked;
    for (const SetFileName& n : named) {
        if (n.kind == SetFileKind::Piece && looked.emplace(n.folder, n.stem).second) {
            take(ManifestOfStem(n.folder, n.stem));
        }
    }
    return found;
}

// The recovery file the files lead to: one among them, else one beside a
// piece among them.
std::optional<std::string> FindRecoveryFile(const Named& named) {
    for (const SetFileName& n : named) {
        if (n.kind == SetFileKind::Recovery) return n.path;
    }
    std::set<std::pair<std::string, std::string>> looked;
    for (const SetFileName& n : named) {
        if (n.kind != SetFileKind::Piece || !looked.emplace(n.folder, n.stem).second) continue;
        const std::vector<std::string> files = FilesBeside(n.folder, n.stem).recoveryFiles;
        if (!files.empty()) return files.front();
    }
    return std::nullopt;
}

std::vector<std::string> NamesOf(const SplitSet& set) {
    std::vector<std::string> names;
    for (const SetPiece& piece : set.pieces) names.push_back(piece.name);
    return names;
}

// The recovery files beside the set named for another stem that serve it
// (RecoveryDescribingOnly).
std::vector<std::string> RecoveryNamedOtherwise(const SplitSet& set) {
    const std::vector<std::string> names = NamesOf(set);
    const std::set<std::string> pieces(names.begin(), names.end());
    return RecoveryDescribingOnly(set.folder, set.stem,
                                  [&](const std::string& name) { return pieces.count(name) != 0; });
}

// What lies beside the set's contract: the pieces of its split it does not
// list (but an empty one, where skipEmpty says so: recovery data leaves
// such a piece out), and its recovery files, the one the user chose first,
// whatever its name.
void LookBeside(SplitSet& set, bool skipEmpty, const std::vector<std::string>& chosenRecovery) {
    const std::string tail =
        set.pieces.empty() ? std::string() : ParsePieceName(set.pieces.front().name)->tail;
    const Beside beside = FilesBeside(set.folder, set.stem, tail);
    const std::vector<std::string> names = NamesOf(set);
    const std::set<std::string> listed(names.begin(), names.end());
    for (const std::string& name : beside.pieces) {
        const std::string path = PathIn(set.folder, name);
        const bool empty = RegularFileSize(path) == 0;
        if (listed.count(name) == 0 && !(skipEmpty && empty)) set.unlisted.push_back(path);
    }
    std::vector<std::string> files = chosenRecovery;
    for (const std::string& file : beside.recoveryFiles) {
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
    // None named for the split: recovery files named otherwise that describe
    // its pieces (someone's "par2 create movie.par2 *-<stem>"); any other
    // set beside it is left alone.
    if (files.empty() && set.contract == SetContract::Manifest) files = RecoveryNamedOtherwise(set);
    if (!files.empty() && !set.recovery) {
        set.recovery = std::make_shared<SetRecovery>(files, names, set.folder);
    }
}

// The first piece a gap in the contract's numbers leaves out, where nothing
// of that name lies (one that lies there is a piece the contract does not
// list); none when there is no such gap.
std::optional<std::string> GapInContract(const SplitSet& set) {
    const std::optional<std::string> gap = FirstMissingPiece(set.PiecePaths());
    if (!gap || EntryExists(*gap)) return std::nullopt;
    return gap;
}

SplitSet SetOfManifest(Manifest manifest, const std::vector<std::string>& chosenRecovery) {
    SplitSet set;
    set.folder = DirectoryPart(manifest.path);
    set.stem = manifest.stem;
    set.contract = SetContract::Manifest;
    set.contractPath = manifest.path;
    for (const ManifestLine& line : manifest.pieces) {
        set.pieces.push_back(
            {line.name, PathIn(set.folder, line.name), line.digest == kEmptySha256});
    }
    set.manifest = std::move(manifest);
    LookBeside(set, false, chosenRecovery);
    return set;
}

// The contract's own gaps first (ops/sets/chosen_pieces.h does the rest).
// With recovery data, a file given that is no split's file of any kind (a
// piece renamed, a copy) is a source of lost blocks, not a piece.
SetFinding ContractWithChosen(SplitSet set, const Named& chosen) {
    if (const std::optional<std::string> gap = GapInContract(set)) {
        return Refusal(PieceMissingText(FullPathOf(*gap)));
    }
    Named pieces;
    for (const SetFileName& n : chosen) {
        const bool source = set.recovery && n.kind == SetFileKind::Other &&
                            RegularFileSize(n.path) && !set.PieceNamed(n.name);
        if (source) {
            set.extraSources.push_back(n.path);
        } else {
            pieces.push_back(n);
        }
    }
    return WithChosen(std::move(set), pieces);
}

// Whether every folder from the one below base down to below is a folder
// itself, no link (below is base or a folder under it).
bool FoldersOnTheWayAreThemselves(const std::string& base, const std::string& below) {
    for (std::string folder = below; folder != base && !folder.empty();
         folder = DirectoryPart(folder)) {
        if (!IsFolderItself(folder)) return false;
        if (DirectoryPart(folder) == folder) return false;  // a root: not below base
    }
    return true;
}

// With no manifest: the pieces the recovery files describe, which must be
// pieces of one split, in the order of their numbers. When their manifest
// lies beside them after all (recovery files named otherwise), it is the
// contract.
SetFinding SetOfRecoveryFile(const Named& chosen, const std::string& recoveryFile) {
    // The files named for the same stem (the chosen one first), described:
    // which pieces they protect is all that is read here.
    const SetFileName named = NameOfSetFile(recoveryFile);
    std::vector<std::string> files = FilesBeside(named.folder, named.stem).recoveryFiles;
    std::erase(files, recoveryFile);
    files.insert(files.begin(), recoveryFile);
    const RecoverySet read = ReadRecoveryDescription(files);
    Named described;
    for (const ProtectedFile& file : read.files)
        described.push_back(NameOfSetFile(read.PathOf(file)));
    if (!ArePiecesOfOneSplit(described) ||
        std::any_of(described.begin(), described.end(),
                    [&](const SetFileName& n) { return n.folder != described.front().folder; })) {
        return Refusal(FullPathOf(recoveryFile) + " does not describe the pieces of one split.");
    }
    const SetFileName& first = described.front();
    // Pieces in a folder below the recovery files: every folder on the way
    // must be one itself; a link there would lead the repair anywhere.
    if (!FoldersOnTheWayAreThemselves(named.folder, first.folder)) {
        return Refusal(FullPathOf(recoveryFile) + " describes pieces in " +
                       FullPathOf(first.folder) +
                       ", which is a link or no folder: pieces are looked for only in folders "
                       "below the recovery files' own.");
    }
    // Named for a split, they are that split's: they may not rebuild the
    // pieces of another one lying beside it.
    if (named.stem != first.stem && IsSplitStem(named.stem)) {
        return Refusal(FullPathOf(recoveryFile) + " describes the pieces of another split.");
    }
    if (std::optional<Manifest> manifest = ManifestOfStem(first.folder, first.stem)) {
        return ContractWithChosen(SetOfManifest(std::move(*manifest), files), chosen);
    }
    SplitSet set;
    set.folder = first.folder;
    set.stem = first.stem;
    set.contract = SetContract::RecoveryData;
    set.contractPath = recoveryFile;
    std::vector<std::string> paths;
    for (const SetFileName& n : described) paths.push_back(n.path);
    for (const std::string& path : InPieceOrder(paths)) {
        set.pieces.push_back({FileNamePart(path), path, false});
    }
    set.recovery = std::make_shared<SetRecovery>(files, NamesOf(set), set.folder);
    // The split's empty last piece is left out of the recovery data, and of the set.
    LookBeside(set, true, {});
    Named rest;
    for (const SetFileName& n : chosen) {
        const bool emptyPiece = n.stem == set.stem && n.piece && RegularFileSize(n.path) == 0;
        if (!emptyPiece) rest.push_back(n);
    }
    return ContractWithChosen(std::move(set), rest);
}

// Pieces of one split with nothing that vouches for them: in number order,
// each once. Pieces of more than one split are refused, as they are with
// their manifests beside them.
SetFinding PiecesWithoutContract(const Named& named) {
    if (named.empty() || !std::all_of(named.begin(), named.end(),
                                      [](const SetFileName& n) { return n.piece.has_value(); })) {
        return {};
    }
    for (const SetFileName& n : named) {
        if (n.piece->tail != named.front().piece->tail) {
            return Refusal("The files are pieces of more than one split: " +
                           Quoted(named.front().path) + " and " + Quoted(n.path) + ".");
        }
    }
    std::map<std::string, std::string> byNumber;
    for (const SetFileName& n : named) {
        const auto [at, added] = byNumber.emplace(n.piece->number, n.path);
        if (added) continue;
        if (IdentityOf(at->second) != IdentityOf(n.path)) {
            return Refusal("Pieces " + Quoted(at->second) + " and " + Quoted(n.path) +
                           " have the same number.");
        }
        return Refusal(Quoted(n.path) + " is given twice.");
    }
    SplitSet set;
    set.folder = named.front().folder;
    set.stem = named.front().stem;
    std::vector<std::string> paths;
    for (const SetFileName& n : named) paths.push_back(n.path);
    for (const std::string& path : InPieceOrder(paths)) {
        set.pieces.push_back({FileNamePart(path), path, false});
    }
    SetFinding finding;
    finding.set = std::move(set);
    return finding;
}

// Whether any of the files is a piece or manifest of a split of ours.
bool AnyPieceOrManifest(const Named& named) {
    return std::any_of(named.begin(), named.end(), [](const SetFileName& n) {
        return n.kind == SetFileKind::Piece || n.kind == SetFileKind::Manifest;
    });
}

// A "<stem>.sha256" that names no piece of that stem's split is someone's
// sha256sum list under a name like our manifest's: read by its form. One
// that does not read as a list is left to the manifest's reader, to say why.
void ReadStrangersLists(Named& named) {
    for (SetFileName& n : named) {
        if (n.kind != SetFileKind::Manifest) continue;
        try {
            const ChecksumList list = ReadChecksumList(n.path, ChecksumListKind::Sha256);
            const bool ours =
                std::any_of(list.entries.begin(), list.entries.end(), [&](const auto& entry) {
                    const std::optional<PieceName> piece = ParsePieceName(entry.first);
                    return piece && piece->stem == n.stem;
                });
            if (ours || list.entries.empty()) continue;
        } catch (const std::exception&) {
            continue;
        }
        n.kind = SetFileKind::ChecksumList;
        n.listKind = ChecksumListKind::Sha256;
        n.listFor = n.stem;
    }
}

// Whether any of the files is one our splits name.
bool AnyOfOurs(const Named& named) {
    return std::any_of(named.begin(), named.end(), [](const SetFileName& n) {
        return n.kind == SetFileKind::Piece || n.kind == SetFileKind::Manifest ||
               n.kind == SetFileKind::Recovery;
    });
}

}  // namespace

SetFinding FindSet(const std::vector<std::string>& paths) {
    Named named;
    for (const std::string& path : paths) named.push_back(NameOfSetFile(path));
    ReadStrangersLists(named);
    if (!AnyOfOurs(named)) return FindNumberedSet(named);
    // Recovery files of another tool's numbered set stand for it.
    if (const std::optional<NumberedRecovery> numbered = NumberedRecoveryOf(named)) {
        return FindNumberedSet(named, &*numbered);
    }
    // Another tool's checksum list vouches for no split of ours, and is
    // never joined as data.
    for (const SetFileName& n : named) {
        if (n.kind == SetFileKind::ChecksumList) {
            // Among numbered pieces and their list, recovery files that
            // describe none of them are the odd one out.
            if (!AnyPieceOrManifest(named)) {
                if (const std::optional<std::string> recoveryFile = FindRecoveryFile(named)) {
                    return Refusal(Quoted(*recoveryFile) +
                                   " does not describe the pieces given with it.");
                }
            }
            return Refusal(ListNotDataText(n.path, n.listKind));
        }
        if (n.kind == SetFileKind::OtherChecksumFile) return Refusal(OtherFormText(n.path));
    }
    Manifests manifests = FindManifests(named);
    if (manifests.second) {
        return Refusal(
            "The files are of more than one split: " + FullPathOf(manifests.first->path) + " and " +
            FullPathOf(*manifests.second) + ".");
    }
    if (manifests.first) {
        const auto recovery = std::find_if(named.begin(), named.end(), [](const SetFileName& n) {
            return n.kind == SetFileKind::Recovery;
        });
        std::vector<std::string> chosenRecovery;
        if (recovery != named.end()) chosenRecovery.push_back(recovery->path);
        return ContractWithChosen(SetOfManifest(std::move(*manifests.first), chosenRecovery),
                                  named);
    }
    if (const std::optional<std::string> recoveryFile = FindRecoveryFile(named)) {
        return SetOfRecoveryFile(named, *recoveryFile);
    }
    return PiecesWithoutContract(named);
}

std::string IncompleteSetRefusal(const SetFinding& finding) {
    if (!finding.set) return {};
    const SplitSet& set = *finding.set;
    std::vector<bool> missing(set.pieces.size(), false);
    std::vector<bool> notGiven(set.pieces.size(), false);
    for (const std::size_t i : finding.missing) missing[i] = true;
    for (const std::size_t i : finding.notGiven) notGiven[i] = true;
    for (std::size_t i = 0; i < set.pieces.size(); ++i) {
        // A piece that is no regular file is left to the join, which says
        // what it is when it cannot open it. Another tool's pieces are named
        // where they lie, as a gap in ours is.
        const std::string name = set.numbered ? FullPathOf(set.pieces[i].path) : set.pieces[i].name;
        if (missing[i] && !set.recovery && !EntryExists(set.pieces[i].path)) {
            return PieceMissingText(name);
        }
        if (notGiven[i]) return PieceLeftOutText(name);
    }
    // A contract cut short, or with a line taken out, says less than the
    // truth; the pieces beside it tell.
    if (!set.unlisted.empty()) return PieceNotListedText(set.unlisted.front(), set.contractPath);
    return {};
}

std::string PieceLeftOutText(std::string_view name) {
    return "Piece \"" + PrintableName(name) +
           "\" is not among the files given: give all the pieces, or one of them alone.";
}

bool StandsForSet(const std::string& path) {
    const SetFileName named = NameOfSetFile(path);
    switch (named.kind) {
        case SetFileKind::Piece:
            return false;
        case SetFileKind::Other:
            if (SplitNameReadings(named.name).empty()) return false;
            break;
        default:
            break;
    }
    try {
        const SetFinding finding = FindSet({path});
        if (!finding.set) return false;
        return finding.set->contract != SetContract::None ||
               (finding.set->numbered && finding.set->pieces.size() > 1);
    } catch (const std::exception&) {
        return false;
    }
}

bool StandsForWholeSet(const std::vector<std::string>& paths, const SetFinding& finding) {
    if (!finding.set) return false;
    if (finding.set->numbered) return true;
    return std::any_of(paths.begin(), paths.end(), [](const std::string& path) {
        const SetFileKind kind = NameOfSetFile(path).kind;
        return kind == SetFileKind::Manifest || kind == SetFileKind::Recovery;
    });
}

}  // namespace tavrin
