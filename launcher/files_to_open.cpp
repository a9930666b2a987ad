#include "launcher/files_to_open.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrin {

bool AreFilesToOpen(int argc, const char* const* argv) {
    if (argc <= 1) return false;
    const std::string_view first = argv[1];
    // The command line's commands.
    if (first == "split" || first == "join" || first == "check" || first == "repair") return false;
    bool anyExists = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.empty() || argument.front() == '-') return false;
        std::error_code error;
        // The arguments are UTF-8 on every system (on Windows the code page
        // would garble a narrow path).
        const std::filesystem::path path(std::u8string(argument.begin(), argument.end()));
        anyExists = anyExists || std::filesystem::exists(path, error);
    }
    return anyExists;
}

}  // namespace tavrin
