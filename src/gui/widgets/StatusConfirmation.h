#pragma once

#include <QString>

class QLabel;
class QWidget;

// A short line at the foot of a window that says what just happened (where an export was
// written) and fades by itself: nothing to click away. A new line replaces the one shown.
// The line is the window's child "LabelStatusMeldung", shown as plain text.
void ShowStatusConfirmation(QWidget* window, const QString& text);

// "Gespeichert: <file>", the file as the system writes its paths.
void ConfirmExport(QWidget* window, const QString& path);

// The line a window shows, or null when it never showed one.
QLabel* StatusConfirmationLabel(QWidget* window);

// Tests shorten how long the line stays and fades (milliseconds); 0 restores the defaults.
void SetStatusConfirmationTimesForTesting(int holdMs, int fadeMs);
