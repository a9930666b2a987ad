#include "ops/join_plan.h"

#include <map>
#include <set>
#include <utility>

#include "ops/checksums/piece_verifier.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/pieces/piece_name.h"
#include "ops/pieces/piece_order.h"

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
        if (IsManifestName(path)) take(ReadManifest(path));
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

std::optional<JoinPlan> PlanWithManifest(const std::vector<std::string>& chosen, Manifest manifest,
                                         JoinOrder order, Notifier& notifier) {
    if (order == JoinOrder::AsGiven) {
        notifier.ShowMessage("The pieces of " + FullPathOf(manifest.path) +
                             " are joined in its order; they cannot be joined as given.");
        return std::nullopt;
    }
    // The pieces where the manifest says they are, by identity: whatever
    // names the paths use, each must be one of them, and once.
    std::map<FileIdentity, std::size_t> pieceAt;
    for (std::size_t i = 0; i < manifest.pieces.size(); ++i) {
        if (const auto identity = IdentityOf(PathBeside(manifest, manifest.pieces[i].name))) {
            pieceAt.emplace(*identity, i);
        }
    }
    const std::optional<FileIdentity> manifestIdentity = IdentityOf(manifest.path);
    std::vector<bool> given(manifest.pieces.size(), false);
    std::size_t pieces = 0;
    for (const std::string& path : chosen) {
        const std::optional<FileIdentity> identity = IdentityOf(path);
        if (!identity) {
            notifier.ShowMessage(PieceMissingText(FullPathOf(path)));
            return std::nullopt;
        }
        if (identity == manifestIdentity) continue;
        const auto piece = pieceAt.find(*identity);
        if (piece == pieceAt.end()) {
            notifier.ShowMessage(Quoted(path) + " is not one of the pieces " +
                                 FullPathOf(manifest.path) + " lists.");
            return std::nullopt;
        }
        if (given[piece->second]) {
            notifier.ShowMessage(Quoted(path) + " is given twice.");
            return std::nullopt;
        }
        given[piece->second] = true;
        ++pieces;
    }
    // The manifest alone, or one of its pieces, stands for all of them;
    // more than one piece must be all of them.
    const bool all = pieces <= 1;
    for (std::size_t i = 0; i < manifest.pieces.size(); ++i) {
        const std::string path = PathBeside(manifest, manifest.pieces[i].name);
        if ((!all && !given[i]) || !EntryExists(path)) {
            notifier.ShowMessage(PieceMissingText(manifest.pieces[i].name));
            return std::nullopt;
        }
    }
    // A manifest cut short, or with a line taken out, says less than the
    // truth; the pieces beside it tell.
    if (const std::vector<std::string> unlisted = UnlistedPiecesBeside(manifest);
        !unlisted.empty()) {
        notifier.ShowMessage(PieceNotListedText(unlisted.front(), manifest.path));
        return std::nullopt;
    }
    JoinPlan plan;
    for (const ManifestLine& piece : manifest.pieces) {
        plan.files.push_back(PathBeside(manifest, piece.name));
    }
    plan.manifest = std::move(manifest);
    return plan;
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
