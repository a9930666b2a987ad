#include "ops/files/file_streams.h"

#include <gtest/gtest.h>

#include "ops/files/file_errors.h"
#include "ops/join/join_files.h"
#include "ops/split/split_by_lines.h"
#include "ops/split/split_by_size.h"
#include "tests/support/system_reasons.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::Failure;
using testing::PatternBytes;
using testing::ReadFile;
using testing::ReasonFor;
using testing::RecordingNotifier;
using testing::TempDir;
using testing::WriteFile;

TEST(FileStreams, NewModeNeverTouchesAnExistingFile) {
    TempDir dir;
    WriteFile(dir / "piece", "earlier contents");
    try {
        OutputFile piece(dir / "piece", OutputFile::Mode::New);
        FAIL() << "no error";
    } catch (const FileCreateError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + (dir / "piece") + "\". " + ReasonFor(Failure::Exists));
    }
    EXPECT_EQ(ReadFile(dir / "piece"), "earlier contents");

    OutputFile replaced(dir / "piece");  // the other mode replaces
    replaced.Close();
    EXPECT_EQ(ReadFile(dir / "piece"), "");
}

// Counts what the operations tell a sink between positions, and asks them
// to stop once a given number of bytes is done.
class ChunkCounter : public ProgressSink {
  public:
    explicit ChunkCounter(std::int64_t stopAfter = -1) : stopAfter_(stopAfter) {}
    void Show() override {}
    void SetPosition(int) override {}
    void ResetAndHide() override {}
    void BytesDone(std::int64_t done, std::int64_t total) override {
        ++calls;
        lastDone = done;
        lastTotal = total;
    }
    bool StopRequested() override { return stopAfter_ >= 0 && lastDone >= stopAfter_; }
    int calls = 0;
    std::int64_t lastDone = 0;
    std::int64_t lastTotal = 0;

  private:
    std::int64_t stopAfter_;
};

TEST(FileStreams, LongOperationsReportBytesBetweenPositions) {
    // 40 MiB in one piece, one entry or one text: no position changes on the
    // way, but the sink hears from the operation at least every 16 MiB.
    TempDir dir;
    std::string text;
    while (text.size() < (std::size_t{40} << 20)) text += PatternBytes(60, text.size()) + "\n";
    WriteFile(dir / "big.txt", text);
    const std::int64_t size = static_cast<std::int64_t>(text.size());
    RecordingNotifier notifier;

    ChunkCounter bySize;
    SplitBySize(dir / "big.txt", size, dir.Path(), bySize);
    EXPECT_GE(bySize.calls, 3);
    EXPECT_EQ(bySize.lastDone, size);
    EXPECT_EQ(bySize.lastTotal, size);

    ChunkCounter join;
    RequestJoin({{dir / "big.txt"}, dir / "joined", JoinOrder::Numbers, ExistingFile::Replace},
                join, notifier);
    EXPECT_GE(join.calls, 3);
    EXPECT_EQ(join.lastDone, size);
    EXPECT_EQ(join.lastTotal, size);

    ChunkCounter byLines;
    RequestSplitByLines({dir / "big.txt", dir.Path(), -1}, byLines, notifier);
    EXPECT_GE(byLines.calls, 3);
    EXPECT_EQ(byLines.lastDone, byLines.lastTotal);
}

TEST(FileStreams, AStopEndsEachOperationAtItsNextChunkLeavingNoPartialFile) {
    // Asked to stop after the first chunk, every operation leaves by
    // OperationStopped with less than the whole file done and no "Done"; the
    // piece or joined file it was writing is gone.
    TempDir dir;
    const std::string text(std::size_t{40} << 20, 'x');
    WriteFile(dir / "big.txt", text);
    const std::int64_t size = static_cast<std::int64_t>(text.size());
    RecordingNotifier notifier;

    ChunkCounter bySize(1);
    EXPECT_THROW(SplitBySize(dir / "big.txt", size, dir.Path(), bySize), OperationStopped);
    EXPECT_LT(bySize.lastDone, size);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"big.txt"});

    ChunkCounter join(1);
    EXPECT_THROW(
        RequestJoin({{dir / "big.txt"}, dir / "joined", JoinOrder::Numbers, ExistingFile::Replace},
                    join, notifier),
        OperationStopped);
    EXPECT_LT(join.lastDone, size);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"big.txt"});

    ChunkCounter byLines(1);
    EXPECT_THROW(RequestSplitByLines({dir / "big.txt", dir.Path(), -1}, byLines, notifier),
                 OperationStopped);
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"big.txt"});
}

}  // namespace
}  // namespace tavrin
