// The join on POSIX systems only: symbolic links, the proc file system,
// FIFOs and devices, permission bits and the umask, a file-size limit, and
// entries that other programs change while they are read (Windows lets
// nobody write an input while it is read).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ops/files/file_errors.h"
#include "ops/files/file_streams.h"
#include "ops/join/join_files.h"
#include "tests/ops/join/join_files_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/finishes_within.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::FinishesWithin;
using testing::PatternBytes;
using testing::ReadFile;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::ScopedUmask;

TEST_F(JoinFilesTest, EntryOfTheProcFileSystemGivesWhatItsSizeSays) {
    // Every entry gives the bytes its size said when opened; a file of the
    // proc file system says 0, so it gives nothing.
    const std::string a = Make("a.bin", PatternBytes(70000, 1));
    const std::string b = Make("b.bin", PatternBytes(1000, 2));
    RequestJoin({{b, "/proc/version", a}, output_, JoinOrder::Numbers, ExistingFile::Replace},
                progress_, notifier_);
    EXPECT_EQ(ReadFile(output_), ReadFile(b) + ReadFile(a));
    EXPECT_EQ(notifier_.messages, std::vector<std::string>{"Done."});
}

TEST_F(JoinFilesTest, OutputAmongTheInputsThroughSymbolicLinksIsRefused) {
    const std::string a = Make("a.bin", "abc");
    const std::string earlier = PatternBytes(3000);
    Make("joined.bin", earlier);
    fs::create_symlink(output_, dir_ / "link.bin");
    ExpectEachRefused({{"entry through a symbolic link", {a, dir_ / "link.bin"}, output_},
                       {"output through a symbolic link", {a, output_}, dir_ / "link.bin"}},
                      earlier);
}

TEST_F(JoinFilesTest, OutputNameTooLongGetsNothingWritten) {
    const std::string a = Make("a.bin", "abc");
    const std::string tooLong = dir_ / std::string(256, 'n');
    EXPECT_EQ(JoinFailing<FileCreateError>({a}, tooLong),
              "Cannot create file \"" + tooLong + "\". File name too long");
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"a.bin"});
    EXPECT_TRUE(notifier_.messages.empty());
}

TEST_F(JoinFilesTest, EntryNamingTheOutputBeforeItExistsIsAMissingFile) {
    // The output takes its name only once complete, so an entry naming it
    // (directly or through a link) finds nothing, rather than a file that
    // grows while it is read. The limit ends such a read, should it happen.
    const std::string a = Make("a.bin", "abc");
    fs::create_symlink(output_, dir_ / "link.bin");
    for (const std::string& entry : {output_, dir_ / "link.bin"}) {
        SCOPED_TRACE(entry);
        progress_ = {};
        const FileSizeLimit limit(1 << 20);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(JoinFailing<FileOpenError>({a, entry}, output_),
                  "Cannot open file \"" + entry + "\". No such file or directory");
        EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.bin", "link.bin"}));
        ExpectStoppedAt({0});
    }
}

// Changes one entry on disk once the join has copied the first chunk of it
// (more than the bytes before it, less than those and its own), as another
// program writing to that file would.
class EntryChangingProgress : public RecordingProgress {
  public:
    EntryChangingProgress(std::string entry, std::int64_t bytesBefore,
                          std::function<void(const std::string&)> change)
        : entry_(std::move(entry)),
          from_(bytesBefore),
          to_(bytesBefore + static_cast<std::int64_t>(fs::file_size(entry_))),
          change_(std::move(change)) {}
    void BytesDone(std::int64_t done, std::int64_t) override {
        if (!changed_ && done > from_ && done < to_) {
            changed_ = true;
            change_(entry_);
        }
    }
    bool changed() const { return changed_; }

  private:
    std::string entry_;
    std::int64_t from_;
    std::int64_t to_;
    std::function<void(const std::string&)> change_;
    bool changed_ = false;
};

// Larger than one chunk, so that the copy is heard from before its end.
const std::size_t kTwoChunks = static_cast<std::size_t>(ByteCounter::kMaxChunk) + 5000;

TEST_F(JoinFilesTest, EntryGivesOnlyWhatItHeldWhenOpened) {
    // Another name for the output (a second mount of its folder) grows with
    // every byte written; only a size fixed at opening ends such a join.
    const std::string a = Make("a.bin", "abc");
    const std::string grows = Make("grows.bin", PatternBytes(kTwoChunks, 3));
    const std::string before = ReadFile(grows);
    EntryChangingProgress progress(grows, 3, [](const std::string& entry) {
        std::ofstream(entry, std::ios::binary | std::ios::app) << PatternBytes(100000, 4);
    });
    RequestJoin({{a, grows, a}, output_, JoinOrder::Numbers, ExistingFile::Replace}, progress,
                notifier_);
    EXPECT_TRUE(progress.changed());
    EXPECT_EQ(notifier_.messages, std::vector<std::string>{"Done."});
    EXPECT_TRUE(ReadFile(output_) == "abc" + before + "abc");
    EXPECT_EQ(fs::file_size(grows), kTwoChunks + 100000);
}

