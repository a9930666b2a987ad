#include "ops/join/rebuilding_join.h"

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <optional>

#include "ops/checksums/digest.h"
#include "ops/checksums/digest_hasher.h"
#include "ops/checksums/file_hasher.h"
#include "ops/checksums/md5.h"
#include "ops/checksums/piece_verifier.h"
#include "ops/checksums/sha256.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/output_stream.h"
#include "ops/files/path_rules.h"
#include "ops/rebuild/piece_rebuild.h"

namespace tavrin {
namespace {

// Pieces are read in chunks of this size: each is hashed as it passes.
constexpr std::size_t kChunkSize = std::size_t{1} << 20;

// Checks the joined bytes as they pass: each piece against its manifest
// line (SHA-256), or against every checksum list that vouches for the set
// (the contract's and the others'), or with neither against the MD5 the
// recovery data gives its file; all of them against the manifest's or the
// lists' lines for the whole.
class PassingCheck {
  public:
    // recovery is the set's recovery data, read already; none without it.
    PassingCheck(const JoinPlan& plan, const RecoverySet* recovery)
        : plan_(plan), manifest_(plan.VerifyingManifest()), recovery_(recovery) {
        if (manifest_ && manifest_->whole) whole_.emplace();
        // A manifest is the contract of our own pieces alone.
        const std::vector<const ListContract*> lists =
            manifest_ ? std::vector<const ListContract*>{} : plan.VerifyingLists();
        for (const ListContract* list : lists) {
            lists_.emplace_back();
            lists_.back().list = list;
            if (list->whole) lists_.back().whole.emplace(list->digest);
        }
    }

    void Begin(std::size_t piece) {
        piece_ = piece;
        if (manifest_) sha256_.emplace();
        for (ListCheck& check : lists_) {
            if (check.list->pieces.count(FileNamePart(plan_.files[piece])) != 0) {
                check.piece.emplace(check.list->digest);
            }
        }
        if (!manifest_ && lists_.empty() && recovery_) md5_.emplace();
    }

    void Add(const char* data, std::size_t size) {
        if (sha256_) sha256_->Update(data, size);
        if (md5_) md5_->Update(data, size);
        if (whole_) whole_->Update(data, size);
        for (ListCheck& check : lists_) {
            if (check.piece) check.piece->Update(data, size);
            if (check.whole) check.whole->Update(data, size);
        }
        total_ += static_cast<std::int64_t>(size);
    }

    // Throws PieceDamagedError when the piece is not the one expected.
    void End() {
        const std::string& path = plan_.files[piece_];
        if (sha256_) {
            const std::string digest = sha256_->HexDigest();
            sha256_.reset();
            if (digest != manifest_->pieces[piece_].digest) {
                throw PieceDamagedError(path, manifest_->path);
            }
        }
        for (ListCheck& check : lists_) {
            if (!check.piece) continue;
            const std::string digest = check.piece->HexDigest();
            check.piece.reset();
            if (digest != check.list->pieces.at(FileNamePart(path))) {
                throw PieceDamagedError(path, check.list->path);
            }
        }
        if (!md5_) return;  // the manifest or the lists have spoken, or nothing vouches
        const Md5Digest digest = md5_->Finish();
        md5_.reset();
        if (md5Of_.empty()) {
            for (const ProtectedFile& file : recovery_->files) {
                md5Of_[FileNamePart(recovery_->PathOf(file))] = file.md5;
            }
        }
        const auto file = md5Of_.find(plan_.set->pieces[piece_].name);
        if (file == md5Of_.end() || digest != file->second) {
            throw PieceDamagedError(path, plan_.set->contractPath);
        }
    }

    // Throws OriginalDiffersError when all of it is not the original.
    void Finish() {
        if (whole_ && whole_->HexDigest() != manifest_->whole->digest) {
            throw OriginalDiffersError(manifest_->whole->name, manifest_->path);
        }
        for (ListCheck& check : lists_) {
            if (!check.whole) continue;
            const bool sizeDiffers = check.list->wholeSize && *check.list->wholeSize != total_;
            if (check.whole->HexDigest() != check.list->whole->digest || sizeDiffers) {
                throw OriginalDiffersError(check.list->whole->name, check.list->path);
            }
        }
    }

  private:
    // A checksum list that vouches for the set, and its digests under way.
    struct ListCheck {
        const ListContract* list = nullptr;
        std::optional<Digest> piece;
        std::optional<Digest> whole;
    };

    const JoinPlan& plan_;
    const Manifest* manifest_;
    std::list<ListCheck> lists_;  // the contract's first; their digests cannot move
    const RecoverySet* recovery_;
    std::map<std::string, Md5Digest> md5Of_;  // of the recovery data's files, by name
    std::size_t piece_ = 0;
    std::int64_t total_ = 0;
    std::optional<Sha256> sha256_;
    std::optional<Md5> md5_;
    std::optional<Sha256> whole_;
};

// The progress of the join after the scan: the intact pieces copied and the
// lost ones rebuilt, interleaved, counted as one.
class JoinWork : public ProgressSink {
  public:
    JoinWork(ProgressSink& whole, std::int64_t copyBytes, std::int64_t rebuildBytes)
        : whole_(whole), total_(copyBytes + rebuildBytes), tracker_(whole) {}

