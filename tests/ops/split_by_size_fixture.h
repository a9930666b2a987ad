// What the split-by-size tests share, on every system
// (split_by_size_test.cpp) and on POSIX only (posix_split_by_size_test.cpp):
// an input folder, an output folder and the window's stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "pieces_in_order.h"
#include "split_by_size.h"
#include "temp_dir.h"

namespace tavrin {

class SplitBySizeTest : public ::testing::Test {
  protected:
    SplitBySizeTest() { std::filesystem::create_directory(out_ / ""); }

    // Runs the request with the input in its own folder and the pieces in out_.
    void Run(const std::string& contents, const std::string& sizeText, int unitIndex,
             const std::string& inputName = "in.bin") {
        input_ = in_ / inputName;
        testing::WriteFile(input_, contents);
        RequestSplitBySize({input_, out_.Path(), sizeText, unitIndex}, progress_, notifier_);
    }

    // The pieces' contents in piece-number order; checks their names.
    std::vector<std::string> Pieces(const std::string& inputName = "in.bin") const {
        const std::regex shape("[0-9]+-" +
                               std::regex_replace(inputName, std::regex(R"(\.)"), R"(\.)") +
                               "-0-[A-O]{3}");
        std::vector<std::string> pieces;
        for (const std::string& path : testing::PiecesInOrder(out_.Path())) {
            const std::string name = std::filesystem::path(path).filename().string();
            EXPECT_TRUE(std::regex_match(name, shape)) << name;
            pieces.push_back(testing::ReadFile(path));
        }
        return pieces;
    }

    testing::TempDir in_;
    testing::TempDir out_;
    std::string input_;
    testing::RecordingProgress progress_;
    testing::RecordingNotifier notifier_;
};

}  // namespace tavrin
