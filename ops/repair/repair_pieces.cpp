#include "ops/repair/repair_pieces.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ops/checksums/digest.h"
#include "ops/checksums/digest_hasher.h"
#include "ops/checksums/manifest_check.h"
#include "ops/checksums/sha256.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/files/temporary_output.h"
#include "ops/rebuild/piece_rebuild.h"
#include "ops/rebuild/rebuild_texts.h"
#include "ops/sets/set_finder.h"

namespace tavrin {
namespace {

constexpr std::string_view kDamagedSuffix = ".damaged";

std::string AsideOf(const SetPiece& piece) {
    return piece.path + std::string(kDamagedSuffix);
}

// The set the paths name, with recovery data beside it; nothing after a
// notice. The set is refused as a join refuses it.
std::optional<SplitSet> RepairSetOf(const std::vector<std::string>& paths, Notifier& notifier) {
    if (paths.empty()) {
        notifier.ShowMessage("Select a manifest, a piece or a recovery file of a split.");
        return std::nullopt;
    }
    const std::string_view path = paths.front();
    // The set is the one its first file names, ours or another tool's; the
    // files after it are only read for lost blocks (a piece renamed, a
    // copy elsewhere), whatever they are named.
    SetFinding finding = FindSet({paths.front()});
    if (finding.set) {
        for (std::size_t i = 1; i < paths.size(); ++i) {
            const std::optional<FileIdentity> extra = IdentityOf(paths[i]);
            const bool ofTheSet = std::any_of(
                finding.set->pieces.begin(), finding.set->pieces.end(),
                [&](const SetPiece& piece) { return extra && IdentityOf(piece.path) == extra; });
            if (!ofTheSet) finding.set->extraSources.push_back(paths[i]);
        }
    }
    std::string refusal = finding.refusal;
    if (refusal.empty() && !finding.set) {
        refusal = "\"" + FullPathOf(path) +
                  "\" is no manifest, piece or recovery file of a split; name the split's "
                  "<stem>.sha256, one of its pieces or one of its recovery files.";
    } else if (refusal.empty() && !finding.set->recovery) {
        const std::string& contract = finding.set->contractPath;
        refusal = "No recovery data lies beside " + FullPathOf(contract.empty() ? path : contract) +
                  ", so nothing can be rebuilt; recovery data is made with the split "
                  "(--recovery), or by par2 create while the pieces are whole.";
    }
    if (refusal.empty()) refusal = IncompleteSetRefusal(finding);
    if (!refusal.empty()) {
        notifier.ShowMessage(refusal);
        return std::nullopt;
    }
    return std::move(finding.set);
}

// With a manifest, the pieces whose checksums differ from it (hashed where
// they lie), without a look at the recovery data when there are none.
std::vector<std::size_t> PiecesTheManifestFindsLost(const SplitSet& set) {
    std::vector<std::size_t> lost;
    const std::vector<PieceCheck> checks = CheckPieces(*set.manifest);
    for (std::size_t i = 0; i < set.pieces.size(); ++i) {
        if (checks[i].state != PieceState::Intact) lost.push_back(i);
    }
    return lost;
}

// With a list of the pieces' checksums, the pieces that are not there or
// differ from it (hashed where they lie).
std::vector<std::size_t> PiecesTheListFindsLost(const SplitSet& set) {
    std::vector<std::size_t> lost;
    for (std::size_t i = 0; i < set.pieces.size(); ++i) {
        const SetPiece& piece = set.pieces[i];
        const auto listed = set.list->pieces.find(piece.name);
        if (!RegularFileSize(piece.path) || listed == set.list->pieces.end() ||
            DigestOfFile(set.list->digest, piece.path) != listed->second) {
            lost.push_back(i);
        }
    }
    return lost;
}

// Whether the contract gives each piece's checksum: a manifest, or a list
// of the pieces' checksums (not only the whole's).
bool VouchesForEachPiece(const SplitSet& set) {
    return set.manifest || (set.list && !set.list->pieces.empty());
}

// The pieces lost by the contract's word, where it gives each one's checksum.
std::vector<std::size_t> PiecesTheContractFindsLost(const SplitSet& set) {
    return set.manifest ? PiecesTheManifestFindsLost(set) : PiecesTheListFindsLost(set);
}

// Why the lost pieces may not be put back where they lie: one that is no
// regular file (a folder is never moved), or a name a damaged piece would
// be kept under that is taken. Empty when they may.
std::string ObstacleTo(const SplitSet& set, const std::vector<std::size_t>& lost) {
    for (const std::size_t i : lost) {
        const SetPiece& piece = set.pieces[i];
        if (EntryExists(piece.path) && !RegularFileSize(piece.path)) {
            return "\"" + FullPathOf(piece.path) +
                   "\" is not a regular file: the rebuilt piece would take its name. Move it "
                   "away first.";
        }
        if (EntryExists(piece.path) && EntryExists(AsideOf(piece))) {
            return "\"" + FullPathOf(AsideOf(piece)) +
                   "\" already exists: the damaged piece would be kept under that name. Move "
                   "it away first.";
        }
    }
    return {};
}

// Each rebuilt piece written where no one sees it, then, matched against
// the manifest, put in its place: a damaged piece first steps aside, and
// comes back should the rebuilt one not take its name. One at a time.
class PiecesInPlace : public RebuiltPieceSink {
  public:
    PiecesInPlace(const SplitSet& set, FilePermissions permissions, ProgressSink& progress)
        : set_(set), permissions_(permissions), progress_(progress) {}

