/*
 * TForm1 is the splitter and joiner's window, built in code at the design's pixel positions: a tab
 * control with the binary split, text split and join tabs, a progress bar, an Exit button, and an
 * About link that pops up a balloon. Every button runs its handler through Wire and RunHandler,
 * which turn a thrown std::exception into an error box and carry out a close held back while busy.
 * Each operation runs on this thread inside RunOperation, which marks the window busy, and reports
 * through progress_ and, for notices, through ModalNotifier. The open dialog's settings are shared
 * by both open pickers, PickInput and JBitBtn1Click.
 */
#include "unit1.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "about_box.h"
#include "application_title.h"
#include "balloon_control.h"
#include "file_errors.h"
#include "file_name_bytes.h"
#include "file_search.h"
#include "join_files.h"
#include "path_rules.h"
#include "size_text.h"
#include "split_by_lines.h"
#include "split_by_size.h"

namespace {

// The design's client area: its 463 x 448 outer size less a Windows frame.
constexpr QSize kClientSize(455, 421);
// A pixel size, to match the window's fixed pixel geometry.
constexpr int kDesignFontPixels = 11;
const QString kSelectDirectoryPrompt = QStringLiteral("Select a directory to save splitted files.");

// The operations' notices go to the window's notice box.
class ModalNotifier : public tavrin::Notifier {
  public:
    explicit ModalNotifier(ModalUi& ui) : ui_(ui) {}
    void ShowMessage(const std::string& text) override {
        // The notice's text is converted from file-system bytes, the same way paths are.
        ui_.ShowNotice(FromFileSystemBytes(text));
    }

  private:
    ModalUi& ui_;
};

QFont DesignFont() {
    // Where the design font is missing, a sans font of close metrics.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kDesignFontPixels);
    return font;
}

QFont HeadingFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    // 21 pixels, nearly twice the body text's 11.
    font.setPixelSize(21);
    return font;
}

QToolButton* MakeSpeedButton(QWidget* parent, const QRect& geometry) {
    auto* button = new QToolButton(parent);
    button->setGeometry(geometry);
    // Takes no focus, so Tab passes over it; none of these buttons appears in SetKeyboardOrder.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* MakeEllipsisButton(QWidget* parent, const QRect& geometry) {
    QToolButton* button = MakeSpeedButton(parent, geometry);
    button->setText(QStringLiteral("..."));
    return button;
}

QToolButton* MakePictureButton(QWidget* parent, const QRect& geometry, const QString& picture,
                               int pictureSize, const QString& tip) {
    QToolButton* button = MakeSpeedButton(parent, geometry);
    button->setIcon(QIcon(picture));
    // A square icon of the given size: 20 for the arrows, 26 for the scissors.
    button->setIconSize(QSize(pictureSize, pictureSize));
    button->setToolTip(tip);
    // The tip doubles as the name a screen reader gives this button, which has an icon but no
    // text.
    button->setAccessibleName(tip);
    return button;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    return button;
}

QLabel* MakeHeading(QWidget* parent, const QString& caption, const QRect& geometry) {
    auto* label = new QLabel(caption, parent);
    label->setFont(HeadingFont());
    label->setGeometry(geometry);
    return label;
}

// Window captions treat "[*]" as a placeholder; a path may hold it.
QString LiteralCaption(QString text) {
    // A doubled placeholder shows as a literal one: "a[*].txt" becomes "a[*][*].txt", which the
    // title bar shows as "a[*].txt".
    return text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

}  // namespace

