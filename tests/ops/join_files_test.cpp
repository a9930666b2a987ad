#include "join_files.h"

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

#include "file_errors.h"
#include "file_size_limit.h"
#include "file_streams.h"
#include "finishes_within.h"
#include "pieces_in_order.h"
#include "scoped_umask.h"
#include "split_by_size.h"
#include "temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::FinishesWithin;
using testing::PatternBytes;
using testing::PiecesInOrder;
using testing::ReadFile;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::ScopedUmask;
using testing::TempDir;
using testing::WriteFile;

// Works inside a folder for relative spellings; returns to where it was.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::string& path) : saved_(fs::current_path()) {
        fs::current_path(path);
    }
    ~WorkingDirectory() { fs::current_path(saved_); }

  private:
    fs::path saved_;
};

class JoinFilesTest : public ::testing::Test {
  protected:
    // Writes a file into the test's folder and returns its path.
    std::string Make(const std::string& name, const std::string& contents) {
        WriteFile(dir_ / name, contents);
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

    // What an interrupted join shows: no "Done.", the bar still visible.
    void ExpectStoppedAt(std::vector<int> positions) const {
        EXPECT_TRUE(notifier_.messages.empty());
        EXPECT_TRUE(progress_.visible);
        EXPECT_EQ(progress_.positions, positions);
    }

    TempDir dir_;
    std::string output_ = dir_ / "joined.bin";
    RecordingProgress progress_;
    RecordingNotifier notifier_;
};

TEST_F(JoinFilesTest, PiecesOfASplitBySizeJoinBackInNumberOrder) {
    struct Case {
        std::size_t fileSize;
        std::string sizeText;
        int unitIndex;
        std::size_t pieceCount;
    };
    const Case cases[] = {
        {10000, "3000", 0, 4},
        {36, "12", 0, 4},  // a whole multiple: the last piece is empty
        {1000003, "60", 1, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileSize) + " by " + c.sizeText);
        TempDir in, pieces, out;
        const std::string contents = PatternBytes(c.fileSize, 7);
        WriteFile(in / "in.bin", contents);
        RecordingProgress progress;
        RecordingNotifier notifier;
        RequestSplitBySize({in / "in.bin", pieces.Path(), c.sizeText, c.unitIndex}, progress,
                           notifier);
        const std::vector<std::string> files = PiecesInOrder(pieces.Path());
        ASSERT_EQ(files.size(), c.pieceCount);

        RequestJoin({files, out / "whole.bin"}, progress, notifier);
        EXPECT_EQ(notifier.messages, (std::vector<std::string>{"Done", "Done."}));
        EXPECT_EQ(ReadFile(out / "whole.bin"), contents);
    }
}

TEST_F(JoinFilesTest, OutputIsTheEntriesOneAfterAnother) {
    const std::string a = Make("a.bin", PatternBytes(70000, 1));
    const std::string b = Make("b.bin", PatternBytes(1000, 2));
    const std::string empty = Make("empty.bin", "");
    struct Case {
        const char* label;
        std::vector<std::string> files;
        std::string joined;
    };
    const Case cases[] = {
        {"two files", {a, b}, ReadFile(a) + ReadFile(b)},
        {"the same file twice", {b, a, b}, ReadFile(b) + ReadFile(a) + ReadFile(b)},
        {"an empty file in the middle", {a, empty, b}, ReadFile(a) + ReadFile(b)},
        {"one file", {a}, ReadFile(a)},
        {"only empty files", {empty, empty}, ""},
        // Every entry gives the bytes its size said when opened; a file of
        // the proc file system says 0, so it gives nothing.
        {"a file of the proc file system", {b, "/proc/version", a}, ReadFile(b) + ReadFile(a)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingProgress progress;
        RecordingNotifier notifier;
        RequestJoin({c.files, output_}, progress, notifier);
        EXPECT_EQ(ReadFile(output_), c.joined);
        EXPECT_EQ(notifier.messages, std::vector<std::string>{"Done."});
    }
}

TEST_F(JoinFilesTest, ReplacesAnExistingOutput) {
    const std::string a = Make("a.bin", "short");
    Make("joined.bin", PatternBytes(5000));
    RequestJoin({{a, a}, output_}, progress_, notifier_);
    EXPECT_EQ(ReadFile(output_), "shortshort");
}

TEST_F(JoinFilesTest, ProgressFollowsTheEntryNumberAndIsHiddenAfterwards) {
    struct Case {
        std::size_t count;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {1, {0, 100}},
        {2, {0, 100}},
        {3, {0, 50, 100}},
        {7, {0, 17, 33, 50, 67, 83, 100}},
        {9, {0, 12, 25, 38, 50, 62, 75, 88, 100}},  // halves go to the even neighbour
    };
    const std::string a = Make("a.bin", "abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        RecordingProgress progress;
        RecordingNotifier notifier;
        RequestJoin({std::vector<std::string>(c.count, a), output_}, progress, notifier);
        EXPECT_EQ(progress.positions, c.positions);
        EXPECT_EQ(progress.showCalls, 1);
        EXPECT_FALSE(progress.visible);
        EXPECT_EQ(progress.position, 0);
    }
}

TEST_F(JoinFilesTest, ChecksEndTheRequestWithTheirNoticeAndCreateNothing) {
    const std::string a = Make("a.bin", "abc");
    struct Case {
        const char* label;
        std::vector<std::string> files;
        std::string output;
        std::string notice;
    };
    const Case cases[] = {
        {"empty list", {}, output_, "Select some files to join"},
        {"empty list, bad output too", {}, "", "Select some files to join"},
        {"bare file name", {a}, "tavrin-join-bare.bin", "Can not determine output file/dir."},
        {"empty output", {a}, "", "Can not determine output file/dir."},
        {"missing folder", {a}, dir_ / "none/joined.bin", "Can not determine output file/dir."},
        {"folder is a file", {a}, a + "/joined.bin", "Can not determine output file/dir."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingProgress progress;
        RecordingNotifier notifier;
        RequestJoin({c.files, c.output}, progress, notifier);
        EXPECT_EQ(notifier.messages, std::vector<std::string>{c.notice});
        EXPECT_EQ(progress.showCalls, 0);
        EXPECT_TRUE(progress.positions.empty());
        EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"a.bin"});
    }
    EXPECT_FALSE(fs::exists("tavrin-join-bare.bin"));
}

