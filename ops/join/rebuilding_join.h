// A join whose pieces are not all there and whole: the recovery data beside
// them is checked against the pieces, the lost ones are rebuilt in one
// computation as the output is written in order, and every piece, and all
// of them together, is verified as it passes. Internal to the join.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ops/base/progress.h"
#include "ops/files/output_stream.h"
#include "ops/files/temporary_output.h"
#include "ops/join/join_plan.h"

namespace tavrin {

// Joins the plan's files (its set has recovery data) into a new file that
// takes the output's name once complete and verified: each piece against
// the manifest, or with none against the recovery data, and the whole
// against the manifest's line for it. Returns the names of the pieces
// rebuilt, in join order. Throws OperationError, naming the first lost
// piece and how many recovery blocks are lacking, before anything is
// written when the recovery data cannot rebuild them; PieceDamagedError,
// OriginalDiffersError, file errors and OperationStopped as JoinFiles.
std::vector<std::string> JoinRebuilding(const JoinPlan& plan, std::string_view outputPath,
                                        ExistingFile existing, ProgressSink& progress);

// Writes the plan's files in order into the stream, each checked as it
// passes as above; a missing piece is rebuilt from the recovery data as it
// comes. What has been written cannot be taken back: a piece found damaged,
// or a whole that differs, ends the join with PieceDamagedError or
// OriginalDiffersError after the bytes before it went out. Returns the
// names of the pieces rebuilt.
std::vector<std::string> JoinIntoStream(const JoinPlan& plan, OutputStream& output,
                                        ProgressSink& progress);

}  // namespace tavrin
