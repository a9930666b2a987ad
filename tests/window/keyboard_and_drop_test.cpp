// What the keyboard and a file manager can do without the mouse on the
// pickers: F1 and Escape for About, Delete in the join list, files dropped
// on the list and on the input fields, and the size label following typing.
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "balloon/balloon_window.h"
#include "tests/window/window_test_support.h"

namespace tavrin::testing {
namespace {

using KeyboardAndDropTest = WindowTest;

// As a key typed by the user: shortcuts see it first.
void PressKey(QWidget* target, Qt::Key key) {
    QTest::keyClick(target, key);
}

// Sends the drag-and-drop events a file manager's drop causes; true when
// the target accepted the drop.
bool DropFiles(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QList<BalloonWindow*> ShownBalloons() {
    QList<BalloonWindow*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* balloon = qobject_cast<BalloonWindow*>(w); balloon && balloon->isVisible()) {
            shown << balloon;
        }
    }
    return shown;
}

TEST_F(KeyboardAndDropTest, F1OpensAboutAndEscapeClosesIt) {
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(ShownBalloons().isEmpty());
    PressKey(&window, Qt::Key_F1);
    QCoreApplication::processEvents();
    ASSERT_EQ(ShownBalloons().size(), 1);
    PressKey(&window, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ShownBalloons().isEmpty());
}

// Keys in the join list do what the buttons beside it do; the plain arrow
// keys only move the selection.
TEST_F(KeyboardAndDropTest, KeysInTheJoinListEditItAsTheButtonsDo) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList rows;
        int currentRow;
    } cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, {"/f/a", "/f/c"}, 0},
        {Qt::Key_Up, Qt::AltModifier, {"/f/b", "/f/a", "/f/c"}, 0},
        {Qt::Key_Down, Qt::AltModifier, {"/f/a", "/f/c", "/f/b"}, 2},
        {Qt::Key_Down, Qt::NoModifier, {"/f/a", "/f/b", "/f/c"}, 2},
    };
    window.show();
    frame.tabs->setCurrentWidget(join.tab);
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        join.fileList->setRows({"/f/a", "/f/b", "/f/c"});
        join.fileList->setCurrentRow(1);
        join.fileList->setFocus();
        QTest::keyClick(join.fileList, c.key, c.modifiers);
        EXPECT_EQ(join.fileList->rows(), c.rows);
        EXPECT_EQ(join.fileList->currentRow(), c.currentRow);
    }
    // As the down arrow does, moving down names the row moved up.
    EXPECT_EQ(window.windowTitle(), "/f/c");
}

TEST_F(KeyboardAndDropTest, TheSizeLabelFollowsTheTypedPath) {
    TempDir dir;
    WriteFile(dir / "big.bin", std::string(3 << 20, 'x'));
    WriteFile(dir / "small.bin", std::string(1536, 'x'));
    const struct {
        std::string typed;
        QString label;
    } cases[] = {
        {dir / "big.bin", "[Size: 3 MB]"},
        {dir / "small.bin", "[Size: 1.5 KB]"},
        {dir / "missing.bin", ""},
        {dir.Path(), ""},  // a folder is no file
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        bySize.inputEdit->setText(Q(c.typed));
        EXPECT_EQ(bySize.sizeLabel->text(), c.label);
    }
}

TEST_F(KeyboardAndDropTest, SelectFilesListsThePiecesOfASplitInNumberOrder) {
    TempDir in;
    TempDir out;
    const std::string original = PatternBytes(13 * 1024 - 100);
    WriteFile(in / "data.bin", original);
    const std::vector<std::string> pieces = splitIntoKilobytes(in, "data.bin", out);
    ASSERT_EQ(pieces.size(), 13u);

    // The dialog returns them in text order: 1, 10, 11, 12, 13, 2, ...
    QStringList textOrder;
    for (const std::string& name : out.Entries()) {
        if (!name.ends_with(".sha256")) textOrder << Q(out / name);  // the pieces alone
    }
    ASSERT_TRUE(textOrder[1].contains(Q(NativePath("/10-"))));
    ui.fileAnswers = {textOrder};
    join.selectFilesButton->click();
    const QStringList numberOrder = Q(pieces);
    EXPECT_EQ(join.fileList->rows(), numberOrder);

    join.outputEdit->setText(Q(in / "joined.bin"));
    clickAndWait(join.joinButton);
    EXPECT_EQ(ReadFile(in / "joined.bin"), original);
}

