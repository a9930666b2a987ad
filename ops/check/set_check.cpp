#include "ops/check/set_check.h"

#include <algorithm>

#include "ops/checksums/digest_hasher.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/path_rules.h"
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

// Where a piece lies, as it lies: missing, not a regular file, or there.
std::optional<PieceState> AbsentState(const std::string& path) {
    if (!EntryExists(path)) return PieceState::Missing;
    if (!RegularFileSize(path)) return PieceState::NotRegularFile;
    return std::nullopt;
}

void ReportUnlisted(const SplitSet& set, SetCheck& check, const CheckLines& say) {
    for (const std::string& path : set.unlisted) {
        check.pieces.push_back({path, PieceState::NotListed});
        say(PieceCheckLine(check.pieces.back()));
    }
}

// "can rebuild the 2 lost pieces", "cannot rebuild the lost piece: 3
// recovery blocks are lacking".
std::string OutlookLine(const RebuildOutlook& outlook) {
    const std::string pieces = outlook.lostPieces == 1
                                   ? "the lost piece"
                                   : "the " + std::to_string(outlook.lostPieces) + " lost pieces";
    if (outlook.possible) return CheckLine(outlook.recoveryFile, "can rebuild " + pieces);
    // "it does not hold that piece" is about one of them.
    const std::string obstacle =
        outlook.lacking ? outlook.obstacle : std::string("it does not hold them all");
    return CheckLine(outlook.recoveryFile, "cannot rebuild " + pieces + ": " + obstacle);
}

// Against a checksum list: each piece it lists hashed where it lies; with
// the whole's checksum, all of them one after another too, as the join
// verifies them. Every other list that vouches for the set is checked the
// same way, as the join checks them: a piece or the whole is intact only
// when none of them says otherwise. The pieces found lost go into lost
// (indexes).
SetCheck CheckAgainstList(const SplitSet& set, const CheckLines& say,
                          std::vector<std::size_t>& lost) {
    const std::vector<const ListContract*> lists = set.Lists();
    SetCheck check;
    bool allThere = true;
    for (std::size_t i = 0; i < set.pieces.size(); ++i) {
        const SetPiece& piece = set.pieces[i];
        std::optional<PieceState> state = AbsentState(piece.path);
        allThere = allThere && !state;
        for (const ListContract* list : lists) {
            if (state && *state != PieceState::Intact) break;  // absent, or denied by one
            const auto listed = list->pieces.find(piece.name);
            if (listed == list->pieces.end()) continue;
            const bool same = DigestOfFile(list->digest, piece.path) == listed->second;
            state = same ? PieceState::Intact : PieceState::Damaged;
        }
        if (state && IsLost(*state)) lost.push_back(i);
        if (state) {
            check.pieces.push_back({piece.path, *state});
            say(PieceCheckLine(check.pieces.back()));
        }
    }
    std::optional<bool> wholeSame;
    for (const ListContract* list : lists) {
        if (!list->whole || !allThere) continue;
        DigestHasher all(list->digest, DigestHasher::Mode::AllFiles);
        std::int64_t size = 0;
        for (const SetPiece& piece : set.pieces) {
            all.Add(piece.path, -1);
            size += RegularFileSize(piece.path).value_or(0);
        }
        const bool same = all.Finish().front() == list->whole->digest &&
                          (!list->wholeSize || *list->wholeSize == size);
        wholeSame = wholeSame.value_or(true) && same;
    }
    if (wholeSame) {
        // Named as the set names its original, never by a place a list gives.
        const std::string name = OriginalName(set).value_or(set.numbered->original);
        const std::string path =
            set.folder.empty() ? name : WithTrailingDelimiter(set.folder) + name;
        check.whole = PieceCheck{path, *wholeSame ? PieceState::Intact : PieceState::Damaged};
    }
    ReportUnlisted(set, check, say);
    if (check.whole) {
        say(PieceCheckLine({check.whole->path + " (the pieces joined)", check.whole->state}));
    }
    return check;
}

}  // namespace

