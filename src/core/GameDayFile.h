#pragma once

#include "GameDay.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// A game day on disk: 18 records of 110 bytes, no header, nothing in between.
inline constexpr int GameDayRecordSize = 110;
inline constexpr int GameDayRecordCount = 18;
inline constexpr int GameDayFileSize = GameDayRecordSize * GameDayRecordCount; // 1980
inline constexpr int FileVersionCapacity = 12;

// "Bowling_yyyymmdd.BWL", without folder.
QString GameDayFileName(const QDate& date);

// "Bowling_" + eight characters + ".BWL", in any letter case: what the cashier saved or
// copied in, whether or not the eight characters make a date. No folder.
bool IsGameDayFileName(QStringView name);
// The same for a name of ASCII letters only, as a folder lists it.
bool IsGameDayFileName(QLatin1StringView name);

// The eight characters before the last four of a game-day file's path or name, read as
// yyyymmdd; an invalid date when they are not eight digits of an existing date.
QDate DateFromGameDayFileName(const QString& path);

// "Bowling-Ergebnisse vom d. MMMM yyyy" in German; "Bowling-Ergebnisse"
// for an invalid date.
QString GameDayHeading(const QDate& date);

// "dd.MM.yyyy", the form in which the game day keeps its date; empty for an invalid date.
QString GameDayDateText(const QDate& date);
// Reads "dd.MM.yyyy" (one-digit day and month accepted); invalid when it is none.
QDate GameDayDateFromText(const QString& text);

struct GameDayFilePlayer {
    QString Name;
    QString PaymentClass = PaymentClassFull;
    int Pins = 0;
    int StrikesOfOthers = 0;
    int Fouls = 0;
    ThrowSheetBytes ThrowSheet{};

    bool operator==(const GameDayFilePlayer&) const = default;
};

// What a game-day file holds.
struct GameDayFileContent {
    std::array<std::uint8_t, PlayerCount> Participation{};
    // Only when record 1 carries the tag "KOEF".
    bool HasRates = false;
    Cents PinRate = 0;
    Cents StrikeRate = 0;
    Cents FoulRate = 0;
    std::array<GameDayFilePlayer, PlayerCount> Players;

    bool operator==(const GameDayFileContent&) const = default;
};

// The 1980 bytes of a game day. Values the format cannot hold (a name longer than 15
// characters or outside Windows-1252, a payment class other than 1 or 2, a count outside
// 0..65535, a rate outside 0..655.35) give std::nullopt and a German message in *error;
// nothing is cut.
std::optional<QByteArray> EncodeGameDayFile(const GameDay& day, const QString& fileVersion, QString* error);

// Any 1980 bytes decode; any other size gives std::nullopt. A name length above 15 reads
// 15 characters, a payment class other than 1 or 2 reads as "1", a participation byte
// other than 1 as absent.
std::optional<GameDayFileContent> DecodeGameDayFile(const QByteArray& bytes);

// Replaces the game day's players, participation and, when the file has them, rates.
// Date, variant and violation fee stay.
void ApplyGameDayFileContent(GameDay& day, const GameDayFileContent& content);

// Writes through the checked file writer: a failed save leaves an earlier file of that name
// whole, and a link of that name is refused. On failure returns false and a German message
// in *error ("I/O-Fehler <code>", the file and the system's reason, for the system's failures).
bool WriteGameDayFile(const QString& path, const GameDay& day, const QString& fileVersion, QString* error);

struct GameDayReadResult {
    enum Status {
        Accepted,
        OpenFailed, // ErrorCode holds the system's error code
        WrongSize,  // also a folder, pipe or device of that name
        IsLink,     // never followed: only files that lie in the folder itself are read
    };
    Status Outcome = WrongSize;
    int ErrorCode = 0;
    GameDayFileContent Content;
};

GameDayReadResult ReadGameDayFile(const QString& path);

// Why a file was not read, in one German line: "Zugriffsfehler auf Bowlingdaten (Fehler
// <code>)", "Datendatei nicht korrekt !" or the text for a link; empty when it was accepted.
QString GameDayReadProblem(const GameDayReadResult& result);

// Windows-1252 at the file boundary. Bytes without a character of their own (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the control characters of the same code, so every byte
// sequence survives decoding and encoding again.
QString DecodeWindows1252(const QByteArray& bytes);
// std::nullopt when the text has a character Windows-1252 cannot hold.
std::optional<QByteArray> EncodeWindows1252(const QString& text);
