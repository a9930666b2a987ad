// Stands in for every modal part of the window: answers come from queues
// the test fills, and every request is recorded. Nothing ever blocks.
#pragma once

#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "window/modal_ui.h"

namespace tavrin::testing {

class ScriptedModalUi : public ModalUi {
  public:
    struct FileDialogCall {
        FileDialogKind kind;
        FileDialogSettings settings;
    };

    QStringList runFileDialog(QWidget*, FileDialogKind kind,
                              const FileDialogSettings& settings) override {
        fileDialogCalls.push_back({kind, settings});
        if (fileAnswers.empty()) return {};  // unscripted: cancelled
        QStringList answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }

    std::optional<QString> chooseDirectory(QWidget*, const QString& prompt) override {
        directoryPrompts.push_back(prompt);
        if (directoryAnswers.empty()) return std::nullopt;
        std::optional<QString> answer = directoryAnswers.front();
        directoryAnswers.pop_front();
        return answer;
    }

    void showNotice(const QString& text) override { notices.push_back(text); }
    void showError(const QString& text) override { errors.push_back(text); }
    bool askYesNo(QWidget*, const QString& text) override {
        questions.push_back(text);
        if (yesNoAnswers.empty()) return false;  // unscripted: the default, No
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }

    // Answers, consumed in order; an empty list or nullopt means "cancel".
    std::deque<QStringList> fileAnswers;
    std::deque<std::optional<QString>> directoryAnswers;
    std::deque<bool> yesNoAnswers;

    // What was asked and shown.
    std::vector<FileDialogCall> fileDialogCalls;
    QStringList directoryPrompts;
    QStringList notices;
    QStringList errors;
    QStringList questions;
};

}  // namespace tavrin::testing
