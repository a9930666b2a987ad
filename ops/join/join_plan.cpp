#include "ops/join/join_plan.h"

#include <map>
#include <set>
#include <utility>

#include "ops/checksums/piece_verifier.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/sets/piece_recovery.h"
#include "ops/pieces/piece_name.h"
#include "ops/pieces/piece_order.h"
#include "ops/recovery/recovery_set.h"

namespace tavrin {
namespace {

std::string Quoted(std::string_view path) {
    return "\"" + FullPathOf(path) + "\"";
}

// The manifests the paths lead to: those among them, else those beside the
// pieces among them; each read once. Two of them: the paths mix splits.
struct Manifests {
    std::optional<Manifest> first;
    std::optional<std::string> second;  // the path of another one
};

Manifests FindManifests(const std::vector<std::string>& chosen) {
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
    for (const std::string& path : chosen) {
        if (IsManifestName(path)) {
            take(ReadManifest(path));
        } else if (IsRecoveryFileName(path)) {
            // A split's recovery file stands for its manifest.
            if (std::optional<Manifest> manifest = ManifestOfRecoveryFile(path)) {
                take(std::move(*manifest));
            }
        }
    }
    if (found.first) return found;
    // Pieces of one split share one manifest: looked for once a folder and stem.
    std::set<std::string> looked;
    for (const std::string& path : chosen) {
        const std::optional<PieceName> piece = ParsePieceName(path);
        if (!piece || !looked.insert(DirectoryPart(path) + '\n' + piece->stem).second) continue;
        if (std::optional<Manifest> manifest = ManifestBeside(path)) take(std::move(*manifest));
    }
    return found;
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

// Whether the recovery data can rebuild the missing pieces (indexes into
// names), else a notice naming the first and what is lacking.
bool MissingCanBeRebuilt(const std::string& recoveryFile, const std::vector<std::string>& names,
                         const std::vector<bool>& isEmpty, const std::vector<std::size_t>& missing,
                         Notifier& notifier) {
    const RecoverySet set = ReadRecoverySet(recoveryFile);
    std::vector<std::string> lostNames;
    std::vector<bool> lostEmpty;
    for (const std::size_t i : missing) {
        lostNames.push_back(names[i]);
        lostEmpty.push_back(isEmpty[i]);
    }
    const std::optional<std::uint32_t> blocks = BlocksOfPieces(set, lostNames, lostEmpty);
    const auto available = static_cast<std::uint32_t>(set.recoveryBlocks.size());
    if (blocks && *blocks <= available) return true;
    std::optional<std::uint32_t> lacking;
    if (blocks) lacking = *blocks - available;
    notifier.ShowMessage(NotRebuildableText(PieceMissingText(lostNames.front()), lacking));
    return false;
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

// The set's pieces are the contract: the manifest's, or with none, those
// the recovery files describe. The rules for the chosen paths are the same.
struct Contract {
    std::string path;                // the manifest, or a recovery file
    std::vector<std::string> names;  // of the pieces, in join order
    std::vector<std::string> paths;  // where they lie
    std::vector<bool> isEmpty;       // pieces known to hold no bytes
    std::vector<std::string> recoveryFiles;
    std::string stem;
    std::vector<std::string> unlisted;  // pieces of the split beside it it does not list
};

std::optional<JoinPlan> PlanWithContract(const std::vector<std::string>& chosen,
                                         const Contract& contract, JoinOrder order,
                                         Notifier& notifier) {
    if (order == JoinOrder::AsGiven) {
        notifier.ShowMessage("The pieces of " + FullPathOf(contract.path) +
                             " are joined in its order; they cannot be joined as given.");
        return std::nullopt;
    }
    // The pieces where the contract says they are, by identity: whatever
    // names the paths use, each must be one of them, and once.
    std::map<FileIdentity, std::size_t> pieceAt;
    for (std::size_t i = 0; i < contract.paths.size(); ++i) {
        if (const auto identity = IdentityOf(contract.paths[i])) pieceAt.emplace(*identity, i);
    }
    // The manifest and the split's recovery files belong to the set.
    std::set<FileIdentity> ofTheSet = IdentitiesOf(contract.recoveryFiles);
    if (const std::optional<FileIdentity> identity = IdentityOf(contract.path)) {
        ofTheSet.insert(*identity);
    }
    std::vector<bool> given(contract.paths.size(), false);
    std::size_t pieces = 0;
    for (const std::string& path : chosen) {
        const std::optional<FileIdentity> identity = IdentityOf(path);
        if (!identity) {
            notifier.ShowMessage(PieceMissingText(FullPathOf(path)));
            return std::nullopt;
        }
        if (ofTheSet.count(*identity) != 0) continue;
        const auto piece = pieceAt.find(*identity);
        if (piece == pieceAt.end()) {
            notifier.ShowMessage(Quoted(path) + " is not one of the pieces " +
                                 FullPathOf(contract.path) + " lists.");
            return std::nullopt;
        }
        if (given[piece->second]) {
            notifier.ShowMessage(Quoted(path) + " is given twice.");
            return std::nullopt;
        }
        given[piece->second] = true;
        ++pieces;
    }
    // The contract alone, or one of its pieces, stands for all of them;
    // more than one piece must be all of them. A piece that is not there
    // may be rebuilt.
    const bool all = pieces <= 1;
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < contract.paths.size(); ++i) {
        const bool there = EntryExists(contract.paths[i]);
        if (!there && !contract.recoveryFiles.empty()) {
            missing.push_back(i);
        } else if ((!all && !given[i]) || !there) {
            notifier.ShowMessage(PieceMissingText(contract.names[i]));
            return std::nullopt;
        }
    }
    // A contract cut short, or with a line taken out, says less than the
    // truth; the pieces beside it tell.
    if (!contract.unlisted.empty()) {
        notifier.ShowMessage(PieceNotListedText(contract.unlisted.front(), contract.path));
        return std::nullopt;
    }
    if (!missing.empty() && !MissingCanBeRebuilt(contract.recoveryFiles.front(), contract.names,
                                                 contract.isEmpty, missing, notifier)) {
        return std::nullopt;
    }
    JoinPlan plan;
    plan.files = contract.paths;
    plan.missing = std::move(missing);
    if (!contract.recoveryFiles.empty()) plan.recoveryFile = contract.recoveryFiles.front();
    return plan;
}

std::optional<JoinPlan> PlanWithManifest(const std::vector<std::string>& chosen, Manifest manifest,
                                         JoinOrder order, Notifier& notifier,
                                         const std::string& chosenRecoveryFile = {}) {
    Contract contract;
    contract.path = manifest.path;
    contract.stem = manifest.stem;
    for (const ManifestLine& piece : manifest.pieces) {
        contract.names.push_back(piece.name);
        contract.paths.push_back(PathBeside(manifest, piece.name));
        contract.isEmpty.push_back(piece.digest == kEmptySha256);
    }
    contract.recoveryFiles = RecoveryFilesBeside(DirectoryPart(manifest.path), manifest.stem);
    if (!chosenRecoveryFile.empty()) {
        contract.recoveryFiles.insert(contract.recoveryFiles.begin(), chosenRecoveryFile);
    }
    contract.unlisted = UnlistedPiecesBeside(manifest);
    std::optional<JoinPlan> plan = PlanWithContract(chosen, contract, order, notifier);
    if (!plan) return std::nullopt;
    plan->originalName = OriginalName(manifest);
    plan->manifest = std::move(manifest);
    return plan;
}

// With no manifest: the pieces the recovery files describe, which must be
// pieces of one split, in the order of their numbers. When their manifest
// lies beside them after all (recovery files named otherwise), it is the
// contract.
std::optional<JoinPlan> PlanWithRecoveryFile(const std::vector<std::string>& chosen,
                                             const std::string& recoveryFile, JoinOrder order,
                                             Notifier& notifier) {
    const RecoverySet set = ReadRecoverySet(recoveryFile);
    Contract contract;
    contract.path = recoveryFile;
    std::vector<std::string> paths;
    for (const ProtectedFile& file : set.files) paths.push_back(set.PathOf(file));
    if (!ArePiecesOfOneSplit(paths)) {
        notifier.ShowMessage(FullPathOf(recoveryFile) +
                             " does not describe the pieces of one split.");
        return std::nullopt;
    }
    if (std::optional<Manifest> manifest = ManifestBeside(paths.front())) {
        return PlanWithManifest(chosen, std::move(*manifest), order, notifier, recoveryFile);
    }
    contract.stem = ParsePieceName(paths.front())->stem;
    contract.paths = InPieceOrder(paths);
    for (const std::string& path : contract.paths) {
        contract.names.push_back(FileNamePart(path));
        contract.isEmpty.push_back(false);  // the set holds only pieces with bytes
    }
    contract.recoveryFiles = set.recoveryFiles;
    // The split's empty last piece is left out of the set, and out of the join.
    std::vector<std::string> rest;
    for (const std::string& path : chosen) {
        const std::optional<PieceName> piece = ParsePieceName(path);
        const bool emptyPiece =
            piece && piece->stem == contract.stem && FileExists(path) && FileSizeOf(path) == 0;
        if (!emptyPiece) rest.push_back(path);
    }
    const std::set<std::string> held(contract.names.begin(), contract.names.end());
    for (const std::string& name : PieceNamesIn(set.folder, contract.stem)) {
        const std::string path =
            set.folder.empty() ? name : WithTrailingDelimiter(set.folder) + name;
        if (held.count(name) == 0 && !(FileExists(path) && FileSizeOf(path) == 0)) {
            contract.unlisted.push_back(path);
        }
    }
    std::optional<JoinPlan> plan = PlanWithContract(rest, contract, order, notifier);
    if (!plan) return std::nullopt;
    Manifest named;  // only for the rule that makes a name of the stem
    named.stem = contract.stem;
    plan->originalName = OriginalName(named);
    return plan;
}

// The recovery file the paths lead to: one among them, else one beside a
// piece among them.
std::optional<std::string> FindRecoveryFile(const std::vector<std::string>& chosen) {
    for (const std::string& path : chosen) {
        if (IsRecoveryFileName(path)) return path;
    }
    std::set<std::string> looked;
    for (const std::string& path : chosen) {
        const std::optional<PieceName> piece = ParsePieceName(path);
        if (!piece || !looked.insert(DirectoryPart(path) + '\n' + piece->stem).second) continue;
        const std::vector<std::string> files =
            RecoveryFilesBeside(DirectoryPart(path), piece->stem);
        if (!files.empty()) return files.front();
    }
    return std::nullopt;
}

}  // namespace

std::optional<JoinPlan> PlanJoin(const std::vector<std::string>& chosen, JoinOrder order,
                                 Notifier& notifier) {
    if (chosen.empty()) {
        notifier.ShowMessage("Select some files to join");
        return std::nullopt;
    }
    Manifests manifests = FindManifests(chosen);
    if (manifests.second) {
        notifier.ShowMessage(
            "The files are of more than one split: " + FullPathOf(manifests.first->path) + " and " +
            FullPathOf(*manifests.second) + ".");
        return std::nullopt;
    }
    if (manifests.first) {
        return PlanWithManifest(chosen, std::move(*manifests.first), order, notifier);
    }
    if (const std::optional<std::string> recoveryFile = FindRecoveryFile(chosen)) {
        return PlanWithRecoveryFile(chosen, *recoveryFile, order, notifier);
    }
    JoinPlan plan;
    plan.files = order == JoinOrder::Numbers ? InPieceOrder(chosen) : chosen;
    if (order == JoinOrder::Numbers) {
        // Joined without it, the output would be short by a piece and look whole.
        if (const std::optional<std::string> missing = FirstMissingPiece(plan.files)) {
            notifier.ShowMessage(PieceMissingText(FullPathOf(*missing)));
            return std::nullopt;
        }
    }
    plan.unverified = ArePiecesOfOneSplit(plan.files);
    return plan;
}

}  // namespace tavrin
