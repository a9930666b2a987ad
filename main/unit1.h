// The main window: three tabs (split by size, split by lines, join), the
// progress bar, the Exit button and the About link.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <exception>

#include "labeled_edit.h"
#include "list_box.h"
#include "modal_ui.h"
#include "progress_bar_sink.h"
#include "spin_edit.h"

namespace tavrin {
class BalloonControl;
}

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(ModalUi& modalUi, QWidget* parent = nullptr);
    ~TForm1() override;

    // Frame.
    QLabel* Label2;
    QTabWidget* PageControl1;
    QProgressBar* ProgressBar1;
    QPushButton* Button2;
    FileDialogSettings OpenDialog1;
    FileDialogSettings SaveDialog1;
    tavrin::BalloonControl* BalloonControl1;

    // Split Binary File.
    QWidget* TabSheet1;
    LabeledEdit* LabeledEdit1;
    QToolButton* SpeedButton1;
    QLabel* Label1;
    LabeledEdit* LabeledEdit3;
    QToolButton* SpeedButton2;
    LabeledEdit* LabeledEdit2;
    QComboBox* ComboBox1;
    QLabel* Label4;
    QPushButton* Button1;

    // Split Text File.
    QWidget* TabSheet2;
    LabeledEdit* TxLabeledEdit1;
    QToolButton* TxSpeedButton1;
    LabeledEdit* TxLabeledEdit2;
    QToolButton* TxSpeedButton2;
    QLabel* Label3;
    SpinEdit* TxSpinEdit1;
    QLabel* Label5;
    QPushButton* TxButton1;

    // Join File.
    QWidget* TabSheet3;
    QPushButton* JBitBtn1;
    QPushButton* jBitBtn2;
    QPushButton* jButton1;
    LabeledEdit* jLabeledEdit1;
    QToolButton* jSpeedButton1;
    ListBox* jListBox1;
    QToolButton* jSpeedButton2;
    QToolButton* jSpeedButton3;
    QToolButton* jSpeedButton4;

    // Handlers, one per user action.
    void FormActivate();
    void Button1Click();
    void Button2Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Label2Click();
    void TxSpeedButton1Click();
    void TxSpeedButton2Click();
    void TxButton1Click();
    void JBitBtn1Click();
    void jBitBtn2Click();
    void jButton1Click();
    void jSpeedButton1Click();
    void jSpeedButton2Click();
    void jSpeedButton3Click();
    void jSpeedButton4Click();

    // The general handler: every exception leaving a handler ends here and
    // is shown in the error box; the window stays usable.
    void ShowException(const std::exception& error);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildFrame();
    void BuildSplitBinaryTab();
    void BuildSplitTextTab();
    void BuildJoinTab();
    void BuildAboutBalloon();
    void SetKeyboardOrder();
    // Connects a button to a handler run under the general handler.
    void Wire(QAbstractButton* button, void (TForm1::*handler)());
    void RunHandler(void (TForm1::*handler)());
    // Runs an operation; a close asked for meanwhile happens afterwards.
    template <class Operation>
    void RunOperation(Operation&& operation);
    QString ChooseOutputDirectory();
    // The input pickers of the two split tabs: the shared open dialog with
    // one file, the path into input and its folder into outputDir.
    bool PickInput(const QString& title, LabeledEdit* input, LabeledEdit* outputDir);

    ModalUi& modalUi_;
    ProgressBarSink progress_;
    bool busy_ = false;
    bool closePending_ = false;
};
