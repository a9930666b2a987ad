#include "window/message_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

#include "window/application_title.h"

namespace tavrin {

namespace {

// The message: plain text that reads like a label, selectable and copyable as
// it is, wrapped between words and, where one word is longer than a line,
// inside that word.
class MessageText : public QTextEdit {
  public:
    MessageText(const QString& text, int wrapWidth, QWidget* parent)
        : QTextEdit(parent), m_wrapWidth(wrapWidth) {
        setObjectName(QStringLiteral("messageText"));
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // OK keeps the focus the box opens with; a click on the text takes it
        // for selecting and copying.
        setFocusPolicy(Qt::ClickFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        viewport()->setCursor(Qt::ArrowCursor);
        QPalette colours = palette();
        colours.setColor(QPalette::Text, colours.color(QPalette::WindowText));
        setPalette(colours);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setLineWrapMode(QTextEdit::WidgetWidth);
        document()->setDocumentMargin(0);
        setPlainText(text);
        // Published with the text: its accessible interface may already
        // exist (made while the widget was built, when a screen reader is
        // listening), and the name tells the bus that it changed.
        setAccessibleName(text);
    }

    // As wide as the longest line once wrapped at the wrap width, as high as
    // all the lines: then the widget's own layout, at its width, breaks the
    // lines at the same places.
    QSize sizeHint() const override {
        QTextDocument probe;
        probe.setDefaultFont(font());
        probe.setDefaultTextOption(document()->defaultTextOption());
        probe.setDocumentMargin(0);
        probe.setPlainText(toPlainText());
        probe.setTextWidth(m_wrapWidth);
        const int width = std::min(m_wrapWidth, static_cast<int>(std::ceil(probe.idealWidth())));
        probe.setTextWidth(width);
        return QSize(width, static_cast<int>(std::ceil(probe.size().height())));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

  private:
    int m_wrapWidth;
};

// Screen readers meet the message as the box's static text, named by it,
// just as they meet a label: no children, since the scroll bars and the
// viewport a text view is made of never show.
class MessageTextAccessible : public QAccessibleWidget {
  public:
    explicit MessageTextAccessible(QWidget* text)
        : QAccessibleWidget(text, QAccessible::StaticText) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* messageTextAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("QTextEdit")) return nullptr;
    auto* text = dynamic_cast<MessageText*>(object);
    if (text == nullptr) return nullptr;
    return new MessageTextAccessible(text);
}

}  // namespace

MessageBox::MessageBox(Kind kind, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    static const bool accessibilityInstalled = [] {
        QAccessible::installFactory(messageTextAccessible);
        return true;
    }();
    Q_UNUSED(accessibilityInstalled);

    setWindowTitle(kApplicationTitle);
    setModal(true);
    // As Qt's own message box: the dialog is described by its message.
    setAccessibleDescription(text);

    QScreen* screen = parent != nullptr && parent->screen() != nullptr
                          ? parent->screen()
                          : QGuiApplication::primaryScreen();
    const QRect whole = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect area = screen != nullptr ? screen->availableGeometry() : whole;
    const int wrapWidth = whole.width() / 2;

    auto* message = new MessageText(text, wrapWidth, this);

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    if (kind != Kind::Notice) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("messageIcon"));
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        const bool error = kind == Kind::Error;
        icon->setPixmap(style()
                            ->standardIcon(error ? QStyle::SP_MessageBoxCritical
                                                 : QStyle::SP_MessageBoxQuestion)
                            .pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);
        // What the icon tells those who see it.
        icon->setAccessibleName(error ? QStringLiteral("Error") : QStringLiteral("Question"));
        row->addWidget(icon);
    }
    row->addWidget(message, 1);

    const auto makeButton = [this](const QString& caption, const QString& name) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setMinimumWidth(75);
        return button;
    };
    auto* buttons = new QHBoxLayout;
    QPushButton* chosen = nullptr;  // the default, which has the focus
    if (kind == Kind::Question) {
        QPushButton* yes = makeButton(QStringLiteral("&Yes"), QStringLiteral("messageYes"));
        QPushButton* no = makeButton(QStringLiteral("&No"), QStringLiteral("messageNo"));
        connect(yes, &QPushButton::clicked, this, &QDialog::accept);
        connect(no, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(yes);
        buttons->addWidget(no);
        chosen = no;  // the answer that changes nothing
    } else {
        chosen = makeButton(QStringLiteral("OK"), QStringLiteral("messageOk"));
        connect(chosen, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(chosen);
    }
    chosen->setDefault(true);

    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addLayout(row);
    column->addLayout(buttons);
    column->setAlignment(buttons, Qt::AlignHCenter);
    // Wide enough that the title bar shows the whole title next to its buttons.
    const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) * 6 / 5;
    column->addItem(new QSpacerItem(std::min(titleWidth + 120, area.width() / 2), 0));

    chosen->setFocus();
    adjustSize();
    move(area.center() - rect().center());
}

}  // namespace tavrin
