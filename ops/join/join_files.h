// Writing a list of files, one after another, into one output file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ops/base/notice.h"
#include "ops/base/progress.h"
#include "ops/files/output_stream.h"
#include "ops/files/temporary_output.h"
#include "ops/join/join_plan.h"
#include "ops/join/join_refusal.h"

namespace tavrin {

// What the Join File tab hands over: the files as chosen and the output.
struct JoinRequest {
    std::vector<std::string> files;
    std::string outputPath;
    // The command line's --as-given; the window always joins by numbers.
    JoinOrder order = JoinOrder::Numbers;
    // An existing output is kept (and the join refused) unless the user
    // said it may be replaced.
    ExistingFile existing = ExistingFile::Keep;
    // The window's way: an existing output is asked about, once every
    // check has passed, so that the question is only ever followed by the
    // join; No ends the request with nothing changed.
    bool askBeforeReplacing = false;
};

// Makes the join's plan from the files (PlanJoin), then checks the output:
// its folder, that it is not one of the files the join reads (before
// anything is said of a file of its name), that it is no folder, and that
// it is not there unless it may be replaced (or, asked about, the user
// says so); the first failure ends the request with a notice (returns
// false). Then joins and says "Done." (with a
// remark when the pieces could not be verified, and one for each piece rebuilt from the recovery
// data; returns true). File errors, a manifest that cannot be read, a damaged piece or original, an
// output that appeared meanwhile (OutputExistsError) and a stop leave as exceptions.
bool RequestJoin(const JoinRequest& request, ProgressSink& progress, Notifier& notifier);

// "The output "<full path>" is a folder; name a file to join into."
std::string OutputIsAFolderText(std::string_view outputPath);

// "<output> already exists. Do you want to replace it?"
std::string ReplaceOutputQuestion(std::string_view outputPath);

// The same for a plan already made.
bool RequestJoin(const JoinPlan& plan, std::string_view outputPath, ExistingFile existing,
                 ProgressSink& progress, Notifier& notifier, bool askBeforeReplacing = false);

// The same, with a refusal of the output handed to refused instead of shown;
// an existing output is never asked about.
bool RequestJoin(const JoinPlan& plan, std::string_view outputPath, ExistingFile existing,
                 ProgressSink& progress, Notifier& notifier, const JoinRefusalHandler& refused);

// Joins the plan into the stream (the program's standard output), every
// piece and the whole checked as they pass, a missing piece rebuilt from
// the recovery data as it comes (JoinIntoStream); a stream that lands in one
// of the files to join is refused with a notice, or handed to refused when
// one is given (returns false). Then says
// "Done." with its remarks as RequestJoin does (returns true). A damaged
// piece or original ends it once the bytes before have gone out: the
// reader must look at how it ended. File errors and a stop leave as
// exceptions.
bool RequestJoinIntoStream(const JoinPlan& plan, OutputStream& output, ProgressSink& progress,
                           Notifier& notifier, const JoinRefusalHandler& refused = {});

// Writes every file of the plan in order into a new file, which takes the
// output's name only once every byte is written and, with a manifest, every
// piece and the whole matched it: after an error, a damaged piece, a stop or
// a kill, whatever had that name is untouched and nothing is left behind. A
// new output gets the first entry's permissions, a replaced one keeps its
// own. Each entry must be a regular file and gives the bytes it held when it
// was opened. Tells the sink of the output once it is in place. File errors
// and a stop leave as exceptions.
// With recovery data beside the pieces, a piece that is missing, or that is
// found damaged (which costs a second pass), is rebuilt from it as the
// output is written; too little of it is an OperationError naming the piece
// and how many recovery blocks are lacking. Returns the names of the pieces
// rebuilt.
std::vector<std::string> JoinFiles(const JoinPlan& plan, std::string_view outputPath,
                                   ExistingFile existing, ProgressSink& progress);

}  // namespace tavrin
