#pragma once

#include "GameDay.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The game day as typed so far, kept on disk after every change so that a crash or a power
// cut loses nothing; gone again after a save or a normal end.
struct RecoveryState {
    GameDay Day;
    // The main window's heading above the grid.
    QString Heading;
    // The date of the file that holds the game day as shown (loaded or saved), if any.
    QDate FileDate;
    // When the state was written.
    QDateTime WrittenAt;
};

// "Kegloria-Wiederherstellung.json": never the name of a game day.
QString RecoveryFileName();
// Where a recovery file the user declined is kept until the next save.
QString DeclinedRecoveryFileName();
// A damaged recovery file is kept under this name, with the time it was found.
QString DamagedRecoveryFileName(const QDateTime& foundAt);

// Every field as it is, in UTF-8 JSON: names beyond what a game-day file can hold survive too.
QByteArray EncodeRecoveryFile(const RecoveryState& state);
// std::nullopt for anything that is not a whole, valid recovery file.
std::optional<RecoveryState> DecodeRecoveryFile(const QByteArray& bytes);
