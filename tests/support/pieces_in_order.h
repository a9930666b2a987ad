// The pieces a split wrote into a folder, in the order of their numbers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tavrin::testing {

// The paths of the entries of dir sorted by the number their names start
// with ("<n>-..."), leaving out the split's manifest ("*.sha256"). Every
// other entry must be named so, and the numbers must run 1, 2, ... without
// gap or repeat; anything else is a test failure.
inline std::vector<std::string> PiecesInOrder(const std::string& dir) {
    std::vector<std::pair<std::uint64_t, std::string>> numbered;
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(dir))) {
        const std::string name = PathText(entry.path().filename());
        if (entry.path().extension() == ".sha256") continue;
        const std::size_t dash = name.find('-');
        const bool digits = dash > 0 && dash != std::string::npos && dash <= 18 &&
                            std::all_of(name.begin(), name.begin() + dash,
                                        [](char c) { return c >= '0' && c <= '9'; });
        if (!digits) {
            ADD_FAILURE() << "not a piece name: " << name;
            continue;
        }
        numbered.emplace_back(std::stoull(name.substr(0, dash)), PathText(entry.path()));
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> paths;
    for (const auto& [number, path] : numbered) {
        if (number != paths.size() + 1) ADD_FAILURE() << "piece number out of sequence: " << path;
        paths.push_back(path);
    }
    return paths;
}

// The pieces of one split of baseName in dir, in number order, each checked
// to be named "<n>-<baseName>-0-<three letters A..O><extension>".
inline std::vector<std::string> PiecesOfSplit(const std::string& dir, const std::string& baseName,
                                              const std::string& extension = "") {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    const auto escaped = [](const std::string& text) {
        return std::regex_replace(text, special, R"(\$&)");
    };
    const std::regex shape("[0-9]+-" + escaped(baseName) + "-0-[A-O]{3}" + escaped(extension));
    const std::vector<std::string> paths = PiecesInOrder(dir);
    for (const std::string& path : paths) {
        const std::string name = PathText(FsPath(path).filename());
        EXPECT_TRUE(std::regex_match(name, shape)) << "not a piece name: " << name;
    }
    return paths;
}

}  // namespace tavrin::testing
