// Operations run off the window's thread: the window keeps turning, nothing
// starts a second operation, and closing stops the run.
#include <QTimer>
#include <filesystem>
#include <set>

#include "tests/support/open_files.h"
#include "tests/window/window_test_support.h"

namespace tavrin::testing {
namespace {

using OperationRunTest = WindowTest;

// A file of the given size that takes no room on disk.
void MakeSparseFile(const std::string& path, std::int64_t size) {
    WriteFile(path, "");
    // The library's own call: mingw's ftruncate takes a 32-bit length.
    std::filesystem::resize_file(std::u8string(path.begin(), path.end()),
                                 static_cast<std::uintmax_t>(size));
}

// Turns the event loop until the condition holds; a guard, not a timing.
template <class Condition>
bool TurnUntil(Condition condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::set<std::string> StemsIn(const TempDir& dir) {
    std::set<std::string> stems;
    for (const std::string& name : dir.Entries()) stems.insert(name.substr(name.find('-') + 1));
    return stems;
}

TEST_F(OperationRunTest, TheWindowTurnsWhileASplitRunsAndClosingStopsIt) {
    TempDir in;
    TempDir out;
    const std::int64_t size = std::int64_t{8} << 30;
    MakeSparseFile(in / "huge.bin", size);
    window.show();
    bySize.inputEdit->setText(Q(in / "huge.bin"));
    bySize.outputFolderEdit->setText(Q(out.Path()));
    bySize.pieceSizeEdit->setText("1");
    bySize.unitCombo->setCurrentIndex(2);  // MB

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    bySize.splitButton->click();
    ASSERT_TRUE(window.isOperationRunning());
    for (QPushButton* start : {bySize.splitButton, byLines.splitButton, join.joinButton}) {
        EXPECT_FALSE(start->isEnabled());
    }
    EXPECT_TRUE(frame.exitButton->isEnabled());

    // The timer fires and pieces appear while the split goes on.
    ASSERT_TRUE(TurnUntil([&] { return ticks >= 3 && out.Entries().size() >= 3; }));
    ASSERT_TRUE(window.isOperationRunning());

    // A second press, by whatever means, starts nothing.
    bySize.splitButton->click();
    byLines.splitButton->click();
    join.joinButton->click();

    window.close();
    ASSERT_TRUE(TurnUntil([&] { return !window.isOperationRunning(); }));
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(ui.notices.isEmpty());
    EXPECT_TRUE(ui.errors.isEmpty());

    // One stem; every piece left is whole: the one being written went.
    EXPECT_EQ(StemsIn(out).size(), 1u);
    const std::vector<std::string> pieces = PiecesOfSplit(out.Path(), "huge.bin");
    ASSERT_LT(pieces.size(), static_cast<std::size_t>(size >> 20));
    EXPECT_EQ(out.Entries().size(), pieces.size());
    for (const std::string& piece : pieces) {
        EXPECT_EQ(std::filesystem::file_size(piece), std::uintmax_t{1} << 20) << piece;
    }
    // No file of the run is still open in this process.
    std::vector<std::string> files = pieces;
    files.push_back(in / "huge.bin");
    EXPECT_TRUE(OpenFileCheck::NoneOpen(files));
}

TEST_F(OperationRunTest, ControlsComeBackAfterTheRunWithTheNotice) {
    TempDir dir;
    WriteFile(dir / "notes.txt", "a\nb\nc\n");
    byLines.inputEdit->setText(Q(dir / "notes.txt"));
    byLines.outputFolderEdit->setText(Q(dir.Path()));
    clickAndWait(byLines.splitButton);
    EXPECT_EQ(ui.notices, QStringList{"Done."});
    for (QPushButton* start : {bySize.splitButton, byLines.splitButton, join.joinButton}) {
        EXPECT_TRUE(start->isEnabled());
    }
    EXPECT_TRUE(frame.progressBar->isHidden());
}

}  // namespace
}  // namespace tavrin::testing
