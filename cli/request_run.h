// One request of the engine run from the command line, its end turned into
// lines on standard error and an exit status.
#pragma once

#include <functional>
#include <string>

#include "ops/base/notice.h"
#include "ops/base/progress.h"

namespace tavrin {

using Request = std::function<bool(ProgressSink&, Notifier&)>;

// Runs the request with a progress line on a terminal (unless quiet). After
// success the final notice's remarks, and exit 0; after a failed check its
// notices and exit 2 (a request that says its refusal itself shows none);
// after a file error its text, as the error box would show it, and exit 1;
// after a stop, stopped (when not empty) and 128 + the signal. Every line
// after the program's name. Every file is closed by then, in every case,
// and the one not finished removed.
int RunRequest(const Request& request, bool quiet, const std::string& stopped = {});

}  // namespace tavrin