    void Show() override { whole_.Show(); }
    void SetPosition(int) override {}  // the bytes tell
    void ResetAndHide() override {}
    void BytesDone(std::int64_t done, std::int64_t) override {
        rebuilt_ = done;
        Tell();
    }
    bool StopRequested() override { return whole_.StopRequested(); }
    void Copied(std::int64_t bytes) {
        copied_ += bytes;
        Tell();
    }

  private:
    void Tell() {
        const std::int64_t done = std::min(copied_ + rebuilt_, total_);
        whole_.BytesDone(done, total_);
        tracker_.Set(PercentOf(done, total_));
    }

    ProgressSink& whole_;
    std::int64_t total_;
    std::int64_t copied_ = 0;
    std::int64_t rebuilt_ = 0;
    ProgressTracker tracker_;
};

// The output written in join order: the intact pieces copied, each lost
// one as the rebuild hands it on, all checked as they pass.
class JoinedOutput : public RebuiltPieceSink {
  public:
    JoinedOutput(const JoinPlan& plan, const std::vector<bool>& lost, OutputStream& output,
                 PassingCheck& check, JoinWork& work)
        : plan_(plan),
          lost_(lost),
          output_(output),
          check_(check),
          work_(work),
          buffer_(std::make_unique<char[]>(kChunkSize)),
          outputIdentity_(output.Identity()) {}

    void Begin(std::size_t piece) override {
        CopyIntactUpTo(piece);
        check_.Begin(piece);
    }
    void Write(const char* data, std::size_t size) override {
        check_.Add(data, size);
        output_.Write(data, size);
    }
    void Complete(std::size_t piece) override {
        check_.End();
        rebuilt_.push_back(FileNamePart(plan_.files[piece]));
        next_ = piece + 1;
    }
    // The intact pieces after the last lost one.
    void Finish() { CopyIntactUpTo(plan_.files.size()); }
    const std::vector<std::string>& Rebuilt() const { return rebuilt_; }

  private:
    void CopyIntactUpTo(std::size_t end) {
        for (; next_ < end; ++next_) {
            if (lost_[next_]) continue;  // handed on by the rebuild
            check_.Begin(next_);
            Copy(plan_.files[next_]);
            check_.End();
        }
    }

    // Copies all the input held when opened, hashing it as it passes.
    void Copy(const std::string& path) {
        InputFile input(path);
        // The file being written, reached by a name of its own, would be
        // read while it grows.
        if (input.Identity() == outputIdentity_) throw FileOpenError(path, FileInUseReason());
        const std::int64_t size = input.SizeAtOpen();
        for (std::int64_t done = 0; done < size;) {
            if (work_.StopRequested()) throw OperationStopped();
            const auto want =
                static_cast<std::size_t>(std::min<std::int64_t>(size - done, kChunkSize));
            const std::size_t got = input.ReadSome(buffer_.get(), want);
            if (got == 0) throw StreamReadError(input.Path(), kShrankReason);
            check_.Add(buffer_.get(), got);
            output_.Write(buffer_.get(), got);
            done += static_cast<std::int64_t>(got);
            work_.Copied(static_cast<std::int64_t>(got));
        }
    }

    const JoinPlan& plan_;
    const std::vector<bool>& lost_;
    OutputStream& output_;
    PassingCheck& check_;
    JoinWork& work_;
    std::unique_ptr<char[]> buffer_;
    std::optional<FileIdentity> outputIdentity_;
    std::size_t next_ = 0;
    std::vector<std::string> rebuilt_;
};

// Whether the piece there differs from the checksum the manifest, or the
// list, gives it.
bool DiffersFromContract(const JoinPlan& plan, std::size_t i) {
    if (const Manifest* manifest = plan.VerifyingManifest()) {
        return Sha256OfFile(plan.files[i]) != manifest->pieces[i].digest;
    }
    const ListContract& list = *plan.VerifyingList();
    const auto listed = list.pieces.find(plan.set->pieces[i].name);
    return listed == list.pieces.end() ||
           DigestOfFile(list.digest, plan.files[i]) != listed->second;
}

// The pieces lost by the contract's word: with a manifest, or a list of the
// pieces' checksums, those missing and those the recovery data finds
// damaged whose checksum differs from the contract's (the recovery data may
// describe other bytes); with neither, those the recovery data finds
// missing or damaged.
std::vector<std::size_t> LostPieces(const JoinPlan& plan, const PieceRebuild& rebuild) {
    const bool vouched =
        plan.VerifyingManifest() || (plan.VerifyingList() && !plan.VerifyingList()->pieces.empty());
    std::vector<std::size_t> lost;
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        // Nothing there, or no regular file (a folder): rebuilt around.
        const bool missing = !RegularFileSize(plan.files[i]);
        if (missing && vouched) {
            lost.push_back(i);
        } else if (!rebuild.ScanFindsIntact(i) &&
                   (!vouched || missing || DiffersFromContract(plan, i))) {
            lost.push_back(i);
        }
    }
    return lost;
}

// A new output is as private as the pieces; an existing one keeps its own.
FilePermissions PiecesPermissions(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        if (const std::optional<FilePermissions> bits = PermissionsOf(file)) return *bits;
    }
    return kDefaultPermissions;
}

