#include "file_streams.h"

#include <gtest/gtest.h>

#include "file_errors.h"
#include "join_files.h"
#include "split_by_lines.h"
#include "split_by_size.h"
#include "temp_dir.h"

namespace tavrin {
namespace {

using testing::PatternBytes;
using testing::ReadFile;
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
                  "Cannot create file \"" + (dir / "piece") + "\". File exists");
    }
    EXPECT_EQ(ReadFile(dir / "piece"), "earlier contents");

    OutputFile replaced(dir / "piece");  // the join's output replaces
    replaced.Close();
    EXPECT_EQ(ReadFile(dir / "piece"), "");
}

TEST(FileStreams, CopiesWholeFilesOfTheProcFileSystem) {
    // The kernel copies nothing from these; the buffer loop must take over.
    TempDir dir;
    InputFile input("/proc/self/status");
    OutputFile output(dir / "status");
    EXPECT_GT(CopyToEnd(input, output), 0);
    output.Close();
    EXPECT_NE(ReadFile(dir / "status").find("Name:"), std::string::npos);
}

// Counts the calls a window would use to keep itself painted.
class KeepAliveCounter : public ProgressSink {
  public:
    void Show() override {}
    void SetPosition(int) override {}
    void ResetAndHide() override {}
    void KeepAlive() override { ++calls; }
    int calls = 0;
};

TEST(FileStreams, LongOperationsKeepTheWindowAliveBetweenPositions) {
    // 40 MiB in one piece, one entry or one text: no position changes on the
    // way, but the window hears from the operation every 16 MiB.
    TempDir dir;
    std::string text;
    while (text.size() < (std::size_t{40} << 20)) text += PatternBytes(60, text.size()) + "\n";
    WriteFile(dir / "big.txt", text);
    const std::int64_t size = static_cast<std::int64_t>(text.size());
    RecordingNotifier notifier;

    KeepAliveCounter bySize;
    SplitBySize(dir / "big.txt", size, dir.Path(), bySize);
    EXPECT_GE(bySize.calls, 2);

    KeepAliveCounter join;
    JoinFiles({dir / "big.txt"}, dir / "joined", join, notifier);
    EXPECT_GE(join.calls, 2);

    KeepAliveCounter byLines;
    SplitByLines(dir / "big.txt", dir.Path(), -1, byLines, notifier);
    EXPECT_GE(byLines.calls, 4);  // counted, then cut
}

}  // namespace
}  // namespace tavrin
