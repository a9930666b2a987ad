// What only Windows does: its wildcard and letter-case rules, drive paths,
// UTF-16 names, share modes that keep others from writing what we read
// and from opening what we write, and the system's own error texts.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>

#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/path_rules.h"
#include "ops/files/wide_text_windows.h"
#include "ops/join/join_files.h"
#include "ops/pieces/piece_stem.h"
#include "ops/split/split_by_lines.h"
#include "ops/split/split_by_size.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using testing::FsPath;
using testing::PatternBytes;
using testing::ReadFile;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

// A handle another program could hold on a file; closed when it goes.
class OtherHandle {
  public:
    // Opens an existing file through CreateFileW with the given access and share flags, turning
    // the UTF-8 path into UTF-16 first; when the open fails, the handle holds INVALID_HANDLE_VALUE
    // and IsOpen reports false instead of anything being thrown.
    OtherHandle(const std::string& path, DWORD access, DWORD share)
        : handle_(::CreateFileW(WideFromUtf8(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    // Only a handle that really opened is passed to CloseHandle.
    ~OtherHandle() {
        if (IsOpen()) ::CloseHandle(handle_);
    }
    // Copying is deleted so that two objects never close the same handle.
    OtherHandle(const OtherHandle&) = delete;
    OtherHandle& operator=(const OtherHandle&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
};

// This handle shares read, write and delete, so if an open fails, the sharing limits set by the
// operation under test caused it, not this handle's own demands.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What another program gets when it opens the path while an operation runs.
struct OpenAttempts {
    bool read = false;
    bool write = false;
};

// Opens a reader and then a writer. Both share everything, so they do not block each other, and
// each result shows only what the operation allows.
OpenAttempts TryOpening(const std::string& path) {
    const OtherHandle reader(path, GENERIC_READ, kShareAll);
    const OtherHandle writer(path, GENERIC_WRITE, kShareAll);
    return {reader.IsOpen(), writer.IsOpen()};
}

// Tries to open a file as another program would, at the first report of
// bytes done, while the operation holds its files open.
class OpeningProgress : public RecordingProgress {
  public:
    // The path comes from a function that is called at the moment of the attempt, because some
    // targets, such as the join's temporary file, exist only after the operation has started.
    explicit OpeningProgress(std::function<std::string()> path) : path_(std::move(path)) {}
    void BytesDone(std::int64_t, std::int64_t) override {
        // Only the first report triggers an attempt, so the recorded result shows what the
        // operation allowed while it held its files open early on.
        if (!attempts) attempts = TryOpening(path_());
    }
    // Stays empty if the operation never reports bytes done; the tests check it with ASSERT_TRUE
    // before reading it.
    std::optional<OpenAttempts> attempts;

  private:
    std::function<std::string()> path_;
};

TEST(WindowsFiles, SearchesFollowTheSystemsWildcardsAndIgnoreLetterCase) {
    TempDir dir;
    WriteFile(dir / "Data.Bin", "12345");
    fs::create_directory(FsPath(dir / "Folder"));
    struct Case {
        std::string pattern;
        bool exists;
        std::int64_t size;
    };
    // Each case is checked by both FileExists and FileSizeOf, so the size must be 0 exactly where
    // no file matches.
    const Case cases[] = {
        {dir / "data.bin", true, 5},          // the name in other letter case
        {dir / "DATA.BIN", true, 5},          // all capitals
        {dir / "dAt?.bIn", true, 5},          // a pattern, in mixed case
        {dir / "*.BIN", true, 5},             // a star
        {dir.Path() + "/data.bin", true, 5},  // "/" works as the system's delimiter too
        {dir / "FOLDER", false, 0},           // a folder is not a file
        {dir / "fold*", false, 0},            // the first match is the folder
        {dir / "data.bin.x", false, 0},       // nothing of that name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FileExists(c.pattern), c.exists);
        EXPECT_EQ(FileSizeOf(c.pattern), c.size);
    }
    // DirectoryExists accepts the folder that FileExists rejects, in other letter case and with a
    // trailing backslash.
    EXPECT_TRUE(DirectoryExists(dir / "FOLDER"));
    EXPECT_TRUE(DirectoryExists(dir / "folder\\"));
}

TEST(WindowsFiles, StemsAvoidNamesThatDifferOnlyInLetterCaseBeyondAscii) {
    // The file system takes "ä" and "Ä" as the same letter, so a stem held in
    // another case would give pieces that clash with that entry.
    TempDir dir;
    const std::string base = "\xc3\xa4rger.txt";  // "ärger.txt"
    // Writes 15 × 15 × 15 = 3375 entries with the stem in capitals, counter 0 and every suffix
    // from "aaa" to "ooo".
    for (char a = 'A'; a <= 'O'; ++a) {
        for (char b = 'A'; b <= 'O'; ++b) {
            for (char c = 'A'; c <= 'O'; ++c) {
                // "1-ÄRGER.TXT-0-" + three small letters
                WriteFile(dir / ("1-\xc3\x84RGER.TXT-0-" +
                                 std::string{char(a + 32), char(b + 32), char(c + 32)}),
                          "");
            }
        }
    }
    // Every stem at counter 0 clashes once letter case is ignored, both in the accented name and
    // in the suffix, so the only acceptable result uses counter 1 with capital letters A to O.
    const std::string stem = UniquePieceStem(base, dir.Path());
    EXPECT_TRUE(std::regex_match(stem, std::regex("\xc3\xa4rger\\.txt-1-[A-O]{3}"))) << stem;
}

TEST(WindowsFiles, NamesOutsideTheCodePageSplitAndJoinBack) {
    // Greek, Japanese and an emoji: no 8-bit code page holds them all.
    const std::string name =
        "\xce\xb1\xce\xb2\xce\xb3 \xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf \xf0\x9f\x93\x81.txt";
    TempDir in;
    TempDir bySize;
    TempDir byLines;
    const std::string contents = "one\r\ntwo\r\nthree\r\n";
    WriteFile(in / name, contents);
    RecordingProgress progress;
    RecordingNotifier notifier;
    // The 17 bytes split into 4-byte pieces give five pieces (4, 4, 4, 4, 1), and split one line
    // per piece they give three.
    ASSERT_TRUE(
        RequestSplitBySize({in / name, bySize.Path(), "4", SizeUnit::Bytes}, progress, notifier));
    ASSERT_TRUE(RequestSplitByLines({in / name, byLines.Path(), 1}, progress, notifier));

    std::vector<std::string> pieces;
    for (const std::string& entry : bySize.Entries()) {
        if (!entry.ends_with(".sha256")) pieces.push_back(bySize / entry);  // not the manifest
    }
    ASSERT_EQ(pieces.size(), 5u);
    std::sort(pieces.begin(), pieces.end());  // "1-" to "5-"
    // The joined file's name also holds characters above ASCII, so the output path is tested as
    // well.
    const std::string joined = in / ("\xe2\x86\x92 " + name);
    ASSERT_TRUE(RequestJoin({pieces, joined, JoinOrder::Numbers, ExistingFile::Replace}, progress,
                            notifier));
    EXPECT_EQ(ReadFile(joined), contents);

    const std::vector<std::string> lines = byLines.Entries();
    ASSERT_EQ(lines.size(), 4u);  // three pieces and the manifest
    // Sorting puts the first piece first; its name keeps the input's full name, counter 0, three
    // letters and then the input's extension.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("1-" + name + "-0-[A-O]{3}\\.txt")))
        << lines[0];
    // The first line piece holds the first line with its CR LF ending intact.
    EXPECT_EQ(ReadFile(byLines / lines[0]), "one\r\n");
}

TEST(WindowsFiles, DriveFolderWithoutTrailingDelimiterHoldsThePieces) {
    TempDir parent;
    const std::string out = parent / "out";  // such as C:\...\out, no "\" at the end
    // Checks that the path really is in drive form with no trailing backslash, so the test covers
    // the case its name describes.
    ASSERT_TRUE(std::regex_match(out, std::regex(R"([A-Za-z]:\\.*[^\\])"))) << out;
    fs::create_directory(FsPath(out));
    WriteFile(parent / "in.txt", "1\n2\n3\n");
    RecordingProgress progress;
    RecordingNotifier notifier;
    ASSERT_TRUE(
        RequestSplitBySize({parent / "in.txt", out, "3", SizeUnit::Bytes}, progress, notifier));
    ASSERT_TRUE(RequestSplitByLines({parent / "in.txt", out, 2}, progress, notifier));
    // The parent holds only the input and the folder, so no piece landed beside "out" under a name
    // built from it.
    EXPECT_EQ(parent.Entries(), (std::vector<std::string>{"in.txt", "out"}));
    // Five pieces and two manifests.
    EXPECT_EQ(std::distance(fs::directory_iterator(FsPath(out)), fs::directory_iterator()), 7);
}

TEST(WindowsFiles, PathsTypedWithSlashesWorkAsTheSystemTakesThem) {
    TempDir dir;
    WriteFile(dir / "in.txt", "1\n2\n3\n");
    fs::create_directory(FsPath(dir / "out"));
    std::string slashes = dir.Path();
    std::replace(slashes.begin(), slashes.end(), '\\', '/');  // C:/.../tavrin-test-...
    RecordingProgress progress;
    RecordingNotifier notifier;
    // The size split gets the output folder without a trailing slash and the line split gets it
    // with one, so both forms are covered.
    ASSERT_TRUE(RequestSplitBySize({slashes + "/in.txt", slashes + "/out", "3", SizeUnit::Bytes},
                                   progress, notifier));
    ASSERT_TRUE(
        RequestSplitByLines({slashes + "/in.txt", slashes + "/out/", 2}, progress, notifier));
    ASSERT_TRUE(RequestJoin(
        {{slashes + "/in.txt"}, slashes + "/joined.txt", JoinOrder::Numbers, ExistingFile::Replace},
        progress, notifier));
    // A piece carries a number from 1 to 3, the input's name, counter 0, three letters and
    // sometimes ".txt"; a manifest has the same stem and ends in ".sha256".
    const std::regex piece(R"([1-3]-in\.txt-0-[A-O]{3}(\.txt)?)");
    const std::regex manifest(R"(in\.txt-0-[A-O]{3}\.sha256)");
    int pieces = 0;
    int manifests = 0;
    // Every entry must be a manifest or a piece; anything else fails the piece match and is
    // reported by name.
    for (const auto& entry : fs::directory_iterator(FsPath(dir / "out"))) {
        const std::string name = testing::PathText(entry.path().filename());
        if (std::regex_match(name, manifest)) {
            ++manifests;
            continue;
        }
        EXPECT_TRUE(std::regex_match(name, piece)) << name;
        ++pieces;
    }
    EXPECT_EQ(pieces, 5);
    EXPECT_EQ(manifests, 2);
    // The join read the input through its slash spelling and rebuilt it byte for byte.
    EXPECT_EQ(ReadFile(dir / "joined.txt"), "1\n2\n3\n");
}

TEST(WindowsFiles, InputHeldOpenForWritingElsewhereCannotBeOpened) {
    TempDir dir;
    TempDir out;
    WriteFile(dir / "in.txt", "a\nb\n");
    const std::string input = dir / "in.txt";
    // The expected text pairs the input path with the system's own words for a sharing violation.
    const std::string text =
        "Cannot open file \"" + input + "\". " + ReasonText(ERROR_SHARING_VIOLATION);
    // While this write handle stays open, each operation is kept from opening the input, because
    // each opens it while denying others write access.
    const OtherHandle writer(input, GENERIC_WRITE, kShareAll);
    ASSERT_TRUE(writer.IsOpen());

    // Wrapping the three operations in one signature lets a single loop check them all.
    const std::function<bool(RecordingProgress&, RecordingNotifier&)> operations[] = {
        [&](auto& p, auto& n) {
            return RequestSplitBySize({input, out.Path(), "1", SizeUnit::Bytes}, p, n);
        },
        [&](auto& p, auto& n) {
            return RequestSplitByLines({input, out.Path(), 1}, p, n);
        },
        [&](auto& p, auto& n) {
            return RequestJoin({{input}, out / "joined", JoinOrder::Numbers, ExistingFile::Replace},
                               p, n);
        },
    };
    for (const auto& operation : operations) {
        RecordingProgress progress;
        RecordingNotifier notifier;
        try {
            operation(progress, notifier);
            // Reaching this line means the operation returned instead of throwing FileOpenError.
            ADD_FAILURE() << "no error";
        } catch (const FileOpenError& e) {
            EXPECT_EQ(e.what(), text);
        }
        // The failure comes only as an exception; the user is told nothing.
        EXPECT_TRUE(notifier.messages.empty());
    }
    // Neither a piece nor the join's output, nor any part of them.
    EXPECT_TRUE(out.Entries().empty());
}

TEST(WindowsFiles, OutputHeldOpenElsewhereCannotBeCreated) {
    TempDir dir;
    WriteFile(dir / "a.bin", "abc");
    const std::string output = dir / "joined.bin";
    WriteFile(output, "earlier");
    // Even a reader that lets everyone else in keeps the join out: the join
    // wants the output to itself.
    const OtherHandle reader(output, GENERIC_READ, kShareAll);
    ASSERT_TRUE(reader.IsOpen());
    RecordingProgress progress;
    RecordingNotifier notifier;
    try {
        RequestJoin({{dir / "a.bin"}, output, JoinOrder::Numbers, ExistingFile::Replace}, progress,
                    notifier);
        ADD_FAILURE() << "no error";
    } catch (const FileCreateError& e) {
        EXPECT_EQ(e.what(),
                  "Cannot create file \"" + output + "\". " + ReasonText(ERROR_SHARING_VIOLATION));
    }
    // The earlier contents survive, because the failure comes before anything is written.
    EXPECT_EQ(ReadFile(output), "earlier");
    // Progress was never shown, so the create failure happens before the progress window opens.
    EXPECT_EQ(progress.showCalls, 0);
}

TEST(WindowsFiles, OthersMayReadTheInputButNotWriteItAndNotOpenTheOutput) {
    TempDir dir;
    const std::string input = dir / "in.txt";
    WriteFile(input, std::string(200000, 'x') + "\n");  // one line: one piece
    RecordingNotifier notifier;

    // At the first report of bytes done, while the split still holds the input, this tries to open
    // the input for reading and for writing.
    OpeningProgress bySize([&] { return input; });
    ASSERT_TRUE(
        RequestSplitBySize({input, dir.Path(), "100000", SizeUnit::Bytes}, bySize, notifier));
    ASSERT_TRUE(bySize.attempts);
    EXPECT_TRUE(bySize.attempts->read);
    // While the split runs, others may read the input but not write it.
    EXPECT_FALSE(bySize.attempts->write);

    OpeningProgress byLines([&] { return input; });
    ASSERT_TRUE(RequestSplitByLines({input, dir.Path(), 1}, byLines, notifier));
    ASSERT_TRUE(byLines.attempts);
    EXPECT_TRUE(byLines.attempts->read);
    EXPECT_FALSE(byLines.attempts->write);

    // The join's new file, written beside the output under a name of its
    // own, is the join's alone until it takes the output's name.
    const std::string output = dir / "joined.bin";
    std::string beingWritten;
    // Finds the join's temporary file by its ".tavrin-" prefix at the moment of the attempt; if
    // several match, the last entry listed wins.
    OpeningProgress intoNewFile([&] {
        for (const std::string& name : dir.Entries()) {
            if (name.rfind(".tavrin-", 0) == 0) beingWritten = dir / name;
        }
        return beingWritten;
    });
    ASSERT_TRUE(RequestJoin({{input, input}, output, JoinOrder::Numbers, ExistingFile::Replace},
                            intoNewFile, notifier));
    // An empty name would mean no temporary file was seen, and the open attempts would have tested
    // nothing.
    EXPECT_NE(beingWritten, "");
    ASSERT_TRUE(intoNewFile.attempts);
    // The temporary file lets in neither readers nor writers.
    EXPECT_FALSE(intoNewFile.attempts->read);
    EXPECT_FALSE(intoNewFile.attempts->write);
    // A second join checks the input side: the join also lets others read its input but not write
    // it.
    OpeningProgress fromInput([&] { return input; });
    ASSERT_TRUE(RequestJoin({{input}, output, JoinOrder::Numbers, ExistingFile::Replace}, fromInput,
                            notifier));
    EXPECT_TRUE(fromInput.attempts->read);
    EXPECT_FALSE(fromInput.attempts->write);
}

TEST(WindowsFiles, OutputAmongTheInputsUnderAnotherSpelling) {
    TempDir dir;
    WriteFile(dir / "a.bin", "abc");
    const std::string output = dir / "joined.bin";
    WriteFile(output, "earlier");
    std::string slashes = output;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    // Three spellings of the output path: other letter case, forward slashes, and a detour through
    // "sub" and back. Each must be recognised as the output.
    const std::string spellings[] = {dir / "JOINED.BIN", slashes, dir / "sub\\..\\joined.bin"};
    fs::create_directory(FsPath(dir / "sub"));
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        RecordingProgress progress;
        RecordingNotifier notifier;
        // The join refuses by returning false and telling the user, not by throwing, and leaves
        // the output as it was.
        EXPECT_FALSE(RequestJoin(
            {{dir / "a.bin", spelling}, output, JoinOrder::Numbers, ExistingFile::Replace},
            progress, notifier));
        EXPECT_EQ(notifier.messages,
                  std::vector<std::string>{"Output file cannot be one of the files to join."});
        EXPECT_EQ(ReadFile(output), "earlier");
    }
}

TEST(WindowsFiles, EntryNamingTheOutputBeforeItExistsIsAMissingFile) {
    // Named before the output existed, so the check lets it through; the
    // output takes its name only once complete, so the entry finds nothing.
    TempDir dir;
    WriteFile(dir / "a.bin", "abc");
    const std::string output = dir / "joined.bin";
    RecordingProgress progress;
    RecordingNotifier notifier;
    try {
        RequestJoin({{dir / "a.bin", output}, output, JoinOrder::Numbers, ExistingFile::Replace},
                    progress, notifier);
        ADD_FAILURE() << "no error";
    } catch (const FileOpenError& e) {
        EXPECT_EQ(e.what(),
                  "Cannot open file \"" + output + "\". " + ReasonText(ERROR_FILE_NOT_FOUND));
    }
    // Only a.bin remains, so no partly written output is left under any name when opening the
    // listed entry fails.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.bin"});
    EXPECT_TRUE(notifier.messages.empty());
}

TEST(WindowsFiles, DevicesAreNeitherReadNorWritten) {
    TempDir dir;
    WriteFile(dir / "a.bin", "abc");
    const std::string output = dir / "joined.bin";
    RecordingProgress progress;
    RecordingNotifier notifier;
    try {
        // "\\\\.\\NUL" is the null device's path; an input that is not a regular file is refused
        // with a reason of its own.
        RequestJoin(
            {{dir / "a.bin", "\\\\.\\NUL"}, output, JoinOrder::Numbers, ExistingFile::Replace},
            progress, notifier);
        ADD_FAILURE() << "no error";
    } catch (const FileOpenError& e) {
        EXPECT_EQ(e.what(), std::string("Cannot open file \"\\\\.\\NUL\". Not a regular file"));
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.bin"});
    try {
        // A plain "NUL" inside a folder still names the device, so creating it as the output is
        // refused. Only the start and the end of the text are fixed.
        RequestJoin({{dir / "a.bin"}, dir / "NUL", JoinOrder::Numbers, ExistingFile::Replace},
                    progress, notifier);
        ADD_FAILURE() << "no error";
    } catch (const FileCreateError& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Cannot create file \""), 0u) << text;
        EXPECT_NE(text.find("NUL\". Not a regular file"), std::string::npos) << text;
    }
}

TEST(WindowsFiles, ReasonsAreTheSystemsMessagesWithoutTheirEnding) {
    // The system ends its messages with a full stop and a line break.
    const std::string message = SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_GT(message.size(), 3u);
    // The last character that is not a full stop, blank or line break must be where ReasonText
    // ends, so ReasonText is the message with only that tail removed.
    EXPECT_EQ(message.find_last_not_of(". \r\n"), ReasonText(ERROR_FILE_NOT_FOUND).size() - 1);
    // The part that is kept must also be the message's own beginning.
    EXPECT_EQ(message.substr(0, ReasonText(ERROR_FILE_NOT_FOUND).size()),
              ReasonText(ERROR_FILE_NOT_FOUND));

    TempDir dir;
    const std::string missing = dir / "none.bin";
    RecordingProgress progress;
    RecordingNotifier notifier;
    try {
        RequestJoin({{missing}, dir / "joined.bin", JoinOrder::Numbers, ExistingFile::Replace},
                    progress, notifier);
        ADD_FAILURE() << "no error";
    } catch (const FileOpenError& e) {
        EXPECT_EQ(e.what(),
                  "Cannot open file \"" + missing + "\". " + ReasonText(ERROR_FILE_NOT_FOUND));
    }
}

TEST(WindowsFiles, PathsFollowTheWindowsRules) {
    EXPECT_EQ(kNativePathStyle, PathStyle::Windows);
    EXPECT_EQ(DirectoryPart("C:\\data\\movie.avi"), "C:\\data");
}

TEST(WindowsFiles, FullPathsFollowTheDriveRules) {
    EXPECT_EQ(FullPathOf("C:\\a\\.\\b\\..\\c"), "C:\\a\\c");
    // Forward slashes come back as backslashes.
    EXPECT_EQ(FullPathOf("C:/a/b"), "C:\\a\\b");
    const std::string relative = FullPathOf("rel.bin");
    // A relative name is resolved against the current folder, which sits on some drive.
    EXPECT_TRUE(std::regex_match(relative, std::regex(R"([A-Za-z]:\\(.*\\)?rel\.bin)")))
        << relative;
}

}  // namespace
}  // namespace tavrin