TEST_F(KeyboardAndDropTest, AManifestChosenOrDroppedFillsTheListAndProposesTheOriginal) {
    TempDir in;
    TempDir out;
    const std::string original = PatternBytes(13 * 1024 - 100);
    WriteFile(in / "data.bin", original);
    const std::vector<std::string> pieces = splitIntoKilobytes(in, "data.bin", out);
    const QStringList numberOrder = Q(pieces);
    QString manifest;
    QStringList everything;  // in text order, manifest last
    for (const std::string& name : out.Entries()) {
        everything << Q(out / name);
        if (name.ends_with(".sha256")) manifest = Q(out / name);
    }
    ASSERT_FALSE(manifest.isEmpty());

    // The manifest alone, or with its pieces: the pieces in number order and
    // the original's name beside them.
    ui.fileAnswers = {{manifest}, everything};
    join.selectFilesButton->click();
    EXPECT_EQ(join.fileList->rows(), numberOrder);
    EXPECT_EQ(join.outputEdit->text(), Q(out / "data.bin"));
    join.fileList->clear();
    join.outputEdit->setText(Q(in / "joined.bin"));  // a name given stays
    join.selectFilesButton->click();
    EXPECT_EQ(join.fileList->rows(), numberOrder);
    EXPECT_EQ(join.outputEdit->text(), Q(in / "joined.bin"));

    // Dropped, it replaces the list.
    join.fileList->setRows({Q(in / "data.bin")});
    EXPECT_TRUE(DropFiles(join.fileList->viewport(), {manifest}));
    EXPECT_EQ(join.fileList->rows(), numberOrder);

    // A damaged piece: the error box, and no "Done.".
    std::string bytes = ReadFile(pieces[5]);
    bytes[7] = static_cast<char>(bytes[7] ^ 1);
    WriteFile(pieces[5], bytes);
    ui.notices.clear();
    clickAndWait(join.joinButton);
    EXPECT_EQ(ui.errors, QStringList{"Piece \"" + Q(pieces[5]) +
                                     "\" is damaged: its checksum differs from " + manifest + "."});
    EXPECT_TRUE(ui.notices.isEmpty());
}

// The name a received manifest gives is only ever proposed beside it, as a
// plain name; with none such, nothing is proposed.
TEST_F(KeyboardAndDropTest, AManifestsCraftedNameIsProposedInsideItsFolder) {
    TempDir in;
    TempDir out;
    WriteFile(in / "data.bin", PatternBytes(3000));
    const std::vector<std::string> pieces = splitIntoKilobytes(in, "data.bin", out);
    std::string manifest;
    for (const std::string& name : out.Entries()) {
        if (name.ends_with(".sha256")) manifest = out / name;
    }
    ASSERT_FALSE(manifest.empty());
    const std::string text = ReadFile(manifest);
    const std::string pieceLines = text.substr(0, text.rfind('\n', text.size() - 2) + 1);
    const std::string digest = text.substr(pieceLines.size(), 64);
    const struct {
        std::string whole;
        QString proposed;
    } cases[] = {
        {"../../outside.bin", Q(out / "outside.bin")},
        {in / "absolute.bin", Q(out / "absolute.bin")},
        {"..", Q(out / "data.bin")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.whole);
        WriteFile(manifest, pieceLines + digest + "  " + c.whole + "\n");
        join.fileList->clear();
        join.outputEdit->clear();
        ui.fileAnswers = {{Q(manifest)}};
        join.selectFilesButton->click();
        EXPECT_EQ(join.fileList->rows(), Q(pieces));
        EXPECT_EQ(join.outputEdit->text(), c.proposed);
    }
}

TEST_F(KeyboardAndDropTest, FilesDroppedOnTheListJoinItsEnd) {
    TempDir dir;
    for (const char* name : {"a.txt", "b.txt", "2-x.bin-0-ABC", "1-x.bin-0-ABC"}) {
        WriteFile(dir / name, name);
    }
    QWidget* list = join.fileList->viewport();
    join.fileList->setRows({Q(dir / "a.txt")});
    EXPECT_TRUE(DropFiles(list, {Q(dir / "b.txt"), Q(dir.Path())}));  // the folder is ignored
    EXPECT_EQ(join.fileList->rows(), (QStringList{Q(dir / "a.txt"), Q(dir / "b.txt")}));
    EXPECT_FALSE(DropFiles(list, {Q(dir.Path())}));

    // When the whole list is then pieces of one split, it takes their order.
    join.fileList->setRows({Q(dir / "2-x.bin-0-ABC")});
    EXPECT_TRUE(DropFiles(list, {Q(dir / "1-x.bin-0-ABC")}));
    EXPECT_EQ(join.fileList->rows(),
              (QStringList{Q(dir / "1-x.bin-0-ABC"), Q(dir / "2-x.bin-0-ABC")}));
}

TEST_F(KeyboardAndDropTest, AFileDroppedOnAnInputFieldFillsItAsThePickerDoes) {
    TempDir dir;
    WriteFile(dir / "data.bin", std::string(2048, 'x'));
    EXPECT_TRUE(DropFiles(bySize.inputEdit, {Q(dir.Path()), Q(dir / "data.bin")}));
    EXPECT_EQ(bySize.inputEdit->text(), Q(dir / "data.bin"));
    EXPECT_EQ(bySize.sizeLabel->text(), "[Size: 2 KB]");
    EXPECT_EQ(bySize.outputFolderEdit->text(), Q(dir.Path() + PathDelimiter()));

    EXPECT_TRUE(DropFiles(byLines.inputEdit, {Q(dir / "data.bin")}));
    EXPECT_EQ(byLines.inputEdit->text(), Q(dir / "data.bin"));
    EXPECT_EQ(byLines.outputFolderEdit->text(), Q(dir.Path() + PathDelimiter()));

    // A folder alone is refused and changes nothing.
    EXPECT_FALSE(DropFiles(byLines.inputEdit, {Q(dir.Path())}));
    EXPECT_EQ(byLines.inputEdit->text(), Q(dir / "data.bin"));
    EXPECT_TRUE(ui.fileDialogCalls.empty());
}

}  // namespace
}  // namespace tavrin::testing
