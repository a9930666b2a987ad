// What the split-by-size tests share, on every system
// (split_by_size_test.cpp) and on POSIX only (posix_split_by_size_test.cpp):
// an input folder, an output folder and the window's stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ops/split/split_by_size.h"
#include "tests/support/pieces_in_order.h"
#include "tests/support/temp_dir.h"

namespace tavrin {

class SplitBySizeTest : public ::testing::Test {
  protected:
    SplitBySizeTest() { std::filesystem::create_directory(out_ / ""); }

    // Runs the request with the input in its own folder and the pieces in out_.
    void Run(const std::string& contents, const std::string& sizeText, SizeUnit unit,
             const std::string& inputName = "in.bin") {
        input_ = in_ / inputName;
        testing::WriteFile(input_, contents);
        RequestSplitBySize({input_, out_.Path(), sizeText, unit}, progress_, notifier_);
    }

    // The pieces' contents in piece-number order; checks their names.
    std::vector<std::string> Pieces(const std::string& inputName = "in.bin") const {
        std::vector<std::string> pieces;
        for (const std::string& path : testing::PiecesOfSplit(out_.Path(), inputName)) {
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