// No maximize button is asked for: the window is laid out at fixed positions.
TForm1::TForm1(ModalUi& modalUi, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      BalloonControl1(nullptr),
      modalUi_(modalUi),
      progress_(nullptr) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kApplicationTitle);
    setWindowIcon(QIcon(QStringLiteral(":/tavrin/tavrin.png")));
    setFont(DesignFont());
    // Painted in the palette's button colour rather than the window colour.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // The client area; the window system adds the frame around it.
    resize(kClientSize);

    BuildFrame();
    BuildSplitBinaryTab();
    BuildSplitTextTab();
    BuildJoinTab();
    BuildAboutBalloon();
    SetKeyboardOrder();
    // Needs ProgressBar1, so it comes after BuildFrame.
    progress_ = ProgressBarSink(ProgressBar1);
    // Exit lies over the lower part of the tabs, on every tab.
    Button2->raise();

    // Centred on the primary screen's free area; with no screen, the window keeps its place.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TForm1::~TForm1() = default;

void TForm1::BuildFrame() {
    // A label standing in for a link; its clicks reach this window's eventFilter.
    Label2 = new QLabel(QStringLiteral("About"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(383, 382, 28, 13);
    QFont linkFont = font();
    linkFont.setUnderline(true);
    Label2->setFont(linkFont);
    QPalette linkPalette = Label2->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    // Blue in both text roles, whichever one the style paints the label with.
    linkPalette.setColor(QPalette::ButtonText, Qt::blue);
    Label2->setPalette(linkPalette);
    Label2->setCursor(Qt::PointingHandCursor);
    // Never narrower than its caption, whatever font stands in for the design's.
    Label2->resize(std::max(28, Label2->sizeHint().width()), 13);
    Label2->installEventFilter(this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(31, 16, 393, 364);
    // Made without a parent; addTab gives each one to the tab control.
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    TabSheet3 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Split Binary File"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Split Text File"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Join File"));
    // The binary split tab shows first.
    PageControl1->setCurrentIndex(0);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(35, 400, 384, 16);
    // Range 0 to 100. The bar starts hidden, and ProgressBarSink::Show reveals it during an
    // operation.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setVisible(false);

    // Made on the window rather than on a tab, so one Exit button serves all three tabs.
    Button2 = MakeButton(this, QStringLiteral("E&xit"), QRect(133, 324, 189, 33));
    Button2->setObjectName(QStringLiteral("Button2"));
    Wire(Button2, &TForm1::Button2Click);
}

void TForm1::BuildSplitBinaryTab() {
    QWidget* tab = TabSheet1;
    LabeledEdit1 = new LabeledEdit(QStringLiteral("Input Filename"), QRect(21, 40, 265, 21), tab);
    SpeedButton1 = MakeEllipsisButton(tab, QRect(297, 40, 23, 22));
    // Empty until a file is picked with SpeedButton1; it then holds that file's size.
    Label1 = new QLabel(tab);
    Label1->move(208, 64);
    LabeledEdit3 = new LabeledEdit(QStringLiteral("Output Directory"), QRect(23, 84, 265, 21), tab);
    SpeedButton2 = MakeEllipsisButton(tab, QRect(297, 81, 23, 22));
    LabeledEdit2 = new LabeledEdit(QStringLiteral("Split Size"), QRect(23, 129, 121, 21), tab);
    ComboBox1 = new QComboBox(tab);
    ComboBox1->setGeometry(156, 129, 49, 21);
    ComboBox1->addItems(
        {QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
    // KB is the default unit; an item's place in this list is the index Button1Click sends.
    ComboBox1->setCurrentIndex(1);
    ComboBox1->setAccessibleName(QStringLiteral("Split size unit"));
    Label4 = MakeHeading(tab, QStringLiteral("Binary"), QRect(163, 163, 60, 24));
    Button1 = MakeButton(tab, QStringLiteral("&Split"), QRect(146, 194, 93, 25));

    // Each widget gets its design name as its object name, by which findChild can find it.
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    LabeledEdit3->setObjectName(QStringLiteral("LabeledEdit3"));
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    LabeledEdit2->setObjectName(QStringLiteral("LabeledEdit2"));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Label4->setObjectName(QStringLiteral("Label4"));
    Button1->setObjectName(QStringLiteral("Button1"));

    Wire(SpeedButton1, &TForm1::SpeedButton1Click);
    Wire(SpeedButton2, &TForm1::SpeedButton2Click);
    Wire(Button1, &TForm1::Button1Click);
}

void TForm1::BuildSplitTextTab() {
    QWidget* tab = TabSheet2;
    TxLabeledEdit1 = new LabeledEdit(QStringLiteral("Input Filename"), QRect(21, 40, 265, 21), tab);
    TxSpeedButton1 = MakeEllipsisButton(tab, QRect(297, 40, 23, 22));
    TxLabeledEdit2 =
        new LabeledEdit(QStringLiteral("Output Directory"), QRect(23, 84, 265, 21), tab);
    TxSpeedButton2 = MakeEllipsisButton(tab, QRect(297, 81, 23, 22));
    Label3 = new QLabel(QStringLiteral("Lines Per File"), tab);
    Label3->move(24, 112);
    Label3->adjustSize();
    TxSpinEdit1 = new SpinEdit(tab);
    TxSpinEdit1->setGeometry(25, 129, 65, 22);
    // Ten lines per file until the user changes it.
    TxSpinEdit1->SetValue(10);
    // The spin box is the label's buddy, as LabeledEdit's labels are of their edits.
    Label3->setBuddy(TxSpinEdit1);
    TxSpinEdit1->setAccessibleName(QStringLiteral("Lines Per File"));
    Label5 = MakeHeading(tab, QStringLiteral("Text File"), QRect(153, 163, 80, 24));
    TxButton1 = MakeButton(tab, QStringLiteral("&Split"), QRect(146, 194, 93, 25));

    TxLabeledEdit1->setObjectName(QStringLiteral("TxLabeledEdit1"));
    TxSpeedButton1->setObjectName(QStringLiteral("TxSpeedButton1"));
    TxLabeledEdit2->setObjectName(QStringLiteral("TxLabeledEdit2"));
    TxSpeedButton2->setObjectName(QStringLiteral("TxSpeedButton2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    TxSpinEdit1->setObjectName(QStringLiteral("TxSpinEdit1"));
    Label5->setObjectName(QStringLiteral("Label5"));
    TxButton1->setObjectName(QStringLiteral("TxButton1"));

    Wire(TxSpeedButton1, &TForm1::TxSpeedButton1Click);
    Wire(TxSpeedButton2, &TForm1::TxSpeedButton2Click);
    Wire(TxButton1, &TForm1::TxButton1Click);
}

void TForm1::BuildJoinTab() {
    QWidget* tab = TabSheet3;
    // Three buttons run across the top of the join tab: select, clear and join.
    JBitBtn1 = MakeButton(tab, QStringLiteral("&Select Files"), QRect(42, 4, 89, 25));
    jBitBtn2 = MakeButton(tab, QStringLiteral("Clear &List"), QRect(142, 4, 89, 25));
    jButton1 = MakeButton(tab, QStringLiteral("&Join"), QRect(242, 4, 89, 25));
    jLabeledEdit1 = new LabeledEdit(QStringLiteral("Output Filename"), QRect(42, 50, 281, 21), tab);
    jSpeedButton1 = MakeEllipsisButton(tab, QRect(329, 50, 23, 22));
    // Rows 13 pixels high, held there by the list's delegate; the extent set in FormActivate makes
    // them wide.
    jListBox1 = new ListBox(13, tab);
    jListBox1->setGeometry(42, 83, 310, 184);
    jListBox1->setAccessibleName(QStringLiteral("Files to join"));
    // The arrow and scissors buttons, left of the list, act on its selected row.
    jSpeedButton2 =
        MakePictureButton(tab, QRect(7, 114, 28, 28), QStringLiteral(":/tavrin/arrow_up.png"), 20,
                          QStringLiteral("Move up"));
    jSpeedButton3 =
        MakePictureButton(tab, QRect(7, 148, 28, 28), QStringLiteral(":/tavrin/arrow_down.png"), 20,
                          QStringLiteral("Move down"));
    jSpeedButton4 =
        MakePictureButton(tab, QRect(7, 182, 28, 28), QStringLiteral(":/tavrin/scissors.png"), 26,
                          QStringLiteral("Remove"));

    JBitBtn1->setObjectName(QStringLiteral("JBitBtn1"));
    jBitBtn2->setObjectName(QStringLiteral("jBitBtn2"));
    jButton1->setObjectName(QStringLiteral("jButton1"));
    jLabeledEdit1->setObjectName(QStringLiteral("jLabeledEdit1"));
    jSpeedButton1->setObjectName(QStringLiteral("jSpeedButton1"));
    jListBox1->setObjectName(QStringLiteral("jListBox1"));
    jSpeedButton2->setObjectName(QStringLiteral("jSpeedButton2"));
    jSpeedButton3->setObjectName(QStringLiteral("jSpeedButton3"));
    jSpeedButton4->setObjectName(QStringLiteral("jSpeedButton4"));

    Wire(JBitBtn1, &TForm1::JBitBtn1Click);
    Wire(jBitBtn2, &TForm1::jBitBtn2Click);
    Wire(jButton1, &TForm1::jButton1Click);
    Wire(jSpeedButton1, &TForm1::jSpeedButton1Click);
    Wire(jSpeedButton2, &TForm1::jSpeedButton2Click);
    Wire(jSpeedButton3, &TForm1::jSpeedButton3Click);
    Wire(jSpeedButton4, &TForm1::jSpeedButton4Click);
}

void TForm1::BuildAboutBalloon() {
    using namespace tavrin;
    // Parented to the window, so it is deleted with it.
    BalloonControl1 = new BalloonControl(this);
    BalloonControl1->setObjectName(QStringLiteral("aboutBalloon"));
    BalloonControl1->setTitle(about_box::kTitle);
    BalloonControl1->setText(about_box::kLines);
    BalloonControl1->setDuration(0);
    BalloonControl1->setHorizontal(BalloonHorizontal::Right);
    BalloonControl1->setVertical(BalloonVertical::Top);
    BalloonControl1->setPosition(BalloonPosition::ArrowTopLeft);
    // Placed relative to ProgressBar1, so BuildFrame must have run first.
    BalloonControl1->setControl(ProgressBar1);
    BalloonControl1->setPixelCoordinateX(0);
    BalloonControl1->setPixelCoordinateY(0);
    BalloonControl1->setBalloonType(BalloonType::Info);
}

void TForm1::SetKeyboardOrder() {
    // The window: tabs, progress bar, Exit; each tab's fields in between.
    const QList<QWidget*> order = {
        PageControl1,   LabeledEdit1,   ComboBox1,   LabeledEdit2, Button1,   LabeledEdit3,
        TxLabeledEdit1, TxLabeledEdit2, TxSpinEdit1, TxButton1,    jListBox1, jLabeledEdit1,
        JBitBtn1,       jButton1,       jBitBtn2,    ProgressBar1, Button2,
    };
    // Chains each widget to the next, so 17 widgets take 16 calls. Fields on hidden tabs stay in
    // the chain, and Qt passes over widgets that cannot be seen.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm1::Wire(QAbstractButton* button, void (TForm1::*handler)()) {
    // The member pointer is copied into the lambda, so every click goes through RunHandler and its
    // error box.
    connect(button, &QAbstractButton::clicked, this, [this, handler] { RunHandler(handler); });
}

void TForm1::RunHandler(void (TForm1::*handler)()) {
    // Only std::exception and the types derived from it are caught and shown; anything else passes
    // on.
    try {
        (this->*handler)();
    } catch (const std::exception& error) {
        ShowException(error);
    }
    // A close asked for while an operation ran happens once it is over and
    // its notice or error has been seen.
    if (closePending_ && !busy_) {
        // Cleared before close(), which then reaches closeEvent with busy_ false and shuts the
        // window.
        closePending_ = false;
        close();
    }
}

void TForm1::ShowException(const std::exception& error) {
    // The message passes through WithFullStop and is then converted from file-system bytes into
    // the box's text, as paths are.
    modalUi_.ShowError(FromFileSystemBytes(tavrin::WithFullStop(error.what())));
}

// Runs the operation with busy_ set. The destructor clears it, so an exception leaves the window
// no longer busy by the time RunHandler shows the error.
template <class Operation>
void TForm1::RunOperation(Operation&& operation) {
    struct BusyWhile {
        bool& busy;
        explicit BusyWhile(bool& flag) : busy(flag) { busy = true; }
        ~BusyWhile() { busy = false; }
    } busyWhile(busy_);
    operation();
}

bool TForm1::event(QEvent* event) {
    // Every activation sets the join list's extent; after the first, SetHorizontalExtent sees no
    // change and returns.
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        RunHandler(&TForm1::Label2Click);
        // The click is consumed, so the label itself sees no release.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // While an operation runs, the close is put off; RunHandler performs it once the handler has
    // returned.
    if (busy_) {
        closePending_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TForm1::FormActivate() {
    // 1000 pixels: the join list's rows scroll sideways up to that width.
    jListBox1->SetHorizontalExtent(1000);
}

void TForm1::Button2Click() {
    close();
}

// Asks for one existing file; on cancel, it returns false and leaves both fields unchanged. The
// chosen file becomes the open dialog's next starting selection, and the output field gets that
// file's folder with a delimiter at the end.
bool TForm1::PickInput(const QString& title, LabeledEdit* input, LabeledEdit* outputDir) {
    OpenDialog1.multiSelect = false;
    OpenDialog1.title = title;
    const QStringList chosen = modalUi_.RunFileDialog(this, FileDialogKind::Open, OpenDialog1);
    if (chosen.isEmpty()) return false;
    OpenDialog1.fileName = chosen.first();
    input->setText(chosen.first());
    // The output directory defaults to the input's folder.
    outputDir->setText(FromFileSystemBytes(
        tavrin::WithTrailingDelimiter(tavrin::DirectoryPart(ToFileSystemBytes(input->text())))));
    return true;
}

void TForm1::SpeedButton1Click() {
    // The size label is filled only here, when the file comes through the picker.
    if (!PickInput(QStringLiteral("Select a file."), LabeledEdit1, LabeledEdit3)) return;
    // The size is read once; editing the field later does not refresh the label.
    const std::string input = ToFileSystemBytes(LabeledEdit1->text());
    Label1->setText(QStringLiteral("[Size: ") +
                    QString::fromStdString(tavrin::FormatSizeText(tavrin::FileSizeOf(input))) +
                    QStringLiteral("]"));
    Label1->adjustSize();
}

QString TForm1::ChooseOutputDirectory() {
    const std::optional<QString> folder = modalUi_.ChooseDirectory(this, kSelectDirectoryPrompt);
    if (!folder) return {};
    // Cancelling gives an empty string, which callers take as no change; a chosen folder gets a
    // trailing delimiter.
    return FromFileSystemBytes(tavrin::WithTrailingDelimiter(ToFileSystemBytes(*folder)));
}

void TForm1::SpeedButton2Click() {
    const QString folder = ChooseOutputDirectory();
    if (!folder.isEmpty()) LabeledEdit3->setText(folder);
}

void TForm1::Button1Click() {
    // The size and unit go as the typed text and the combo box's index; the fields are read at the
    // click.
    const tavrin::SplitBySizeRequest request{
        ToFileSystemBytes(LabeledEdit1->text()), ToFileSystemBytes(LabeledEdit3->text()),
        ToFileSystemBytes(LabeledEdit2->text()), ComboBox1->currentIndex()};
    // Lives on the stack: the operation runs to its end before this method returns.
    ModalNotifier notifier(modalUi_);
    RunOperation([&] { tavrin::RequestSplitBySize(request, progress_, notifier); });
}

void TForm1::Label2Click() {
    BalloonControl1->popUp();
}

void TForm1::TxSpeedButton1Click() {
    // Only the fields are filled; this tab has no size label.
    PickInput(QStringLiteral("Select a file having text."), TxLabeledEdit1, TxLabeledEdit2);
}

void TForm1::TxSpeedButton2Click() {
    const QString folder = ChooseOutputDirectory();
    if (!folder.isEmpty()) TxLabeledEdit2->setText(folder);
}

void TForm1::TxButton1Click() {
    const std::string input = ToFileSystemBytes(TxLabeledEdit1->text());
    const std::string outputDir = ToFileSystemBytes(TxLabeledEdit2->text());
    // The spin box's value goes as it is; nothing here checks it.
    const std::int32_t linesPerFile = TxSpinEdit1->Value();
    ModalNotifier notifier(modalUi_);
    RunOperation(
        [&] { tavrin::SplitByLines(input, outputDir, linesPerFile, progress_, notifier); });
}

void TForm1::JBitBtn1Click() {
    // Many files can be picked at once; the flag stays set until PickInput clears it.
    OpenDialog1.multiSelect = true;
    const QStringList chosen = modalUi_.RunFileDialog(this, FileDialogKind::Open, OpenDialog1);
    if (chosen.isEmpty()) return;
    OpenDialog1.fileName = chosen.first();
    // The chosen files replace the whole list, in the order the dialog returns them.
    jListBox1->SetRows(chosen);
}

void TForm1::jBitBtn2Click() {
    // Empties the list; the output name stays.
    jListBox1->clear();
}

void TForm1::jSpeedButton1Click() {
    // The save dialog keeps its own settings, apart from the open pickers'.
    const QStringList chosen = modalUi_.RunFileDialog(this, FileDialogKind::Save, SaveDialog1);
    if (chosen.isEmpty()) return;
    // Kept as the next save dialog's starting name.
    SaveDialog1.fileName = chosen.first();
    jLabeledEdit1->setText(chosen.first());
}

void TForm1::jSpeedButton2Click() {
    // At most one row is selected in single selection. Row 0 cannot move up, and a moved row lands
    // at row - 1, behind the loop, so it moves only once: a selected row 3 ends at row 2 and is
    // made current.
    for (int row = 0; row < jListBox1->count(); ++row) {
        if (row > 0 && jListBox1->item(row)->isSelected()) {
            jListBox1->insertItem(row - 1, jListBox1->takeItem(row));
            jListBox1->setCurrentRow(row - 1);
        }
    }
}

void TForm1::jSpeedButton3Click() {
    // Moves the first selected row down by taking the row below it and putting that row above: a
    // selected row 2 of 5 ends at row 3 and is made current. The last row is never checked, so it
    // cannot move.
    for (int row = 0; row + 1 < jListBox1->count(); ++row) {
        if (!jListBox1->item(row)->isSelected()) continue;
        setWindowTitle(LiteralCaption(jListBox1->item(row + 1)->text()));
        jListBox1->insertItem(row, jListBox1->takeItem(row + 1));
        jListBox1->setCurrentRow(row + 1);
        return;
    }
}

void TForm1::jSpeedButton4Click() {
    const QList<QListWidgetItem*> selected = jListBox1->selectedItems();
    // takeItem hands the item back, so it is deleted here; only the first selected row is removed.
    if (!selected.isEmpty()) delete jListBox1->takeItem(jListBox1->row(selected.first()));
    // The selection moves to the first row, or nowhere when the list is empty.
    if (jListBox1->count() > 0) jListBox1->setCurrentRow(0);
}

void TForm1::jButton1Click() {
    std::vector<std::string> files;
    // Rows are passed from top to bottom, as file-system bytes.
    for (const QString& row : jListBox1->Rows()) files.push_back(ToFileSystemBytes(row));
    const std::string output = ToFileSystemBytes(jLabeledEdit1->text());
    ModalNotifier notifier(modalUi_);
    RunOperation([&] { tavrin::JoinFiles(files, output, progress_, notifier); });
}
