#include "ops/join/join_files.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ops/checksums/list_verifier.h"
#include "ops/checksums/piece_verifier.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/join/rebuilding_join.h"
#include "ops/rebuild/rebuild_texts.h"

namespace tavrin {
namespace {

// The files a join reads: what it joins, and the set's own files (the
// manifest and the recovery data), read while the output is written.
std::vector<std::string> InputsOf(const JoinPlan& plan) {
    std::vector<std::string> inputs = plan.files;
    if (plan.set && !plan.set->contractPath.empty()) inputs.push_back(plan.set->contractPath);
    if (plan.set) inputs.insert(inputs.end(), plan.set->lists.begin(), plan.set->lists.end());
    if (plan.HasRecoveryData()) {
        for (const std::string& file : plan.set->recovery->Files()) inputs.push_back(file);
    }
    return inputs;
}

// An output that is also one of the inputs is a slip (a pattern that
// matched the output too, say); the join would replace that input. Any
// spelling counts: relative, through a symbolic link or as a hard link.
// Returns the input it is.
std::optional<std::string> InputTheOutputIs(const JoinPlan& plan,
                                            std::optional<FileIdentity> output) {
    if (!output) return std::nullopt;  // not there yet, so it cannot be read from
    for (const std::string& file : InputsOf(plan)) {
        if (IdentityOf(file) == output) return file;
    }
    return std::nullopt;
}

constexpr const char* kOutputIsAnInputText = "Output file cannot be one of the files to join.";

void SayDone(const JoinPlan& plan, const std::vector<std::string>& rebuilt, ProgressSink& progress,
             Notifier& notifier) {
    std::vector<std::string> remarks;
    if (const char* unverified = UnverifiedRemarkOf(plan)) remarks.emplace_back(unverified);
    for (const std::string& name : rebuilt) remarks.push_back(PieceRebuiltRemark(name));
    notifier.ShowMessage(WithRemarks("Done.", remarks));
    progress.ResetAndHide();
}

}  // namespace

std::string OutputIsAFolderText(std::string_view outputPath) {
    return "The output \"" + FullPathOf(outputPath) + "\" is a folder; name a file to join into.";
}

std::string ReplaceOutputQuestion(std::string_view outputPath) {
    return std::string(outputPath) + " already exists. Do you want to replace it?";
}

bool RequestJoin(const JoinRequest& request, ProgressSink& progress, Notifier& notifier) {
    const std::optional<JoinPlan> plan = PlanJoin(request.files, request.order, notifier);
    if (!plan) return false;
    return RequestJoin(*plan, request.outputPath, request.existing, progress, notifier,
                       request.askBeforeReplacing);
}

namespace {

// The refusal of the output, if any, in the order the checks are made:
// what the join reads is refused before anything is said of a file that
// exists, since no advice about one fits it.
std::optional<JoinRefused> OutputRefusal(const JoinPlan& plan, std::string_view outputPath,
                                         ExistingFile existing) {
    const std::string folder = DirectoryPart(outputPath);
    if (!DirectoryExists(folder)) {
        const JoinRefusal kind = outputPath.empty()    ? JoinRefusal::OutputEmpty
                                 : EntryExists(folder) ? JoinRefusal::OutputFolderNotAFolder
                                                       : JoinRefusal::OutputFolderMissing;
        return JoinRefused{kind, "Can not determine output file/dir.", folder};
    }
    if (const std::optional<std::string> input = InputTheOutputIs(plan, IdentityOf(outputPath))) {
        return JoinRefused{JoinRefusal::OutputIsAnInput, kOutputIsAnInputText, *input};
    }
    if (DirectoryExists(outputPath)) {
        return JoinRefused{JoinRefusal::OutputIsAFolder, OutputIsAFolderText(outputPath),
                           std::string(outputPath)};
    }
    if (existing == ExistingFile::Keep && EntryExists(outputPath)) {
        return JoinRefused{JoinRefusal::OutputExists,
                           "\"" + FullPathOf(outputPath) + "\" already exists.",
                           std::string(outputPath)};
    }
    return std::nullopt;
}

}  // namespace

bool RequestJoin(const JoinPlan& plan, std::string_view outputPath, ExistingFile existing,
                 ProgressSink& progress, Notifier& notifier, bool askBeforeReplacing) {
    std::optional<JoinRefused> refusal = OutputRefusal(plan, outputPath, existing);
    if (refusal && refusal->kind == JoinRefusal::OutputExists && askBeforeReplacing) {
        // Every refusal has been made: Yes is followed by the join itself.
        if (!notifier.AskYesNo(ReplaceOutputQuestion(outputPath))) return false;
        existing = ExistingFile::Replace;
        refusal.reset();
    }
    if (refusal) {
        notifier.ShowMessage(refusal->notice);
        return false;
    }
    SayDone(plan, JoinFiles(plan, outputPath, existing, progress), progress, notifier);
    return true;
}

bool RequestJoin(const JoinPlan& plan, std::string_view outputPath, ExistingFile existing,
                 ProgressSink& progress, Notifier& notifier, const JoinRefusalHandler& refused) {
    if (const std::optional<JoinRefused> refusal = OutputRefusal(plan, outputPath, existing)) {
        refused(*refusal);
        return false;
    }
    SayDone(plan, JoinFiles(plan, outputPath, existing, progress), progress, notifier);
    return true;
}

bool RequestJoinIntoStream(const JoinPlan& plan, OutputStream& output, ProgressSink& progress,
                           Notifier& notifier, const JoinRefusalHandler& refused) {
    if (const std::optional<std::string> input = InputTheOutputIs(plan, output.Identity())) {
        const JoinRefused refusal{JoinRefusal::OutputIsAnInput, kOutputIsAnInputText, *input};
        if (refused) {
            refused(refusal);
        } else {
            notifier.ShowMessage(refusal.notice);
        }
        return false;
    }
    SayDone(plan, JoinIntoStream(plan, output, progress), progress, notifier);
    return true;
}

namespace {

// Every file of the plan copied in the kernel, each verified beside the copy.
void CopyVerified(const JoinPlan& plan, std::string_view outputPath, ExistingFile existing,
                  ProgressSink& progress) {
    const std::vector<std::string>& files = plan.files;
    // A new output is as private as the first entry; an existing one keeps
    // its own permissions.
    const FilePermissions permissions =
        files.empty() ? kDefaultPermissions
                      : PermissionsOf(files.front()).value_or(kDefaultPermissions);
    TemporaryOutput output(outputPath, permissions, existing);
    std::optional<PieceVerifier> verifier;
    if (const Manifest* manifest = plan.VerifyingManifest()) verifier.emplace(*manifest);
    // Every list that vouches for the set, the contract's first.
    std::vector<std::unique_ptr<ListVerifier>> listVerifiers;
    for (const ListContract* list : plan.VerifyingLists()) {
        listVerifiers.push_back(std::make_unique<ListVerifier>(*list));
    }
    const FileIdentity outputIdentity = output.File().Identity();
    ProgressTracker tracker(progress);
    std::int64_t total = 0;
    for (const std::string& file : files) total += RegularFileSize(file).value_or(0);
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
        // Hashed from the page cache on the verifier's threads while the
        // kernel copies it.
        if (verifier) verifier->Add(file, input.SizeAtOpen());
        for (const auto& list : listVerifiers) list->Add(file, input.SizeAtOpen());
        CopyBytes(input, output.File(), input.SizeAtOpen(), &counter);
        if (verifier) verifier->ThrowIfDamaged();
        for (const auto& list : listVerifiers) list->ThrowIfDamaged();
        tracker.Set(PercentOf(i, last));  // a single file counts as all done
    }
    // Every piece, and all of them together, matched the manifest; only now
    // does the new file take the output's name.
    if (verifier) verifier->Finish();
    for (const auto& list : listVerifiers) list->Finish();
    output.Commit();
    progress.FileWritten(std::string(outputPath));
}

}  // namespace

std::vector<std::string> JoinFiles(const JoinPlan& plan, std::string_view outputPath,
                                   ExistingFile existing, ProgressSink& progress) {
    // With no manifest, the recovery data is what the pieces are checked
    // against, as they pass.
    if (!plan.missing.empty() || plan.VerifiedByRecoveryData()) {
        return JoinRebuilding(plan, outputPath, existing, progress);
    }
    try {
        CopyVerified(plan, outputPath, existing, progress);
        return {};
    } catch (const PieceDamagedError&) {
        if (!plan.HasRecoveryData()) throw;
    }
    // Which blocks are lost decides the rebuild: a second pass finds them.
    return JoinRebuilding(plan, outputPath, existing, progress);
}

}  // namespace tavrin
