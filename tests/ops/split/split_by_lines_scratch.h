// What the split-by-lines tests share, on every system
// (split_by_lines_test.cpp) and on POSIX only
// (posix_split_by_lines_test.cpp): an input and a pieces folder, the
// window's stand-ins, and ways to write and expect lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ops/split/split_by_lines.h"
#include "tests/support/open_files.h"
#include "tests/support/pieces_in_order.h"
#include "tests/support/temp_dir.h"

namespace tavrin {

inline constexpr std::size_t kBlock = kTextBlockSize;

// Varied bytes without any line break in them.
inline std::string TextBytes(std::size_t size, unsigned seed = 1) {
    std::string text = testing::PatternBytes(size, seed);
    std::replace(text.begin(), text.end(), '\r', 'r');
    std::replace(text.begin(), text.end(), '\n', 'n');
    return text;
}

// The lines as a piece holds them: each followed by CR LF.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// An input in one folder, the pieces in another, and the window's stand-ins.
struct Scratch {
    Scratch() { input = in / "in.txt"; }

    void Run(const std::string& contents, std::int32_t linesPerFile,
             const std::string& inputName = "in.txt", bool repeatFirstLine = false) {
        input = in / inputName;
        testing::WriteFile(input, contents);
        RequestSplitByLines(
            {input, out.Path(), linesPerFile, repeatFirstLine, writeManifest, lineEndings},
            progress, notifier);
    }

    // The pieces' contents in piece-number order; checks that every piece
    // is named after this input.
    std::vector<std::string> Pieces() const {
        const std::string name = std::filesystem::path(input).filename().string();
        const std::string extension =
            name.find('.') == std::string::npos ? std::string() : name.substr(name.rfind('.'));
        std::vector<std::string> pieces;
        for (const std::string& path : testing::PiecesOfSplit(out.Path(), name, extension)) {
            pieces.push_back(testing::ReadFile(path));
        }
        return pieces;
    }

    testing::TempDir in;
    testing::TempDir out;
    std::string input;
    bool writeManifest = true;
    LineEndings lineEndings = LineEndings::CrLf;
    testing::RecordingProgress progress;
    testing::RecordingNotifier notifier;
};

inline void ExpectFinished(const Scratch& s) {
    EXPECT_EQ(s.notifier.messages, std::vector<std::string>{"Done."});
    EXPECT_EQ(s.progress.showCalls, 1);
    EXPECT_FALSE(s.progress.visible);
    EXPECT_EQ(s.progress.position, 0);
}

// After an error: no notice, the bar still showing, no file left open
// (neither the input nor a piece), compared with what files noted.
inline void ExpectStoppedByError(const Scratch& s, const testing::OpenFileCheck& files) {
    EXPECT_TRUE(s.notifier.messages.empty());
    EXPECT_EQ(s.progress.showCalls, 1);
    EXPECT_TRUE(s.progress.visible);
    std::vector<std::string> used = testing::PiecesInOrder(s.out.Path());
    used.push_back(s.input);
    EXPECT_TRUE(files.AllClosed(used));
}

}  // namespace tavrin
