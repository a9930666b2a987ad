// Debian's par2, run beside the program's own recovery data in the tests
// that check the two against each other (POSIX systems only).
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace tavrin::testing {

inline bool Par2Available() {
    return std::system("command -v par2 >/dev/null 2>&1") == 0;
}

// Runs par2 with the arguments in the folder, its output into log (a path
// the shell takes, relative to the folder); its exit status. Its threads
// told not to spin while they wait, which on a busy machine costs minutes.
inline int Par2(const std::string& folder, const std::string& arguments,
                const std::string& log = "/dev/null") {
    const std::string command = "cd '" + folder + "' && OMP_WAIT_POLICY=PASSIVE par2 " +
                                arguments + " >" + log + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tavrin::testing
