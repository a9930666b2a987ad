#include "ops/join/join_plan.h"

#include <utility>

#include "ops/base/operation_error.h"
#include "ops/checksums/piece_verifier.h"
#include "ops/files/file_errors.h"
#include "ops/files/path_rules.h"
#include "ops/pieces/piece_order.h"
#include "ops/rebuild/piece_rebuild.h"
#include "ops/sets/set_finder.h"

namespace tavrin {

const Manifest* JoinPlan::VerifyingManifest() const {
    return set && set->manifest ? &*set->manifest : nullptr;
}

const ListContract* JoinPlan::VerifyingList() const {
    return set && set->list ? &*set->list : nullptr;
}

std::vector<const ListContract*> JoinPlan::VerifyingLists() const {
    return set ? set->Lists() : std::vector<const ListContract*>{};
}

const char* UnverifiedRemarkOf(const JoinPlan& plan) {
    if (!plan.unverified) return nullptr;
    return plan.set && plan.set->numbered ? kUnverifiedNumberedRemark : kUnverifiedRemark;
}

bool JoinPlan::VerifiedByRecoveryData() const {
    return set && set->contract == SetContract::RecoveryData;
}

bool JoinPlan::HasRecoveryData() const {
    return set && set->recovery;
}

namespace {

// A set with a contract: all its pieces, in its order, the missing ones
// only where the recovery data may rebuild them.
std::optional<JoinPlan> PlanOfContract(SetFinding finding, JoinOrder order, Notifier& notifier) {
    SplitSet& set = *finding.set;
    if (order == JoinOrder::AsGiven) {
        notifier.ShowMessage("The pieces of " + FullPathOf(set.contractPath) +
                             " are joined in its order; they cannot be joined as given.");
        return std::nullopt;
    }
    if (const std::string refusal = IncompleteSetRefusal(finding); !refusal.empty()) {
        notifier.ShowMessage(refusal);
        return std::nullopt;
    }
    // Too little recovery data is the same error however the pieces were
    // lost; for missing ones it is known before anything is read.
    // Without recovery data, what is not there was refused above, and a
    // piece that is no regular file is the join's open error.
    if (!set.recovery) finding.missing.clear();
    if (!finding.missing.empty()) {
        const PieceRebuild rebuild(set);
        if (const std::optional<std::string> refusal = rebuild.RefusalForMissing(finding.missing)) {
            throw OperationError(*refusal);
        }
    }
    JoinPlan plan;
    plan.files = set.PiecePaths();
    plan.missing = std::move(finding.missing);
    plan.originalName = OriginalName(set);
    plan.set = std::move(set);
    return plan;
}

}  // namespace

std::optional<JoinPlan> PlanJoin(const std::vector<std::string>& chosen, JoinOrder order,
                                 Notifier& notifier) {
    if (chosen.empty()) {
        notifier.ShowMessage("Select some files to join");
        return std::nullopt;
    }
    SetFinding finding = FindSet(chosen);
    if (!finding.refusal.empty()) {
        notifier.ShowMessage(finding.refusal);
        return std::nullopt;
    }
    if (finding.set && finding.set->contract != SetContract::None) {
        return PlanOfContract(std::move(finding), order, notifier);
    }
    JoinPlan plan;
    if (!finding.set) {
        plan.files = chosen;  // no split's pieces: as given
        return plan;
    }
    plan.unverified = true;
    if (order == JoinOrder::AsGiven) {
        plan.files = chosen;
    } else {
        plan.files = finding.set->PiecePaths();
        // Joined without it, the output would be short by a piece and look whole.
        std::string refusal = IncompleteSetRefusal(finding);
        if (!finding.set->numbered) {
            const std::optional<std::string> missing = FirstMissingPiece(plan.files);
            refusal = missing ? PieceMissingText(FullPathOf(*missing)) : "";
        }
        if (!refusal.empty()) {
            notifier.ShowMessage(refusal);
            return std::nullopt;
        }
    }
    // Another tool's pieces propose the name they were cut from.
    if (finding.set->numbered) plan.originalName = OriginalName(*finding.set);
    plan.set = std::move(finding.set);
    return plan;
}

}  // namespace tavrin