    void Begin(std::size_t piece) override {
        const SetPiece& p = set_.pieces[piece];
        damagedThere_ = EntryExists(p.path);
        output_ = std::make_unique<TemporaryOutput>(
            p.path, permissions_, damagedThere_ ? ExistingFile::MovedAside : ExistingFile::Keep);
        hash_.emplace();
        if (set_.list && !set_.list->pieces.empty()) listHash_.emplace(set_.list->digest);
    }
    void Write(const char* data, std::size_t size) override {
        hash_->Update(data, size);
        if (listHash_) listHash_->Update(data, size);
        output_->File().Write(data, size);
    }
    void Complete(std::size_t piece) override {
        const SetPiece& p = set_.pieces[piece];
        // The manifest is the contract: a rebuilt piece must be its piece.
        if (set_.manifest && hash_->HexDigest() != set_.manifest->pieces[piece].digest) {
            throw OperationError("The piece rebuilt for \"" + FullPathOf(p.path) +
                                 "\" differs from " + FullPathOf(set_.manifest->path) +
                                 "; it was not put in its place.");
        }
        if (listHash_) {
            const auto listed = set_.list->pieces.find(p.name);
            const std::string digest = listHash_->HexDigest();
            listHash_.reset();
            if (listed == set_.list->pieces.end() || digest != listed->second) {
                throw OperationError("The piece rebuilt for \"" + FullPathOf(p.path) +
                                     "\" differs from " + FullPathOf(set_.list->path) +
                                     "; it was not put in its place.");
            }
        }
        const std::string aside = AsideOf(p);
        if (damagedThere_) MoveAside(p.path, aside);
        try {
            output_->Commit();
        } catch (...) {
            if (damagedThere_) {
                try {
                    MoveAside(aside, p.path);
                } catch (const OperationError&) {  // the first error says what matters
                }
            }
            throw;
        }
        output_.reset();
        progress_.FileWritten(p.path);
        remarks_.push_back(PieceRebuiltRemark(p.name));
        if (damagedThere_) {
            remarks_.push_back("The damaged piece is kept as \"" + PrintableName(FileNamePart(aside)) +
                               "\".");
        }
    }
    const std::vector<std::string>& Remarks() const { return remarks_; }

