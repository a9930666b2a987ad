// "tavrin join": the window's join run from a shell, its refusals said in
// the command line's own words (what is wrong, what to do), "tavrin: "
// opening every line, where the window shows its notices.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavrin {

struct JoinCommand {
    std::vector<std::string> files;  // as given, patterns not yet expanded
    std::string output;              // -o OUTPUT; "-": standard output
    bool outputGiven = false;
    bool force = false;    // -f: an existing OUTPUT may be replaced
    bool asGiven = false;  // --as-given
    bool quiet = false;
};

// Says a usage error (the reason, then how the command is used) and returns
// its exit status.
using UsageErrorHandler = std::function<int(const std::string& reason)>;

// Runs the join and returns the exit status: 0 done; 2 refused before
// anything was written; 1 a file error, a damaged piece or too little
// recovery data; 128 + the signal when stopped. Standard output gets the
// joined file's path once it is complete.
int RunJoinCommand(const JoinCommand& command, const UsageErrorHandler& usageError);

}  // namespace tavrin