// The new file a join writes, as a stream.
class IntoFile : public OutputStream {
  public:
    explicit IntoFile(OutputFile& file) : file_(file) {}
    void Write(const char* data, std::size_t size) override { file_.Write(data, size); }
    std::optional<FileIdentity> Identity() const override { return file_.Identity(); }

  private:
    OutputFile& file_;
};

// What the join must do before it writes: which pieces to rebuild (none
// without recovery data or a loss to rebuild), decided from a scan of the
// recovery data, which the progress shows as the first third of the work.
struct JoinOrderOfWork {
    std::optional<PieceRebuild> rebuild;
    std::vector<bool> lost;
    std::int64_t scanBytes = 0;
};

void DecideRebuild(const JoinPlan& plan, bool rebuildDamaged, JoinOrderOfWork& work,
                   ProgressSink& progress) {
    work.lost.assign(plan.files.size(), false);
    if (!plan.HasRecoveryData() ||
        (plan.missing.empty() && !rebuildDamaged && !plan.VerifiedByRecoveryData())) {
        return;
    }
    work.rebuild.emplace(*plan.set);
    work.scanBytes = work.rebuild->ScanBytes();
    {
        ProgressPart part(progress, 0, work.scanBytes, 3 * work.scanBytes);
        work.rebuild->Scan(part);
    }
    std::vector<std::size_t> lost = LostPieces(plan, *work.rebuild);
    // A stream cannot take back what it has written: only what is missing
    // is rebuilt into one, and damage found on the way ends it.
    if (!rebuildDamaged) {
        std::vector<bool> missing(plan.files.size(), false);
        for (const std::size_t i : plan.missing) missing[i] = true;
        std::erase_if(lost, [&](std::size_t i) { return !missing[i]; });
    }
    // Nothing to rebuild: the pieces are checked as they pass.
    if (lost.empty()) return;
    work.rebuild->Choose(lost);
    if (!work.rebuild->CanRebuild()) throw OperationError(work.rebuild->Refusal());
    for (const std::size_t i : lost) work.lost[i] = true;
}

// Writes the plan's files in order into the output, the lost ones rebuilt
// as they come, every one checked as it passes. Returns the names rebuilt.
std::vector<std::string> WriteInOrder(const JoinPlan& plan, JoinOrderOfWork& work,
                                      OutputStream& output, ProgressSink& progress) {
    std::int64_t copyBytes = 0;
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        if (!work.lost[i]) copyBytes += RegularFileSize(plan.files[i]).value_or(0);
    }
    // After a scan, the rest of the bar: it was reckoned as a copy of every
    // piece and a rebuild of every block.
    const std::int64_t rest = work.rebuild ? 2 * work.scanBytes : copyBytes;
    ProgressPart part(progress, work.scanBytes, rest, work.scanBytes + rest);
    PassingCheck check(plan, work.rebuild ? &work.rebuild->Recovery() : nullptr);
    JoinWork counted(part, copyBytes, work.rebuild ? work.rebuild->RebuildBytes() : 0);
    JoinedOutput joined(plan, work.lost, output, check, counted);
    const bool anyLost = std::find(work.lost.begin(), work.lost.end(), true) != work.lost.end();
    if (anyLost) work.rebuild->Rebuild(joined, counted);
    joined.Finish();
    check.Finish();
    return joined.Rebuilt();
}

}  // namespace

std::vector<std::string> JoinRebuilding(const JoinPlan& plan, std::string_view outputPath,
                                        ExistingFile existing, ProgressSink& progress) {
    progress.Show();
    JoinOrderOfWork work;
    DecideRebuild(plan, true, work, progress);
    TemporaryOutput output(outputPath, PiecesPermissions(plan.files), existing);
    IntoFile file(output.File());
    std::vector<std::string> rebuilt = WriteInOrder(plan, work, file, progress);
    output.Commit();
    progress.FileWritten(std::string(outputPath));
    return rebuilt;
}

std::vector<std::string> JoinIntoStream(const JoinPlan& plan, OutputStream& output,
                                        ProgressSink& progress) {
    progress.Show();
    JoinOrderOfWork work;
    DecideRebuild(plan, false, work, progress);
    return WriteInOrder(plan, work, output, progress);
}

}  // namespace tavrin
