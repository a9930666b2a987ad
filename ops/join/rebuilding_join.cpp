#include "ops/join/rebuilding_join.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "ops/checksums/md5.h"
#include "ops/checksums/piece_verifier.h"
#include "ops/checksums/sha256.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/sets/piece_recovery.h"
#include "ops/recovery/recovery_repair.h"
#include "ops/recovery/recovery_set.h"

namespace tavrin {
namespace {

// Pieces are read in chunks of this size: each is hashed as it passes.
constexpr std::size_t kChunkSize = std::size_t{1} << 20;

// Checks the joined bytes as they pass: each piece against its manifest
// line (SHA-256), or with no manifest against the MD5 the recovery data
// gives its file; all of them against the manifest's line for the whole.
class PassingCheck {
  public:
    PassingCheck(const JoinPlan& plan, const RecoverySet& set) : plan_(plan), set_(set) {
        if (plan_.manifest && plan_.manifest->whole) whole_.emplace();
    }

    void Begin(std::size_t piece) {
        piece_ = piece;
        if (plan_.manifest) {
            sha256_.emplace();
        } else {
            md5_.emplace();
        }
    }

    void Add(const char* data, std::size_t size) {
        if (sha256_) sha256_->Update(data, size);
        if (md5_) md5_->Update(data, size);
        if (whole_) whole_->Update(data, size);
    }

    // Throws PieceDamagedError when the piece is not the one expected.
    void End() {
        const std::string& path = plan_.files[piece_];
        if (sha256_) {
            const std::string digest = sha256_->HexDigest();
            sha256_.reset();
            if (digest != plan_.manifest->pieces[piece_].digest) {
                throw PieceDamagedError(path, plan_.manifest->path);
            }
            return;
        }
        const Md5Digest digest = md5_->Finish();
        md5_.reset();
        const std::optional<std::size_t> file = SetFileNamed(set_, FileNamePart(path));
        if (!file || digest != set_.files[*file].md5) {
            throw PieceDamagedError(path, plan_.recoveryFile);
        }
    }

    // Throws OriginalDiffersError when all of it is not the original.
    void Finish() {
        if (whole_ && whole_->HexDigest() != plan_.manifest->whole->digest) {
            throw OriginalDiffersError(plan_.manifest->whole->name, plan_.manifest->path);
        }
    }

  private:
    const JoinPlan& plan_;
    const RecoverySet& set_;
    std::size_t piece_ = 0;
    std::optional<Sha256> sha256_;
    std::optional<Md5> md5_;
    std::optional<Sha256> whole_;
};

// A rebuilt piece's bytes go into the output, checked as they pass.
class IntoOutput : public RebuiltFileSink {
  public:
    IntoOutput(OutputFile& output, PassingCheck& check) : output_(output), check_(check) {}
    void Begin(std::size_t) override {}
    void Write(const char* data, std::size_t size) override {
        check_.Add(data, size);
        output_.Write(data, size);
    }
    void Complete(std::size_t) override {}

  private:
    OutputFile& output_;
    PassingCheck& check_;
};

// Copies all the input held when opened, hashing it as it passes.
void CopyChecked(InputFile& input, OutputFile& output, PassingCheck& check, char* buffer,
                 ByteCounter& counter) {
    const std::int64_t size = input.SizeAtOpen();
    for (std::int64_t done = 0; done < size;) {
        counter.CheckStop();
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size - done, kChunkSize));
        const std::size_t got = input.ReadSome(buffer, want);
        if (got == 0) throw StreamReadError(input.Path(), kShrankReason);
        check.Add(buffer, got);
        output.Write(buffer, got);
        done += static_cast<std::int64_t>(got);
        counter.Advance(static_cast<std::int64_t>(got));
    }
}

}  // namespace

std::vector<std::string> JoinRebuilding(const JoinPlan& plan, std::string_view outputPath,
                                        ExistingFile existing, ProgressSink& progress) {
    progress.Show();
    const RecoverySet set = ReadRecoverySet(plan.recoveryFile);
    std::int64_t setBytes = 0;
    for (const ProtectedFile& file : set.files) setBytes += file.size;

    // Which pieces are lost: where the recovery data finds them missing or
    // damaged, and the empty ones it leaves out that are missing.
    std::vector<std::optional<std::size_t>> setFile;
    std::vector<bool> lost;
    const RecoveryScan scan = [&] {
        // The scan, each rebuild and the copy of the intact pieces are the
        // work; the rebuilds' share is known only after the scan.
        ProgressPart part(progress, 0, setBytes, 3 * setBytes);
        return ScanRecoverySet(set, part);
    }();
    std::int64_t total = setBytes;
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        const std::string name = FileNamePart(plan.files[i]);
        setFile.push_back(SetFileNamed(set, name));
        const bool missing =
            std::find(plan.missing.begin(), plan.missing.end(), i) != plan.missing.end();
        lost.push_back(setFile.back()
                           ? scan.files[*setFile.back()].condition != FileCondition::Intact
                           : missing);
        total += lost.back() ? (setFile.back() ? setBytes : 0) : FileSizeOf(plan.files[i]);
    }
    if (!scan.CanRebuild()) {
        for (std::size_t i = 0; i < plan.files.size(); ++i) {
            if (!lost[i] || !setFile[i]) continue;
            const std::string problem =
                scan.files[*setFile[i]].condition == FileCondition::Missing
                    ? PieceMissingText(FileNamePart(plan.files[i]))
                    : "Piece \"" + FullPathOf(plan.files[i]) + "\" is damaged.";
            throw OperationError(NotRebuildableText(problem, scan.BlocksLacking()));
        }
        throw OperationError(NotRebuildableText("A piece is lost.", scan.BlocksLacking()));
    }

    // A new output is as private as the pieces; an existing one keeps its own.
    FilePermissions permissions = kDefaultPermissions;
    for (const std::string& file : plan.files) {
        if (const std::optional<FilePermissions> bits = PermissionsOf(file)) {
            permissions = *bits;
            break;
        }
    }
    TemporaryOutput output(outputPath, permissions, existing);
    const FileIdentity outputIdentity = output.File().Identity();
    PassingCheck check(plan, set);
    const auto buffer = std::make_unique<char[]>(kChunkSize);
    std::vector<std::string> rebuilt;
    std::int64_t offset = setBytes;
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        const std::string& path = plan.files[i];
        check.Begin(i);
        if (lost[i]) {
            // An empty piece left out of the recovery data is rebuilt as it was.
            if (setFile[i]) {
                ProgressPart part(progress, offset, setBytes, total);
                IntoOutput sink(output.File(), check);
                RebuildFiles(set, scan, {*setFile[i]}, sink, part);
                offset += setBytes;
            }
            rebuilt.push_back(FileNamePart(path));
        } else {
            InputFile input(path);
            // The file being written, reached by a name of its own, would be
            // read while it grows.
            if (input.Identity() == outputIdentity) throw FileOpenError(path, FileInUseReason());
            ProgressPart part(progress, offset, input.SizeAtOpen(), total);
            ByteCounter counter(part, input.SizeAtOpen());
            ProgressTracker tracker(part);
            CopyChecked(input, output.File(), check, buffer.get(), counter);
            tracker.Set(100);
            offset += input.SizeAtOpen();
        }
        check.End();
    }
    check.Finish();
    output.Commit();
    progress.FileWritten(std::string(outputPath));
    return rebuilt;
}

}  // namespace tavrin
