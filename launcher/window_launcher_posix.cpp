#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/no_display.h"
#include "launcher/window_launcher.h"

namespace tavrin {
namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Whether the window has anywhere to go: an X or Wayland display, or a Qt
// platform chosen by hand that needs neither (offscreen, vnc, eglfs...).
bool HasDisplay() {
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return true;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || *platform == '\0') return false;
    const std::string chosen = platform;
    return chosen.find("xcb") == std::string::npos && chosen.find("wayland") == std::string::npos;
}

}  // namespace

int RunWindowProgram(char** argv) {
    // Over SSH or in a script the window cannot open; say so rather than
    // let the toolkit abort with its advice to reinstall.
    if (!HasDisplay()) {
        std::fputs(kNoDisplayLine, stderr);
        return kNoDisplayStatus;
    }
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
