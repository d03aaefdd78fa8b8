#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

class QWidget;
struct GameDay;

struct SaveFlowResult {
    // False when the date dialog was cancelled: nothing saved, nothing changed.
    bool dateChosen = false;
    // "Bowling-Ergebnisse vom d. MMMM yyyy" of the chosen date; also when the write failed.
    QString heading;
    // The chosen date; invalid when the dialog was cancelled.
    QDate date;
    bool written = false;
    // What was written.
    QByteArray bytes;
};

// "&Speichern": asks for the date and writes the game day into the data folder. A file of that
// date that holds another game day is replaced only after the user's yes; one that holds the
// same bytes, or what `previous` (this window's last save) wrote there, is replaced at once.
// Failures are reported to the user here.
SaveFlowResult RunSaveFlow(QWidget* parent, GameDay& day, const SaveFlowResult* previous = nullptr);

// "Speichern unter …" while the data folder can only be read: asks for the date and a file in
// another folder and writes the game day there, so that typed work is never only discardable.
// The data folder itself is refused: its lock belongs to another copy. True when written.
bool RunSaveElsewhereFlow(QWidget* parent, GameDay& day);

struct LoadFlowResult {
    // True when the game day was replaced by the file's content; the caller then shows it
    // again and recomputes.
    bool loaded = false;
    // The heading for the loaded date ("Bowling-Ergebnisse" when the name holds no date).
    QString heading;
};

// "&Laden": lets the user pick a game-day file of the data folder and puts its content and
// date into the game day. Failures are reported to the user here and change nothing.
LoadFlowResult RunLoadFlow(QWidget* parent, GameDay& day);