bool SetCheck::AllIntact() const {
    return std::all_of(pieces.begin(), pieces.end(),
                       [](const PieceCheck& c) { return c.state == PieceState::Intact; }) &&
           (!whole || whole->state == PieceState::Intact);
}

namespace {

// What the recovery data can do for the lost pieces, as the check's last line.
void SayOutlook(const SplitSet& set, PieceRebuild& rebuild, const std::vector<std::size_t>& lost,
                SetCheck& check, const CheckLines& say) {
    rebuild.Choose(lost);
    check.outlook = RebuildOutlook{rebuild.CanRebuild(), rebuild.Lacking(),
                                   set.recovery->Files().front(), lost.size(), rebuild.Obstacle()};
    say(OutlookLine(*check.outlook));
}

// A list's check, then what the recovery data beside the pieces can do for
// those lost: the list's word, or with only the whole's checksum, the
// recovery data's.
SetCheck CheckWithList(const SplitSet& set, ProgressSink& progress, const CheckLines& say) {
    std::vector<std::size_t> lost;
    SetCheck check = CheckAgainstList(set, say, lost);
    const bool wholeOnly = set.list->pieces.empty();
    if (!set.recovery || (lost.empty() && (!wholeOnly || check.AllIntact()))) return check;
    PieceRebuild rebuild(set);
    rebuild.Scan(progress);
    if (wholeOnly) lost = rebuild.LostToScan();
    if (!lost.empty()) SayOutlook(set, rebuild, lost, check, say);
    return check;
}

}  // namespace

SetCheck CheckSet(const SplitSet& set, ProgressSink& progress, const CheckLines& lines) {
    const CheckLines say = lines ? lines : [](const std::string&) {};
    if (set.list) return CheckWithList(set, progress, say);
    SetCheck check;
    std::vector<std::size_t> lost;
    std::optional<PieceRebuild> rebuild;
    if (set.manifest) {
        // The pieces' bytes, for the progress as each is reported.
        std::int64_t total = 0;
        for (const SetPiece& piece : set.pieces) total += RegularFileSize(piece.path).value_or(0);
        ByteCounter counter(progress, total);
        ProgressTracker tracker(progress);
        CheckPieces(*set.manifest, [&](const PieceCheck& piece) {
            if (IsLost(piece.state)) lost.push_back(check.pieces.size());
            check.pieces.push_back(piece);
            say(PieceCheckLine(piece));
            counter.Advance(RegularFileSize(piece.path).value_or(0));
            tracker.Set(PercentOf(std::min(counter.Done(), total), total));
            counter.CheckStop();
        });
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
            say(PieceCheckLine(check.pieces.back()));
            if (!intact) lost.push_back(i);
        }
    }
    ReportUnlisted(set, check, say);
    if (rebuild && !lost.empty()) SayOutlook(set, *rebuild, lost, check, say);
    return check;
}

std::optional<SetCheck> RequestCheck(std::string_view path, ProgressSink& progress,
                                     Notifier& notifier, const CheckLines& lines) {
    const SetFinding finding = FindSet({std::string(path)});
    if (!finding.refusal.empty()) {
        notifier.ShowMessage(finding.refusal);
        return std::nullopt;
    }
    if (finding.set && finding.set->numbered && finding.set->contract == SetContract::None) {
        notifier.ShowMessage("No checksum file lies beside \"" + FullPathOf(path) +
                             "\": its pieces cannot be checked.");
        return std::nullopt;
    }
    if (!finding.set || finding.set->contract == SetContract::None) {
        notifier.ShowMessage("\"" + FullPathOf(path) + "\" is no manifest of pieces.");
        return std::nullopt;
    }
    return CheckSet(*finding.set, progress, lines);
}

}  // namespace tavrin
