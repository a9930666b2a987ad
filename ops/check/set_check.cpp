#include "ops/check/set_check.h"

#include <algorithm>

#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/rebuild/piece_rebuild.h"
#include "ops/rebuild/rebuild_texts.h"
#include "ops/sets/set_finder.h"

namespace tavrin {
namespace {

bool IsLost(PieceState state) {
    return state == PieceState::Damaged || state == PieceState::Missing ||
           state == PieceState::NotRegularFile;
}

// The state of a piece the recovery data finds lost, as it lies.
PieceState LostState(const SetPiece& piece) {
    if (!EntryExists(piece.path)) return PieceState::Missing;
    return RegularFileSize(piece.path) ? PieceState::Damaged : PieceState::NotRegularFile;
}

}  // namespace

bool SetCheck::AllIntact() const {
    return std::all_of(pieces.begin(), pieces.end(),
                       [](const PieceCheck& c) { return c.state == PieceState::Intact; });
}

SetCheck CheckSet(const SplitSet& set, ProgressSink& progress) {
    SetCheck check;
    std::vector<std::size_t> lost;
    std::optional<PieceRebuild> rebuild;
    if (set.manifest) {
        check.pieces = CheckPieces(*set.manifest);
        check.pieces.resize(set.pieces.size());  // the listed ones; the rest below
        for (std::size_t i = 0; i < set.pieces.size(); ++i) {
            if (IsLost(check.pieces[i].state)) lost.push_back(i);
        }
        if (!lost.empty() && set.recovery) {
            rebuild.emplace(set);
            rebuild->Scan(progress);
        }
    } else {
        rebuild.emplace(set);
        rebuild->Scan(progress);
        for (std::size_t i = 0; i < set.pieces.size(); ++i) {
            const bool intact = rebuild->ScanFindsIntact(i);
            check.pieces.push_back(
                {set.pieces[i].path, intact ? PieceState::Intact : LostState(set.pieces[i])});
            if (!intact) lost.push_back(i);
        }
    }
    for (const std::string& path : set.unlisted) {
        check.pieces.push_back({path, PieceState::NotListed});
    }
    if (rebuild && !lost.empty()) {
        rebuild->Choose(lost);
        check.outlook = RebuildOutlook{rebuild->CanRebuild(), rebuild->Lacking()};
    }
    return check;
}

std::optional<SetCheck> RequestCheck(std::string_view path, ProgressSink& progress,
                                     Notifier& notifier) {
    const SetFinding finding = FindSet({std::string(path)});
    if (!finding.refusal.empty()) {
        notifier.ShowMessage(finding.refusal);
        return std::nullopt;
    }
    if (!finding.set || finding.set->contract == SetContract::None) {
        notifier.ShowMessage("\"" + std::string(path) + "\" is no manifest of pieces.");
        return std::nullopt;
    }
    return CheckSet(*finding.set, progress);
}

std::string SetCheckLine(const PieceCheck& check, const std::optional<RebuildOutlook>& outlook) {
    std::string line = PieceCheckLine(check);
    if (!outlook || !IsLost(check.state)) return line;
    if (outlook->possible) return line + " (the recovery data can rebuild it)";
    return line + " (the recovery data cannot rebuild it: " +
           (outlook->lacking ? RecoveryBlocksText(*outlook->lacking) + " lacking)"
                             : "it does not hold that piece)");
}

}  // namespace tavrin
