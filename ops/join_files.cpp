#include "ops/join_files.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "ops/checksums/piece_verifier.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/files/temporary_output.h"
#include "ops/pieces/piece_order.h"

namespace tavrin {
namespace {

// An output that is also one of the inputs is a slip (a pattern that
// matched the output too, say); the join would replace that input. Any
// spelling counts: relative, through a symbolic link or as a hard link.
bool OutputIsAnInput(const std::vector<std::string>& files, std::string_view outputPath) {
    const std::optional<FileIdentity> output = IdentityOf(outputPath);
    if (!output) return false;  // not there yet, so it cannot be read from
    for (const std::string& file : files) {
        if (IdentityOf(file) == output) return true;
    }
    return false;
}

}  // namespace

bool RequestJoin(const JoinRequest& request, ProgressSink& progress, Notifier& notifier) {
    if (request.files.empty()) {
        notifier.ShowMessage("Select some files to join");
        return false;
    }
    if (!DirectoryExists(DirectoryPart(request.outputPath))) {
        notifier.ShowMessage("Can not determine output file/dir.");
        return false;
    }
    if (OutputIsAnInput(request.files, request.outputPath)) {
        notifier.ShowMessage("Output file cannot be one of the files to join.");
        return false;
    }
    // The pieces of a split prove themselves against their manifest, the
    // one beside the first of them unless one was named.
    const std::optional<Manifest> manifest =
        request.manifest ? request.manifest : ManifestBeside(request.files.front());
    if (request.refuseMissingPieces) {
        // Joined without it, the output would be short by a piece and look
        // whole. A manifest knows every piece, the last one too; without
        // one, a gap in the numbers tells.
        if (manifest) {
            if (const std::optional<std::string> missing = MissingPiece(*manifest, request.files)) {
                notifier.ShowMessage(PieceMissingText(*missing));
                return false;
            }
        }
        if (const std::optional<std::string> missing = FirstMissingPiece(request.files)) {
            notifier.ShowMessage(PieceMissingText(FullPathOf(*missing)));
            return false;
        }
    }
    JoinFiles(request.files, request.outputPath, progress, manifest ? &*manifest : nullptr);
    notifier.ShowMessage("Done.");
    progress.ResetAndHide();
    return true;
}

void JoinFiles(const std::vector<std::string>& files, std::string_view outputPath,
               ProgressSink& progress, const Manifest* manifest) {
    // A new output is as private as the first entry; an existing one keeps
    // its own permissions.
    const FilePermissions permissions =
        files.empty() ? kDefaultPermissions
                      : PermissionsOf(files.front()).value_or(kDefaultPermissions);
    TemporaryOutput output(outputPath, permissions);
    std::optional<PieceVerifier> verifier;
    if (manifest != nullptr) verifier.emplace(*manifest);
    const FileIdentity outputIdentity = output.File().Identity();
    ProgressTracker tracker(progress);
    std::int64_t total = 0;
    for (const std::string& file : files) total += FileSizeOf(file);
    ByteCounter counter(progress, total);
    tracker.Set(0);
    progress.Show();
    const std::int64_t last = static_cast<std::int64_t>(files.size()) - 1;
    for (std::int64_t i = 0; i <= last; ++i) {
        counter.CheckStop();
        const std::string& file = files[static_cast<std::size_t>(i)];
        InputFile input(file);
        // The file being written, reached by a name of its own (through
        // /proc/self/fd, say), would be read while it grows, forever.
        if (input.Identity() == outputIdentity) throw FileOpenError(file, FileInUseReason());
        // Exactly what the entry held when opened: an entry that grows while
        // it is read (the output under another mount's identity, say) cannot
        // make the join run on; one that shrinks is a read error.
        // Hashed from the page cache on the verifier's thread while the
        // kernel copies it.
        if (verifier) verifier->Add(file, input.SizeAtOpen());
        CopyBytes(input, output.File(), input.SizeAtOpen(), &counter);
        if (verifier) verifier->ThrowIfDamaged();
        tracker.Set(PercentOf(i, last));  // a single file counts as all done
    }
    output.Close();
    // Every piece matched its manifest, and every byte is stored under the
    // temporary's name; only now does it take the output's.
    if (verifier) verifier->Finish();
    output.Commit();
    progress.FileWritten(std::string(outputPath));
}

}  // namespace tavrin
