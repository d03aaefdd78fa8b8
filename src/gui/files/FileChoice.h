#pragma once

#include <QString>
#include <functional>

class QWidget;

// A file name to save to, asked with the desktop's file dialog; empty when cancelled.
QString ChooseSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                           const QString& filter);

// Test hook for file choices: while set, the hook answers in place of the dialog.
using FileChoiceHook = std::function<QString(const QString& caption, const QString& suggestedPath)>;
void SetFileChoiceHook(FileChoiceHook hook);
