#include "window_launcher.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrin {

int RunWindowProgram(char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::path(".") : self.parent_path();
    // Beside this program in the build tree; under libexec once installed.
    const std::vector<std::filesystem::path> candidates = {
        folder / "tavrin-window",
        folder / TAVRIN_WINDOW_FROM_BINDIR,
    };
    int lastError = ENOENT;
    for (const std::filesystem::path& candidate : candidates) {
        const std::string path = candidate.lexically_normal().string();
        ::execv(path.c_str(), argv);
        lastError = errno;  // only reached when it could not be started
    }
    std::fprintf(stderr, "tavrin: cannot start the window program: %s\n", std::strerror(lastError));
    return 1;
}

}  // namespace tavrin
