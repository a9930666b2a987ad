/*
 * Makes a path absolute against the current folder, then rebuilds it step by step without "."
 * steps. Empty input stays empty, and a failure returns it unchanged.
 */
#include <filesystem>
#include <system_error>

#include "ops/files/absolute_path.h"

namespace tavrin {

std::string AbsolutePath(std::string_view path) {
    namespace fs = std::filesystem;
    if (path.empty()) return {};
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(std::string(path)), error);
    if (error) return std::string(path);
    fs::path result;
    for (const fs::path& step : absolute) {
        if (step != ".") result /= step;
    }
    return result.string();
}

}  // namespace tavrin
