// What the join's tests share, on every system (join_files_test.cpp) and on
// POSIX only (posix_join_files_test.cpp): a folder, the output's path in it
// and the window's stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ops/files/file_errors.h"
#include "ops/join/join_files.h"
#include "tests/support/temp_dir.h"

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

// Asks for a stop once the first chunk is done, as closing the window or
// Ctrl+C would.
class StoppingProgress : public testing::RecordingProgress {
  public:
    void BytesDone(std::int64_t done, std::int64_t) override { done_ = done; }
    bool StopRequested() override { return done_ > 0; }

  private:
    std::int64_t done_ = 0;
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
            RequestJoin({files, output, JoinOrder::Numbers, ExistingFile::Replace}, progress_,
                        notifier_);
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
            RequestJoin({c.files, c.output, JoinOrder::Numbers, ExistingFile::Replace}, progress,
                        notifier);
            EXPECT_EQ(notifier.messages,
                      std::vector<std::string>{"Output file cannot be one of the files to join."});
            EXPECT_EQ(progress.showCalls, 0);
            EXPECT_TRUE(progress.positions.empty());
            EXPECT_EQ(testing::ReadFile(output_), earlier);
        }
    }

    // How a join that cannot finish ends: the error's text, or "stopped".
    static std::string OutcomeOf(const std::function<void()>& join) {
        try {
            join();
        } catch (const OperationStopped&) {
            return "stopped";
        } catch (const OperationError& e) {
            return e.what();
        }
        return "no error";
    }

    // A join onto an existing output that cannot finish, and how it ends.
    struct FailingJoin {
        const char* label;
        std::function<void()> join;
        std::string outcome;
    };
    // Each ends as expected, leaving the output byte for byte as it was and
    // nothing beside it: no temporary file, no partial output.
    void ExpectEachLeavesTheOutputAsItWas(const std::vector<FailingJoin>& cases) const {
        const std::string earlier = testing::PatternBytes(5000, 9);
        for (const FailingJoin& c : cases) {
            SCOPED_TRACE(c.label);
            testing::WriteFile(output_, earlier);
            const std::vector<std::string> entries = dir_.Entries();
            EXPECT_EQ(OutcomeOf(c.join), c.outcome);
            EXPECT_TRUE(testing::ReadFile(output_) == earlier);
            EXPECT_EQ(dir_.Entries(), entries);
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