  private:
    const SplitSet& set_;
    FilePermissions permissions_;
    ProgressSink& progress_;
    bool damagedThere_ = false;
    std::unique_ptr<TemporaryOutput> output_;
    std::optional<Sha256> hash_;
    std::optional<Digest> listHash_;
    std::vector<std::string> remarks_;
};

// Rebuilt pieces are as private as those that are whole.
FilePermissions PiecesPermissions(const SplitSet& set) {
    for (const SetPiece& piece : set.pieces) {
        if (const std::optional<FilePermissions> bits = PermissionsOf(piece.path)) return *bits;
    }
    return kDefaultPermissions;
}

// The set as it is now, against its manifest or list; with neither, the
// rebuilt pieces were checked against the recovery data.
void VerifyAfterRepair(const SplitSet& set) {
    if (!set.manifest) {
        if (!VouchesForEachPiece(set)) return;
        for (const std::size_t i : PiecesTheListFindsLost(set)) {
            const SetPiece& piece = set.pieces[i];
            throw OperationError("Piece \"" + FullPathOf(piece.path) + "\" is " +
                                 (RegularFileSize(piece.path) ? "damaged" : "missing") +
                                 " after the repair.");
        }
        return;
    }
    const std::vector<PieceCheck> checks = CheckPieces(*set.manifest);
    for (std::size_t i = 0; i < set.pieces.size(); ++i) {
        if (checks[i].state == PieceState::Intact) continue;
        throw OperationError("Piece \"" + FullPathOf(checks[i].path) + "\" is " +
                             (checks[i].state == PieceState::Missing ? "missing" : "damaged") +
                             " after the repair.");
    }
}

bool SayNothingWasLost(ProgressSink& progress, Notifier& notifier) {
    notifier.ShowMessage(WithRemarks("Done.", {"Every piece is intact: nothing was rebuilt."}));
    progress.ResetAndHide();
    return true;
}

}  // namespace

bool RequestRepair(std::string_view path, ProgressSink& progress, Notifier& notifier) {
    return RequestRepair(std::vector<std::string>{std::string(path)}, progress, notifier);
}

bool RequestRepair(const std::vector<std::string>& paths, ProgressSink& progress,
                   Notifier& notifier) {
    const std::optional<SplitSet> set = RepairSetOf(paths, notifier);
    if (!set) return false;
    progress.Show();
    // Which pieces are lost is the contract's word: the manifest's or the
    // list's, else the recovery data's, which a scan tells.
    const bool vouched = VouchesForEachPiece(*set);
    std::vector<std::size_t> lost;
    if (vouched) lost = PiecesTheContractFindsLost(*set);
    if (vouched && lost.empty()) return SayNothingWasLost(progress, notifier);
    PieceRebuild rebuild(*set);
    // The scan, then the rebuild, whose share is known once the scan has
    // found what is lost: it is reckoned as a pass over every block.
    const std::int64_t scanBytes = rebuild.ScanBytes();
    const std::int64_t total = 2 * scanBytes;
    {
        ProgressPart part(progress, 0, scanBytes, total);
        rebuild.Scan(part);
    }
    if (!vouched) lost = rebuild.LostToScan();
    if (lost.empty()) return SayNothingWasLost(progress, notifier);
    rebuild.Choose(lost);
    if (!rebuild.CanRebuild()) throw OperationError(rebuild.Refusal());
    if (const std::string obstacle = ObstacleTo(*set, lost); !obstacle.empty()) {
        notifier.ShowMessage(obstacle);
        return false;
    }
    PiecesInPlace pieces(*set, PiecesPermissions(*set), progress);
    {
        ProgressPart part(progress, scanBytes, total - scanBytes, total);
        rebuild.Rebuild(pieces, part);
    }
    VerifyAfterRepair(*set);
    notifier.ShowMessage(WithRemarks("Done.", pieces.Remarks()));
    progress.ResetAndHide();
    return true;
}

}  // namespace tavrin
