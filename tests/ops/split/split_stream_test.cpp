// Splits of a stream (standard input, a pipe): the very pieces, manifest and
// recovery data a split of a file of the same bytes gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ops/base/operation_error.h"
#include "ops/repair/repair_pieces.h"
#include "ops/split/split_by_lines.h"
#include "ops/split/split_by_size.h"
#include "tests/support/pieces_in_order.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::PatternBytes;
using testing::ReadFile;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

// Hands over its bytes in runs of the lengths given, over and over, as a
// pipe does in whatever portions its writer chose; counts the ends read.
class StringStream : public InputStream {
  public:
    StringStream(std::string bytes, std::vector<std::size_t> runs)
        : bytes_(std::move(bytes)), runs_(std::move(runs)) {}

    std::size_t ReadSome(char* buffer, std::size_t size) override {
        if (at_ == bytes_.size()) {
            ++endsRead;
            if (atEnd) atEnd();
            return 0;
        }
        const std::size_t n = std::min({size, runs_[run_++ % runs_.size()], bytes_.size() - at_});
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }

    int endsRead = 0;
    std::function<void()> atEnd;

  private:
    std::string bytes_;
    std::vector<std::size_t> runs_;
    std::size_t at_ = 0;
    std::size_t run_ = 0;
};

// A sink that asks to stop once told to.
class StoppableProgress : public RecordingProgress {
  public:
    bool StopRequested() override { return stop; }
    bool stop = false;
};

