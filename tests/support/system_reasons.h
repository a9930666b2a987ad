// The reasons the system gives for the failures the shared tests provoke,
// as the error texts end: strerror's words on POSIX, the system's messages
// on Windows, each trimmed like every reason.
#pragma once

#include <string>

namespace tavrin::testing {

enum class Failure {
    NotFound,          // opening a name that nothing has
    Exists,            // creating a new file under a name that is taken
    OpenFolder,        // opening a folder as an input
    CreateOverFolder,  // creating an output where a folder is
    WildcardName,      // opening a name that holds "*" or "?"
};

std::string ReasonFor(Failure failure);

}  // namespace tavrin::testing