TEST_F(JoinFilesTest, JoinThatCannotFinishLeavesAnExistingOutputAsItWasOnPosix) {
    const std::string a = Make("a.bin", PatternBytes(4000, 1));
    const std::string b = Make("b.bin", PatternBytes(4000, 2));
    const std::string fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string shrinks = Make("shrinks.bin", PatternBytes(kTwoChunks, 3));
    EntryChangingProgress shrinking(shrinks, 4000,
                                    [](const std::string& entry) { fs::resize_file(entry, 1000); });
    ExpectEachLeavesTheOutputAsItWas({
        {"an entry a FIFO",
         [&] {
             RequestJoin({{a, fifo}, output_, JoinOrder::Numbers, ExistingFile::Replace}, progress_,
                         notifier_);
         },
         "Cannot open file \"" + fifo + "\". Not a regular file"},
        {"an entry that shrinks while it is read",
         [&] {
             RequestJoin({{a, shrinks, a}, output_, JoinOrder::Numbers, ExistingFile::Replace},
                         shrinking, notifier_);
         },
         "Stream read error. Cannot read from file \"" + shrinks +
             "\". The file got shorter while it was read"},
        {"the disk full (a file-size limit)",
         [&] {
             const FileSizeLimit limit(6000);
             ASSERT_TRUE(limit.ok());
             RequestJoin({{a, b, a}, output_, JoinOrder::Numbers, ExistingFile::Replace}, progress_,
                         notifier_);
         },
         "Stream write error. Cannot write to file \"" + output_ + "\". File too large"},
    });
    EXPECT_TRUE(shrinking.changed());
}

// Joins on a thread of its own, so that a join that would block fails the
// test instead of hanging it. Returns the file error's text, or what else
// happened.
std::optional<std::string> JoinErrorWithin(std::vector<std::string> files, std::string output) {
    return FinishesWithin(std::chrono::seconds(10), [files, output] {
        RecordingProgress progress;
        RecordingNotifier notifier;
        try {
            RequestJoin({files, output, JoinOrder::Numbers, ExistingFile::Replace}, progress,
                        notifier);
        } catch (const OperationError& e) {
            return std::string(e.what());
        }
        return "no error; notices: " + ::testing::PrintToString(notifier.messages);
    });
}

TEST_F(JoinFilesTest, EntriesThatAreNotRegularFilesStopTheJoinAtOnce) {
    // A FIFO would block the open until a writer comes, /dev/zero would fill
    // the disk; neither is read, and nothing waits. Should one be read after
    // all, the limit ends that soon.
    const std::string a = Make("a.bin", "abc");
    const std::string fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const FileSizeLimit limit(1 << 20);
    ASSERT_TRUE(limit.ok());
    for (const std::string& entry : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
        SCOPED_TRACE(entry);
        const auto text = JoinErrorWithin({a, entry, a}, output_);
        ASSERT_TRUE(text.has_value()) << "the join did not end";
        EXPECT_EQ(*text, "Cannot open file \"" + entry + "\". Not a regular file");
        EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.bin", "fifo"}));
    }
}

TEST_F(JoinFilesTest, OutputThatIsNotARegularFileIsRefusedBeforeAnythingIsCreated) {
    // A FIFO output would block the open, then take the bytes away (or end
    // the program when its reader quits); a device would swallow them.
    const std::string a = Make("a.bin", "abc");
    const std::string fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& output : {fifo, std::string("/dev/null")}) {
        SCOPED_TRACE(output);
        const auto text = JoinErrorWithin({a}, output);
        ASSERT_TRUE(text.has_value()) << "the join did not end";
        EXPECT_EQ(*text, "Cannot create file \"" + output + "\". Not a regular file");
        EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.bin", "fifo"}));
        EXPECT_TRUE(fs::is_fifo(fifo));
    }
}

TEST_F(JoinFilesTest, NewOutputTakesTheFirstEntrysPermissionsAReplacedOneKeepsItsOwn) {
    const ScopedUmask umask(022);
    const std::string secret = Make("secret.bin", "key");
    const std::string open = Make("open.bin", "text");
    fs::permissions(secret, fs::perms(0600));
    fs::permissions(open, fs::perms(0666));
    const auto modeOf = [](const std::string& path) {
        return static_cast<unsigned>(fs::status(path).permissions());
    };
    struct Case {
        const char* label;
        std::vector<std::string> files;
        unsigned mode;
    };
    const Case cases[] = {
        {"private first entry", {secret, open}, 0600},
        {"the user's umask applies", {open, secret}, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(output_);
        RequestJoin({c.files, output_, JoinOrder::Numbers, ExistingFile::Replace}, progress_,
                    notifier_);
        EXPECT_EQ(modeOf(output_), c.mode);
    }

    // Replaced by a new file with exactly the old one's bits, the umask
    // notwithstanding; reached through a link, the link stays a link.
    fs::create_symlink(output_, dir_ / "link.bin");
    for (const unsigned mode : {0640u, 0666u}) {
        SCOPED_TRACE(mode);
        fs::permissions(output_, fs::perms(mode));
        RequestJoin({{secret}, dir_ / "link.bin", JoinOrder::Numbers, ExistingFile::Replace},
                    progress_, notifier_);
        EXPECT_EQ(ReadFile(output_), "key");
        EXPECT_EQ(modeOf(output_), mode);
        EXPECT_TRUE(fs::is_symlink(dir_ / "link.bin"));
    }
}

TEST_F(JoinFilesTest, FailedWriteLeavesNoOutput) {
    const std::string a = Make("a.bin", PatternBytes(4000, 1));
    const std::string b = Make("b.bin", PatternBytes(4000, 2));
    std::string text;
    {
        const FileSizeLimit limit(6000);
        ASSERT_TRUE(limit.ok());
        text = JoinFailing<StreamWriteError>({a, b, a}, output_);
    }
    EXPECT_EQ(text, "Stream write error. Cannot write to file \"" + output_ + "\". File too large");
    EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.bin", "b.bin"}));
    ExpectStoppedAt({0});
}

}  // namespace
}  // namespace tavrin
