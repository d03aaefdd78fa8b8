#pragma once

#include <QString>
#include <functional>

class QWidget;

// Kinds of message box, each with its icon, caption, buttons and desktop sound.
enum class MessageKind {
    Information,  // "Information", "OK"
    Confirmation, // "Bestätigen", "&Ja" / "&Nein"
    Warning,      // "Warnung", "&Ja" / "&Nein" / "Abbrechen"
    Error,        // "Fehler", "OK"
    Plain,        // the program's title, no icon, "OK"
    // "Bestätigen", "&Ja" / "&Nein" with "&Nein" the default: before work would be lost.
    CautiousConfirmation,
};

// The button that closed a box.
enum class MessageAnswer {
    Ok,
    Cancel,
    Yes,
    No,
};

// Shows the box of the kind and sounds the matching desktop sound; a kind outside the list
// acts as MessageKind::Information. Returns the button that closed the box.
MessageAnswer ShowMessageWithBeep(MessageKind kind, const QString& text, QWidget* parent = nullptr);

// Test hook: while set, no box is shown and no sound played; the hook sees kind and
// text and returns the answer.
using MessageHook = std::function<MessageAnswer(MessageKind kind, const QString& text)>;
void SetMessageHook(MessageHook hook);
