// What the join's tests share, on every system (join_files_test.cpp) and on
// POSIX only (posix_join_files_test.cpp): a folder, the output's path in it
// and the window's stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "join_files.h"
#include "temp_dir.h"

namespace tavrin {

// Works inside a folder for relative spellings; returns to where it was.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::string& path) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(testing::FsPath(path));
    }
    ~WorkingDirectory() { std::filesystem::current_path(saved_); }

  private:
    std::filesystem::path saved_;
};

class JoinFilesTest : public ::testing::Test {
  protected:
    // Writes a file into the test's folder and returns its path.
    std::string Make(const std::string& name, const std::string& contents) {
        testing::WriteFile(dir_ / name, contents);
        return dir_ / name;
    }

    // Joins, expecting a file error, and returns its text.
    template <typename Error>
    std::string JoinFailing(const std::vector<std::string>& files, const std::string& output) {
        try {
            RequestJoin({files, output}, progress_, notifier_);
        } catch (const Error& e) {
            return e.what();
        }
        ADD_FAILURE() << "no error";
        return "";
    }

    // A join whose output is one of its entries, however spelled.
    struct OutputAmongInputs {
        const char* label;
        std::vector<std::string> files;
        std::string output;
    };
    // Each such join is refused with its notice before anything is shown or
    // written: the output keeps its earlier contents.
    void ExpectEachRefused(const std::vector<OutputAmongInputs>& cases,
                           const std::string& earlier) const {
        for (const OutputAmongInputs& c : cases) {
            SCOPED_TRACE(c.label);
            testing::RecordingProgress progress;
            testing::RecordingNotifier notifier;
            RequestJoin({c.files, c.output}, progress, notifier);
            EXPECT_EQ(notifier.messages,
                      std::vector<std::string>{"Output file cannot be one of the files to join."});
            EXPECT_EQ(progress.showCalls, 0);
            EXPECT_TRUE(progress.positions.empty());
            EXPECT_EQ(testing::ReadFile(output_), earlier);
        }
    }

    // What an interrupted join shows: no "Done.", the bar still visible.
    void ExpectStoppedAt(std::vector<int> positions) const {
        EXPECT_TRUE(notifier_.messages.empty());
        EXPECT_TRUE(progress_.visible);
        EXPECT_EQ(progress_.positions, positions);
    }

    testing::TempDir dir_;
    std::string output_ = dir_ / "joined.bin";
    testing::RecordingProgress progress_;
    testing::RecordingNotifier notifier_;
};

}  // namespace tavrin
