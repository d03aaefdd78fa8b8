#pragma once

#include <QString>
#include <functional>

class QWidget;

// Button codes returned by ShowMessageWithBeep.
enum MessageAnswer : int {
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerYes = 6,
    AnswerNo = 7,
};

// Kinds: 0 information "OK", 1 question "&Ja"/"&Nein", 2 warning "&Ja"/"&Nein"/"Abbrechen",
// 3 error "OK", 4 plain box "OK"; any other kind acts as 0. Sounds the matching desktop sound.
int ShowMessageWithBeep(int kind, const QString& text, QWidget* parent = nullptr);

// Test hook: while set, no box is shown and no sound played; the hook sees kind and
// text and returns the answer.
using MessageHook = std::function<int(int kind, const QString& text)>;
void SetMessageHook(MessageHook hook);

// A file name to save to, asked with the desktop's file dialog; empty when cancelled.
QString ChooseSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                           const QString& filter);

// Test hook for file choices: while set, the hook answers in place of the dialog.
using FileChoiceHook = std::function<QString(const QString& caption, const QString& suggestedPath)>;
void SetFileChoiceHook(FileChoiceHook hook);