TEST_F(JoinFilesTest, OutputAmongTheInputsIsRefusedUnderAnySpelling) {
    const std::string a = Make("a.bin", "abc");
    const std::string earlier = PatternBytes(3000);
    Make("joined.bin", earlier);
    fs::create_directory(dir_ / "sub");
    fs::create_symlink(output_, dir_ / "link.bin");
    fs::create_hard_link(output_, dir_ / "hard.bin");
    const WorkingDirectory inside(dir_.Path());
    struct Case {
        const char* label;
        std::vector<std::string> files;
        std::string output;
    };
    const Case cases[] = {
        {"same path", {a, output_}, output_},
        {"same path, first", {output_, a}, output_},
        {"entry relative", {a, "joined.bin"}, output_},
        {"output relative", {a, output_}, "./joined.bin"},
        {"entry with dot steps", {a, dir_ / "sub/../././joined.bin"}, output_},
        {"entry through a symbolic link", {a, dir_ / "link.bin"}, output_},
        {"output through a symbolic link", {a, output_}, dir_ / "link.bin"},
        {"entry a hard link", {a, dir_ / "hard.bin"}, output_},
        {"output a hard link", {a, output_}, dir_ / "hard.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingProgress progress;
        RecordingNotifier notifier;
        RequestJoin({c.files, c.output}, progress, notifier);
        EXPECT_EQ(notifier.messages,
                  std::vector<std::string>{"Output file cannot be one of the files to join."});
        EXPECT_EQ(progress.showCalls, 0);
        EXPECT_TRUE(progress.positions.empty());
        EXPECT_EQ(ReadFile(output_), earlier);
        EXPECT_EQ(ReadFile(a), "abc");
    }
}

TEST_F(JoinFilesTest, EntryThatBecomesTheOutputStopsTheJoin) {
    // Named before the output existed, so only opening it shows it is the
    // output; reading it would never end. The limit turns that into a
    // failure instead of a full disk.
    const std::string a = Make("a.bin", "abc");
    fs::create_symlink(output_, dir_ / "link.bin");
    for (const std::string& entry : {output_, dir_ / "link.bin"}) {
        SCOPED_TRACE(entry);
        fs::remove(output_);
        progress_ = {};
        const FileSizeLimit limit(1 << 20);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(JoinFailing<FileOpenError>({a, entry}, output_),
                  "Cannot open file \"" + entry + "\". Device or resource busy");
        EXPECT_EQ(ReadFile(output_), "abc");
        ExpectStoppedAt({0});
    }
}

TEST_F(JoinFilesTest, EntryThatCannotBeOpenedStopsTheJoinKeepingWhatWasWritten) {
    const std::string a = Make("a.bin", "abc");
    const std::string b = Make("b.bin", "defg");
    fs::create_directory(dir_ / "folder");
    struct Case {
        const char* label;
        std::vector<std::string> files;
        std::string text;
        std::string left;
        std::vector<int> positions;
    };
    const std::string missing = dir_ / "none.bin";
    const Case cases[] = {
        {"first entry missing",
         {missing, a},
         "\"" + missing + "\". No such file or directory",
         "",
         {0}},
        {"later entry missing",
         {a, b, missing, a},
         "\"" + missing + "\". No such file or directory",
         "abcdefg",
         {0, 33}},
        {"entry is a folder",
         {a, dir_ / "folder"},
         "\"" + dir_ / "folder" + "\". Is a directory",
         "abc",
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        progress_ = {};
        EXPECT_EQ(JoinFailing<FileOpenError>(c.files, output_), "Cannot open file " + c.text);
        EXPECT_EQ(ReadFile(output_), c.left);
        ExpectStoppedAt(c.positions);
    }
}

TEST_F(JoinFilesTest, OutputThatCannotBeCreatedGetsNothingWritten) {
    const std::string a = Make("a.bin", "abc");
    fs::create_directory(dir_ / "folder");
    const std::string tooLong = dir_ / std::string(256, 'n');
    struct Case {
        const char* label;
        std::string output;
        std::string reason;
    };
    const Case cases[] = {
        {"name too long", tooLong, "File name too long"},
        {"output is a folder", dir_ / "folder", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(JoinFailing<FileCreateError>({a}, c.output),
                  "Cannot create file \"" + c.output + "\". " + c.reason);
        EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.bin", "folder"}));
        EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
        EXPECT_TRUE(notifier_.messages.empty());
        EXPECT_EQ(progress_.showCalls, 0);
        EXPECT_TRUE(progress_.positions.empty());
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
    RequestJoin({{a, grows, a}, output_}, progress, notifier_);
    EXPECT_TRUE(progress.changed());
    EXPECT_EQ(notifier_.messages, std::vector<std::string>{"Done."});
    EXPECT_TRUE(ReadFile(output_) == "abc" + before + "abc");
    EXPECT_EQ(fs::file_size(grows), kTwoChunks + 100000);
}

TEST_F(JoinFilesTest, EntryThatShrinksWhileReadIsAReadErrorKeepingWhatWasWritten) {
    const std::string a = Make("a.bin", "abc");
    const std::string shrinks = Make("shrinks.bin", PatternBytes(kTwoChunks, 3));
    const std::string before = ReadFile(shrinks);
    EntryChangingProgress progress(shrinks, 3,
                                   [](const std::string& entry) { fs::resize_file(entry, 1000); });
    try {
        RequestJoin({{a, shrinks, a}, output_}, progress, notifier_);
        ADD_FAILURE() << "no error";
    } catch (const StreamReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    EXPECT_TRUE(progress.changed());
    const std::string joined = ReadFile(output_);
    EXPECT_GT(joined.size(), 3u);
    EXPECT_LT(joined.size(), 3 + kTwoChunks);
    EXPECT_TRUE(joined == "abc" + before.substr(0, joined.size() - 3));
    EXPECT_TRUE(notifier_.messages.empty());
    EXPECT_TRUE(progress.visible);
}

// Joins on a thread of its own, so that a join that would block fails the
// test instead of hanging it. Returns the file error's text, or what else
// happened.
std::optional<std::string> JoinErrorWithin(std::vector<std::string> files, std::string output) {
    return FinishesWithin(std::chrono::seconds(10), [files, output] {
        RecordingProgress progress;
        RecordingNotifier notifier;
        try {
            RequestJoin({files, output}, progress, notifier);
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
        EXPECT_EQ(ReadFile(output_), "abc");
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

TEST_F(JoinFilesTest, NewOutputTakesTheFirstEntrysPermissionsAnExistingOneKeepsItsOwn) {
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
        RequestJoin({c.files, output_}, progress_, notifier_);
        EXPECT_EQ(modeOf(output_), c.mode);
    }

    // Truncated in place: the same file, its own permissions.
    fs::permissions(output_, fs::perms(0640));
    const auto inode = IdentityOf(output_);
    RequestJoin({{secret}, output_}, progress_, notifier_);
    EXPECT_EQ(ReadFile(output_), "key");
    EXPECT_EQ(modeOf(output_), 0640u);
    EXPECT_EQ(IdentityOf(output_), inode);
}

TEST_F(JoinFilesTest, FailedWriteKeepsWhatWasWritten) {
    const std::string a = Make("a.bin", PatternBytes(4000, 1));
    const std::string b = Make("b.bin", PatternBytes(4000, 2));
    std::string text;
    {
        const FileSizeLimit limit(6000);
        ASSERT_TRUE(limit.ok());
        text = JoinFailing<StreamWriteError>({a, b, a}, output_);
    }
    EXPECT_EQ(text, "Stream write error");
    EXPECT_EQ(ReadFile(output_), ReadFile(a) + ReadFile(b).substr(0, 2000));
    ExpectStoppedAt({0});
}

}  // namespace
}  // namespace tavrin
