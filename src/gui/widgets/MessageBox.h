#pragma once

#include <QString>
#include <functional>

class QWidget;

// Kinds of message box, each with its icon, caption, buttons and desktop sound.
enum MessageKind : int {
    MessageInformation = 0,  // "Information", "OK"
    MessageConfirmation = 1, // "Bestätigen", "&Ja" / "&Nein"
    MessageWarning = 2,      // "Warnung", "&Ja" / "&Nein" / "Abbrechen"
    MessageError = 3,        // "Fehler", "OK"
    MessagePlain = 4,        // the program's title, no icon, "OK"
    // "Bestätigen", "&Ja" / "&Nein" with "&Nein" the default: before work would be lost.
    MessageCautiousConfirmation = 5,
};

// Button codes returned by ShowMessageWithBeep.
enum MessageAnswer : int {
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerYes = 6,
    AnswerNo = 7,
};

// Shows the box of the kind and sounds the matching desktop sound; a kind outside the list
// acts as MessageInformation. Returns the code of the button that closed the box.
int ShowMessageWithBeep(MessageKind kind, const QString& text, QWidget* parent = nullptr);

// Test hook: while set, no box is shown and no sound played; the hook sees kind and
// text and returns the answer.
using MessageHook = std::function<int(MessageKind kind, const QString& text)>;
void SetMessageHook(MessageHook hook);
