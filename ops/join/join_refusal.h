// Why a join was refused before anything was written, as far as its output
// goes. The window shows the request's notice as it stands; the command line
// says the same in its own words, chosen by the kind.
#pragma once

#include <functional>
#include <string>

namespace tavrin {

enum class JoinRefusal {
    OutputEmpty,             // no output named at all
    OutputFolderMissing,     // nothing has the output folder's name
    OutputFolderNotAFolder,  // a file, or another kind of entry, has it
    OutputIsAnInput,         // the output is (a name of) a file the join reads
    OutputIsAFolder,
    OutputExists,  // and may not be replaced
};

struct JoinRefused {
    JoinRefusal kind;
    std::string notice;  // the window's
    // The output's folder for the folder kinds, the input it is for
    // OutputIsAnInput, else the output.
    std::string path;
};

// Hears a request's refusal instead of its notifier.
using JoinRefusalHandler = std::function<void(const JoinRefused&)>;

}  // namespace tavrin
