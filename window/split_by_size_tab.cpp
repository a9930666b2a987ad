/*
 * Builds the binary-split tab: the shared file rows, a size label, a piece size with its unit or a
 * piece count, and an optional amount of recovery data. A change to the input, the size text or
 * the unit reruns followPieceCount, which caps the recovery spin box. The input's text also
 * refreshes the size label. Split reads the fields into a request, and the runner gets an
 * operation holding a copy of it.
 */
#include "window/split_by_size_tab.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "ops/files/file_search.h"
#include "ops/pieces/piece_sizes.h"
#include "ops/split/split_by_size.h"
#include "ops/text/integer_text.h"
#include "ops/text/size_text.h"
#include "window/file_system_names.h"
#include "window/general_error_handler.h"
#include "window/named_size_menu.h"
#include "window/operation_runner.h"
#include "window/split_file_fields.h"
#include "window/tab_widgets.h"

namespace tavrin {
namespace {

// "[Size: 1.5 KB]" for the file at path.
QString sizeText(const QString& path) {
    // The size is looked up on each call, so it is the file's size at that moment.
    return QStringLiteral("[Size: ") +
           QString::fromStdString(FormatSizeText(FileSizeOf(toFileSystemBytes(path)))) +
           QStringLiteral("]");
}

}  // namespace

SplitBySizeTab::SplitBySizeTab(ModalUi& modalUi, FileDialogSettings& openDialog,
                               GeneralErrorHandler& errors, OperationRunner& runner,
                               QWidget* parent)
    : QWidget(parent), m_runner(runner) {
    setObjectName(QStringLiteral("splitBySizeTab"));
    m_fileFields =
        new SplitFileFields(this, modalUi, openDialog, errors, QStringLiteral("Select a file."));
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    m_sizeLabel->move(208, 64);
    m_pieceSizeEdit = new LabeledLineEdit(QStringLiteral("Split Size"), {23, 129, 121, 21}, this);
    m_pieceSizeEdit->setObjectName(QStringLiteral("pieceSizeEdit"));
    // The named sizes on the field itself, so that no control moves for them.
    auto* namedSizes = new NamedSizeMenu(m_pieceSizeEdit);
    connect(namedSizes, &NamedSizeMenu::sizeChosen, this, &SplitBySizeTab::takeNamedSize);
    m_unitCombo = new QComboBox(this);
    m_unitCombo->setObjectName(QStringLiteral("unitCombo"));
    // Each item carries the unit it stands for.
    const std::pair<QString, SizeUnit> units[] = {{QStringLiteral("B"), SizeUnit::Bytes},
                                                  {QStringLiteral("KB"), SizeUnit::Kilobytes},
                                                  {QStringLiteral("MB"), SizeUnit::Megabytes},
                                                  {QStringLiteral("GB"), SizeUnit::Gigabytes},
                                                  {QStringLiteral("pieces"), SizeUnit::Pieces}};
    // Each item carries its unit as an int. chosenUnit casts it back, and takeNamedSize finds the
    // item by it instead of by caption.
    for (const auto& [caption, unit] : units) {
        m_unitCombo->addItem(caption, QVariant::fromValue(static_cast<int>(unit)));
    }
    // The design's width, or as much more as the longest unit needs in the
    // window's font.
    m_unitCombo->setGeometry(156, 129, std::max(49, m_unitCombo->sizeHint().width()), 21);
    // Index 1 is KB, the default unit.
    m_unitCombo->setCurrentIndex(1);
    m_unitCombo->setAccessibleName(QStringLiteral("Split size unit"));
    // A screen reader on Linux names a combo box by its current item and takes
    // its caption from a label. The unit has no caption on screen, so a label
    // of no size carries it.
    auto* unitCaption = new QLabel(QStringLiteral("Split size unit"), this);
    unitCaption->setObjectName(QStringLiteral("unitCaption"));
    // The label exists only so that it can be the combo box's buddy.
    unitCaption->setGeometry(156, 129, 0, 0);
    unitCaption->setBuddy(m_unitCombo);
    // Recovery data on a row of its own under the size; the heading and
    // Split moved down for it into the room above Exit.
    m_recoveryCheck = new QCheckBox(QStringLiteral("Add recovery data"), this);
    m_recoveryCheck->setObjectName(QStringLiteral("recoveryCheck"));
    m_recoveryCheck->setGeometry(23, 163, m_recoveryCheck->sizeHint().width(), 22);
    // How many lost pieces, whichever they are, the recovery data rebuilds.
    m_recoveryPiecesSpin = new QSpinBox(this);
    m_recoveryPiecesSpin->setObjectName(QStringLiteral("recoveryPiecesSpin"));
    // The widest range any split allows; followPieceCount narrows it once the pieces are known.
    m_recoveryPiecesSpin->setRange(1, static_cast<int>(kMostLostPiecesOfAnySplit));
    m_recoveryPiecesSpin->setSuffix(QStringLiteral(" lost pieces"));
    m_recoveryPiecesSpin->setAccessibleName(
        QStringLiteral("Lost pieces the recovery data rebuilds"));
    m_recoveryPiecesSpin->setAccessibleDescription(
        QStringLiteral("How many pieces the recovery data rebuilds if they are lost: any of "
                       "them, the largest included, each whole"));
    // Wide enough for the longest number and suffix it can show.
    m_recoveryPiecesSpin->setGeometry(m_recoveryCheck->geometry().right() + 7, 163,
                                      std::max(55, m_recoveryPiecesSpin->sizeHint().width()), 22);
    // One takes the singular, any other count the plural: "1 lost piece", "3 lost pieces".
    const auto showSuffix = [this](int pieces) {
        m_recoveryPiecesSpin->setSuffix(pieces == 1 ? QStringLiteral(" lost piece")
                                                    : QStringLiteral(" lost pieces"));
    };
    connect(m_recoveryPiecesSpin, &QSpinBox::valueChanged, this, showSuffix);
    m_recoveryPiecesSpin->setValue(1);
    // The box already holds 1 after setRange, so setValue(1) emits no valueChanged. The direct
    // call replaces the plural suffix set above.
    showSuffix(1);
    makeHeading(this, QStringLiteral("Binary"), {163, 197, 60, 24});
    m_splitButton = makePushButton(this, QStringLiteral("&Split"), {146, 228, 93, 25},
                                   QStringLiteral("splitButton"));

    // showInputSize is connected first, so on each edit the label is refreshed before the cap is.
    connect(m_fileFields->inputEdit(), &QLineEdit::textChanged, this,
            &SplitBySizeTab::showInputSize);
    connect(m_fileFields->inputEdit(), &QLineEdit::textChanged, this,
            &SplitBySizeTab::followPieceCount);
    connect(m_pieceSizeEdit, &QLineEdit::textChanged, this, &SplitBySizeTab::followPieceCount);
    connect(m_unitCombo, &QComboBox::currentIndexChanged, this, &SplitBySizeTab::followPieceCount);
    // A file picked or dropped shows its size even should it have gone
    // meanwhile (0 bytes).
    connect(m_fileFields, &SplitFileFields::inputTaken, this, [this](const QString& path) {
        setSizeLabel(sizeText(path));
        followPieceCount();
    });
    errors.connect(m_splitButton, [this] { split(); });
}

void SplitBySizeTab::setStartEnabled(bool enabled) {
    m_splitButton->setEnabled(enabled);
}

// Goes through the shared rows, so the output folder follows the input as it does for a picked
// file.
void SplitBySizeTab::openInput(const QString& path) {
    m_fileFields->takeInput(path);
}

QList<QWidget*> SplitBySizeTab::keyboardOrder() const {
    // Each "..." right after its field.
    return {m_fileFields->inputEdit(),
            m_fileFields->browseInputButton(),
            m_unitCombo,
            m_pieceSizeEdit,
            m_recoveryCheck,
            m_recoveryPiecesSpin,
            m_splitButton,
            m_fileFields->outputFolderEdit(),
            m_fileFields->browseOutputFolderButton()};
}

void SplitBySizeTab::showInputSize() {
    const QString path = m_fileFields->inputEdit()->text();
    // An empty field is ruled out before any file-system lookup.
    const bool isFile = !path.isEmpty() && FileExists(toFileSystemBytes(path));
    setSizeLabel(isFile ? sizeText(path) : QString());
}

void SplitBySizeTab::setSizeLabel(const QString& text) {
    m_sizeLabel->setText(text);
    m_sizeLabel->adjustSize();
}

void SplitBySizeTab::split() {
    SplitBySizeRequest request{toFileSystemBytes(m_fileFields->inputEdit()->text()),
                               toFileSystemBytes(m_fileFields->outputFolderEdit()->text()),
                               toFileSystemBytes(m_pieceSizeEdit->text()), chosenUnit()};
    // An unticked box leaves the request's recovery as the request type sets it.
    if (m_recoveryCheck->isChecked()) {
        request.recovery = RecoveryAmount::LostPieces(m_recoveryPiecesSpin->value());
    }
    // Captured by value for the worker thread, as on the text tab; a press while an operation runs
    // starts nothing.
    m_runner.start([request](ProgressSink& progress, Notifier& notifier) {
        RequestSplitBySize(request, progress, notifier);
    });
}

void SplitBySizeTab::followPieceCount() {
    // This cap stays whenever the fields do not yet give a valid piece size or count.
    std::int64_t most = kMostLostPiecesOfAnySplit;  // while the pieces are not known
    const std::string sizeText = toFileSystemBytes(m_pieceSizeEdit->text());
    const SizeUnit unit = chosenUnit();
    std::int64_t sizeOrCount = 0;
    // Text that fails IsAllDigits or ParseInt64 leaves sizeOrCount at 0, which keeps the default
    // cap.
    if (!sizeText.empty() && IsAllDigits(sizeText)) {
        const std::optional<std::int64_t> value = ParseInt64(sizeText);
        // The check keeps the multiplication within int64 for every unit.
        if (value && *value <= INT64_MAX / BytesPerUnit(unit)) {
            sizeOrCount = *value * BytesPerUnit(unit);
        }
    }
    const QString path = m_fileFields->inputEdit()->text();
    const std::string input = toFileSystemBytes(path);
    const bool isFile = !path.isEmpty() && FileExists(input);
    const std::int64_t fileSize = isFile ? FileSizeOf(input) : 0;
    // A count of n pieces gives a cap of n - 1, so 5 pieces give 4. Without a file the count is
    // taken as it stands. With a file, the count must not exceed the file's size in bytes; a
    // larger count fails both branches and keeps the default.
    if (sizeOrCount > 0 && unit == SizeUnit::Pieces && (!isFile || sizeOrCount <= fileSize)) {
        most = sizeOrCount - 1;
    } else if (sizeOrCount > 0 && isFile && sizeOrCount <= fileSize) {
        // A piece size counts only for an existing file it does not exceed. The cap then comes
        // from the piece sizes that file and size produce.
        most = MostLostPieces(PieceSizes::OfSize(fileSize, sizeOrCount));
    }
    // The cap is clamped to at least 1, so a single piece (n - 1 = 0) still leaves a range of 1 to
    // 1. The upper bound is the one set at construction, so the cast cannot overflow.
    m_recoveryPiecesSpin->setMaximum(
        static_cast<int>(std::clamp<std::int64_t>(most, 1, kMostLostPiecesOfAnySplit)));
}

void SplitBySizeTab::takeNamedSize(qint64 bytes) {
    // The largest unit is tried first. A size that is a whole number of gigabyte units shows in
    // GB, even though it would also divide evenly into MB and KB.
    for (const SizeUnit unit : {SizeUnit::Gigabytes, SizeUnit::Megabytes, SizeUnit::Kilobytes}) {
        if (bytes % BytesPerUnit(unit) == 0) {
            m_pieceSizeEdit->setText(QString::number(bytes / BytesPerUnit(unit)));
            m_unitCombo->setCurrentIndex(m_unitCombo->findData(static_cast<int>(unit)));
            return;
        }
    }
    // No unit divides the size evenly, so it is shown in plain bytes.
    m_pieceSizeEdit->setText(QString::number(bytes));
    m_unitCombo->setCurrentIndex(m_unitCombo->findData(static_cast<int>(SizeUnit::Bytes)));
}

SizeUnit SplitBySizeTab::chosenUnit() const {
    // Nothing chosen counts as bytes.
    if (m_unitCombo->currentIndex() < 0) return SizeUnit::Bytes;
    return static_cast<SizeUnit>(m_unitCombo->currentData().toInt());
}

}  // namespace tavrin