// The split's files in a folder, the stem (random letters) written as
// "STEM", so that two splits can be compared: their names, and the bytes of
// the pieces and the manifest.
std::vector<std::pair<std::string, std::string>> SplitFiles(const TempDir& dir,
                                                            const std::string& name) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& entry : dir.Entries()) {
        const std::size_t at = entry.find(name + "-0-");
        if (at == std::string::npos) continue;
        const std::string stem = entry.substr(at, name.size() + 6);
        std::string contents = entry.ends_with(".par2") ? "" : ReadFile(dir / entry);
        for (std::size_t p = contents.find(stem); p != std::string::npos;
             p = contents.find(stem, p)) {
            contents.replace(p, stem.size(), "STEM");
        }
        std::string shownName = entry;
        shownName.replace(at, stem.size(), "STEM");
        files.emplace_back(shownName, contents);
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(SplitStreamTest, PiecesAndManifestAreThoseOfAFileOfTheSameBytes) {
    const struct {
        std::size_t size;
        std::vector<std::size_t> runs;
        std::size_t pieces;
    } cases[] = {
        {2500, {4096}, 3},           {2500, {1}, 3},
        {1000, {7, 993}, 2},  // exactly one piece: an empty second one, as from a file
        {10000, {999, 1, 1000}, 11}, {700001, {65536}, 701},  // more than the buffer holds
        {1000, {300000}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes in runs of " + std::to_string(c.runs[0]));
        const std::string bytes = PatternBytes(c.size, static_cast<unsigned>(c.size));
        TempDir in, fromFile, fromStream;
        WriteFile(in / "data.tar", bytes);
        RecordingProgress progress;
        RecordingNotifier notifier;
        ASSERT_TRUE(RequestSplitBySize({in / "data.tar", fromFile.Path(), "1000", SizeUnit::Bytes},
                                       progress, notifier));

        StringStream stream(bytes, c.runs);
        SplitBySizeRequest request{"data.tar", fromStream.Path(), "1000", SizeUnit::Bytes};
        request.stream = &stream;
        RecordingProgress streamProgress;
        ASSERT_TRUE(RequestSplitBySize(request, streamProgress, notifier));

        EXPECT_EQ(notifier.messages, (std::vector<std::string>{"Done", "Done"}));
        EXPECT_EQ(stream.endsRead, 1);
        EXPECT_EQ(testing::PiecesOfSplit(fromStream.Path(), "data.tar").size(), c.pieces);
        const auto files = SplitFiles(fromStream, "data.tar");
        EXPECT_TRUE(files == SplitFiles(fromFile, "data.tar"));
        ASSERT_FALSE(files.empty());
        // The manifest's last line is the whole stream's, under its name.
        EXPECT_TRUE(files.back().second.ends_with("  data.tar\n")) << files.back().second;
        EXPECT_EQ(streamProgress.written.size(), c.pieces + 1);  // the manifest last
        EXPECT_TRUE(streamProgress.written.back().ends_with(".sha256"));
        EXPECT_EQ(streamProgress.positions.back(), 100);
        EXPECT_FALSE(streamProgress.visible);
    }
}

// A file shorter than a piece is refused before anything is written; a
// stream cannot be, and gives its one piece.
TEST(SplitStreamTest, AStreamShorterThanAPieceIsOnePiece) {
    TempDir out;
    StringStream stream("short", {4096});
    SplitBySizeRequest request{"stdin", out.Path(), "1", SizeUnit::Megabytes};
    request.stream = &stream;
    RecordingProgress progress;
    RecordingNotifier notifier;
    ASSERT_TRUE(RequestSplitBySize(request, progress, notifier));
    const std::vector<std::string> pieces = testing::PiecesOfSplit(out.Path(), "stdin");
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(ReadFile(pieces[0]), "short");
}

// Nothing to cut: refused as an empty file is, with nothing written, not
// even a stem's worth; and a stream is never checked as a file.
TEST(SplitStreamTest, AnEmptyStreamIsRefusedAndWritesNothing) {
    TempDir out;
    for (const bool byLines : {false, true}) {
        SCOPED_TRACE(byLines ? "by lines" : "by size");
        StringStream stream("", {4096});
        RecordingProgress progress;
        RecordingNotifier notifier;
        std::vector<SplitRefused> refusals;
        const RefusalHandler refused = [&](const SplitRefused& r) { refusals.push_back(r); };
        if (byLines) {
            // As an empty file: no piece, and done.
            SplitByLinesRequest request{"no such file", out.Path(), 10};
            request.stream = &stream;
            EXPECT_TRUE(RequestSplitByLines(request, progress, notifier, refused));
            EXPECT_EQ(notifier.messages, std::vector<std::string>{"Done."});
        } else {
            SplitBySizeRequest request{"no such file", out.Path(), "10", SizeUnit::Bytes};
            request.stream = &stream;
            EXPECT_FALSE(RequestSplitBySize(request, progress, notifier, refused));
            ASSERT_EQ(refusals.size(), 1u);
            EXPECT_EQ(refusals[0].kind, SplitRefusal::InputEmpty);
            EXPECT_TRUE(notifier.messages.empty());
        }
        EXPECT_EQ(stream.endsRead, 1);
        EXPECT_FALSE(progress.visible);
        EXPECT_TRUE(out.Entries().empty());
    }
}

// Ctrl+C stops the writer of a pipe as well: the end that follows is no end
// of the data, and the split stops instead of passing a cut input off as
// whole. Only whole pieces stay, and no manifest.
TEST(SplitStreamTest, AStopAskedForBeforeTheEndStopsTheSplit) {
    for (const bool byLines : {false, true}) {
        SCOPED_TRACE(byLines ? "by lines" : "by size");
        TempDir out;
        std::string text;
        for (int i = 0; i < 300; ++i) text += PatternBytes(9, i) + "\n";
        StringStream stream(text, {1000});
        StoppableProgress progress;
        stream.atEnd = [&] { progress.stop = true; };
        RecordingNotifier notifier;
        if (byLines) {
            SplitByLinesRequest request{"log.txt", out.Path(), 100};
            request.stream = &stream;
            EXPECT_THROW(RequestSplitByLines(request, progress, notifier), OperationStopped);
        } else {
            SplitBySizeRequest request{"log.txt", out.Path(), "1000", SizeUnit::Bytes};
            request.stream = &stream;
            EXPECT_THROW(RequestSplitBySize(request, progress, notifier), OperationStopped);
        }
        EXPECT_TRUE(notifier.messages.empty());
        EXPECT_EQ(out.Entries().size(), progress.written.size());
        for (const std::string& path : progress.written) EXPECT_FALSE(path.ends_with(".sha256"));
    }
}

// The recovery data is laid out over the pieces once they are written, as
// the file's was before they were: the same files, and they rebuild a lost
// piece.
TEST(SplitStreamTest, RecoveryDataIsThatOfTheFileAndRebuildsALostPiece) {
    const std::string bytes = PatternBytes(1000000, 5);
    TempDir in, fromFile, fromStream;
    WriteFile(in / "data.bin", bytes);
    SplitBySizeRequest request{in / "data.bin", fromFile.Path(), "250000", SizeUnit::Bytes};
    request.recovery = RecoveryAmount::Percent(30);
    RecordingProgress progress;
    RecordingNotifier notifier;
    ASSERT_TRUE(RequestSplitBySize(request, progress, notifier));

    StringStream stream(bytes, {65536});
    request.inputPath = "data.bin";
    request.outputDir = fromStream.Path();
    request.stream = &stream;
    RecordingProgress streamProgress;
    ASSERT_TRUE(RequestSplitBySize(request, streamProgress, notifier));
    EXPECT_EQ(notifier.messages[1], notifier.messages[0]);
    EXPECT_EQ(notifier.messages[1], "Done\nThe recovery data can rebuild 1 lost piece.");
    // The same names, pieces and manifest (recovery files by name only: they
    // hold the stem).
    EXPECT_TRUE(SplitFiles(fromStream, "data.bin") == SplitFiles(fromFile, "data.bin"));

    // Piece 2 lost: rebuilt from the stream's recovery data.
    std::string manifest, second;
    for (const std::string& path : streamProgress.written) {
        if (path.ends_with(".sha256")) manifest = path;
        if (path.find("/2-data.bin-") != std::string::npos ||
            path.find("\\2-data.bin-") != std::string::npos) {
            second = path;
        }
    }
    ASSERT_FALSE(second.empty());
    std::filesystem::remove(testing::FsPath(second));
    RecordingNotifier repaired;
    ASSERT_TRUE(RequestRepair(manifest, progress, repaired));
    EXPECT_TRUE(ReadFile(second) == bytes.substr(250000, 250000));
}

// By lines a stream gives the pieces its bytes would give as a file, each
// way of ending lines.
// How many pieces a stream gives is known only at its end: lost pieces
// asked for beyond them end the split with its reason once the pieces are
// written, the pieces kept, with no recovery files and no manifest.
TEST(SplitStreamTest, MoreLostPiecesThanTheStreamGaveEndsWithItsReason) {
    const struct {
        std::size_t bytes;
        std::int64_t lost;
        const char* reason;
    } cases[] = {
        {500000, 2,
         "The stream gave 2 pieces, too few for recovery data for 2 lost pieces: at "
         "most 1"},
        {100, 1, "The stream gave 1 piece, which cannot have recovery data for lost pieces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        TempDir out;
        StringStream stream(PatternBytes(c.bytes, 2), {65536});
        SplitBySizeRequest request{"data.bin", out.Path(), "250000", SizeUnit::Bytes};
        request.stream = &stream;
        request.recovery = RecoveryAmount::LostPieces(c.lost);
        RecordingProgress progress;
        RecordingNotifier notifier;
        try {
            RequestSplitBySize(request, progress, notifier);
            ADD_FAILURE() << "no error";
        } catch (const OperationError& error) {
            EXPECT_EQ(std::string(error.what()), c.reason);
        }
        EXPECT_TRUE(notifier.messages.empty());
        for (const std::string& name : out.Entries()) {
            EXPECT_FALSE(name.ends_with(".par2") || name.ends_with(".sha256")) << name;
        }
        EXPECT_EQ(out.Entries().size(), c.bytes / 250000 + 1);
    }
}

TEST(SplitStreamTest, LinesOfAStreamAreThoseOfAFile) {
    std::string text;
    const char* const breaks[] = {"\n", "\r\n", "\r"};
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + breaks[i % 3];
    text += "last, without a break";
    for (const LineEndings endings : {LineEndings::CrLf, LineEndings::Keep}) {
        SCOPED_TRACE(endings == LineEndings::Keep ? "kept" : "CR LF");
        TempDir in, fromFile, fromStream;
        WriteFile(in / "log.txt", text);
        RecordingProgress progress;
        RecordingNotifier notifier;
        SplitByLinesRequest request{in / "log.txt", fromFile.Path(), 1500, true, true, endings};
        ASSERT_TRUE(RequestSplitByLines(request, progress, notifier));
        StringStream stream(text, {4096, 3});
        request.inputPath = "log.txt";
        request.outputDir = fromStream.Path();
        request.stream = &stream;
        ASSERT_TRUE(RequestSplitByLines(request, progress, notifier));
        const auto files = SplitFiles(fromStream, "log.txt");
        EXPECT_EQ(files.size(), 5u);  // four pieces, named with the extension, and the manifest
        EXPECT_TRUE(files == SplitFiles(fromFile, "log.txt"));
        EXPECT_TRUE(files[0].first.ends_with(".txt")) << files[0].first;
    }
}

// With recovery data the pieces count the input once, the bar running
// from 0 to 100 over them, and the recovery files are a stage of their own
// that runs it again over their own total, from a file as from a stream.
// The files are told of as they are complete, the pieces, the recovery
// files (the index first) and the manifest last.
TEST(SplitWithRecoveryTest, TheInputIsCountedOnceAndTheRecoveryDataIsAStageOfItsOwn) {
    const std::string bytes = PatternBytes(1000000, 3);
    for (const bool fromStream : {false, true}) {
        SCOPED_TRACE(fromStream ? "stream" : "file");
        TempDir in, out;
        WriteFile(in / "in.bin", bytes);
        SplitBySizeRequest request{in / "in.bin", out.Path(), "250000", SizeUnit::Bytes};
        request.recovery = RecoveryAmount::Percent(30);
        StringStream stream(bytes, {65536});
        if (fromStream) request.stream = &stream;
        RecordingProgress progress;
        RecordingNotifier notifier;
        ASSERT_TRUE(RequestSplitBySize(request, progress, notifier));
        EXPECT_EQ(notifier.messages,
                  std::vector<std::string>{"Done\nThe recovery data can rebuild 1 lost piece."});
        ASSERT_EQ(progress.stages.size(), 1u);
        EXPECT_EQ(progress.stages[0].name, "recovery data");
        const auto stageAt = progress.positions.begin() +
                             static_cast<std::ptrdiff_t>(progress.stages[0].firstPosition);
        for (const auto& [first, last] : {std::pair(progress.positions.begin(), stageAt),
                                          std::pair(stageAt, progress.positions.end())}) {
            ASSERT_NE(first, last);
            EXPECT_TRUE(std::is_sorted(first, last));
            EXPECT_EQ(*first, 0);
            EXPECT_EQ(*(last - 1), 100);
        }
        std::int64_t inputDone = 0, stageTotal = 0, stageDone = 0;
        for (const RecordingProgress::Bytes& report : progress.bytes) {
            if (report.stage == 0) {
                EXPECT_EQ(report.total, fromStream ? -1 : 1000000);
                inputDone = std::max(inputDone, report.done);
            } else {
                if (stageTotal == 0) stageTotal = report.total;
                EXPECT_EQ(report.total, stageTotal);
                stageDone = report.done;
            }
        }
        EXPECT_EQ(inputDone, 1000000);
        EXPECT_GT(stageTotal, 0);
        EXPECT_EQ(stageDone, stageTotal);
        std::vector<std::string> kinds;
        for (const std::string& path : progress.written) {
            kinds.push_back(path.ends_with(".sha256") ? "manifest"
                            : path.ends_with(".par2") && path.find(".vol") == std::string::npos
                                ? "index"
                            : path.ends_with(".par2") ? "volume"
                                                      : "piece");
        }
        ASSERT_GE(kinds.size(), 8u);
        EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.begin() + 6),
                  (std::vector<std::string>{"piece", "piece", "piece", "piece", "piece", "index"}));
        EXPECT_EQ(kinds.back(), "manifest");
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "volume"), kinds.size() - 7);
    }
}

}  // namespace
}  // namespace tavrin
