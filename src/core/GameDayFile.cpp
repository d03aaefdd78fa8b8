#include "GameDayFile.h"

#include "CheckedFile.h"

#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace
{

const char* const RatesTag = "KOEF";

// Header record: version text at 0 (capacity 12), participation at 13..28.
constexpr int ParticipationOffset = 13;
// Tariff and player records share these offsets.
constexpr int CountOffsets[3] = {18, 20, 22};
constexpr int PaymentClassOffset = 16;
constexpr int ThrowSheetOffset = 24;

constexpr char16_t Windows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

quint16 readWord(const QByteArray& bytes, int offset)
{
    return quint16(quint8(bytes[offset]) | (quint8(bytes[offset + 1]) << 8));
}

void writeWord(QByteArray& bytes, int offset, int value)
{
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char((value >> 8) & 0xFF);
}

QString countError()
{
    return QStringLiteral("Bereichsüberschreitung");
}

} // namespace

namespace GameDayFileDetail
{

// Used where the Qt build has no Windows-1252 codec (a build without ICU).
QString DecodeWindows1252Table(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const quint8 b = quint8(c);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(Windows1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

std::optional<QByteArray> EncodeWindows1252Table(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(char(u));
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32 && found < 0; ++i)
            if (Windows1252High[i] == u)
                found = i;
        if (found < 0)
            return std::nullopt;
        bytes.append(char(0x80 + found));
    }
    return bytes;
}

} // namespace GameDayFileDetail

QString DecodeWindows1252(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return GameDayFileDetail::DecodeWindows1252Table(bytes);
    return decoder.decode(bytes);
}

std::optional<QByteArray> EncodeWindows1252(const QString& text)
{
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return GameDayFileDetail::EncodeWindows1252Table(text);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError() || bytes.size() != text.size())
        return std::nullopt;
    return bytes;
}

QString GameDayFileName(const QDate& date)
{
    return QStringLiteral("Bowling_") + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".BWL");
}

QDate DateFromGameDayFileName(const QString& path)
{
    if (path.size() < 12)
        return {};
    const QString digits = path.mid(path.size() - 12, 8);
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    return QDate(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
}

QString GameDayHeading(const QDate& date)
{
    if (!date.isValid())
        return QStringLiteral("Bowling-Ergebnisse");
    return QStringLiteral("Bowling-Ergebnisse vom ") +
           QLocale().toString(date, QStringLiteral("d. MMMM yyyy"));
}

QString GameDayDateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QDate GameDayDateFromText(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    bool okDay = false, okMonth = false, okYear = false;
    const int day = parts[0].toInt(&okDay);
    const int month = parts[1].toInt(&okMonth);
    const int year = parts[2].toInt(&okYear);
    if (!okDay || !okMonth || !okYear || parts[2].size() != 4)
        return {};
    return QDate(year, month, day);
}

std::optional<QByteArray> EncodeGameDayFile(const GameDay& day, const QString& fileVersion, QString* error)
{
    auto fail = [error](const QString& message) -> std::optional<QByteArray> {
        if (error)
            *error = message;
        return std::nullopt;
    };

    QByteArray bytes(GameDayFileSize, '\0');

    // Record 0: version text and participation.
    QByteArray version;
    for (QChar ch : fileVersion.left(FileVersionCapacity))
        version.append(EncodeWindows1252(QString(ch)).value_or(QByteArrayLiteral("?")));
    bytes[0] = char(version.size());
    for (int i = 0; i < version.size(); ++i)
        bytes[1 + i] = version[i];
    for (int n = 1; n <= PlayerCount; ++n)
        bytes[ParticipationOffset + n - 1] = char(day.player(n).Participation == 1 ? 1 : 0);

    // Record 1: rates in cents, which are the file's hundredths.
    const int tariffs = GameDayRecordSize;
    bytes[tariffs] = char(4);
    for (int i = 0; i < 4; ++i)
        bytes[tariffs + 1 + i] = RatesTag[i];
    const Cents rates[3] = {day.Tariffs.PinRate, day.Tariffs.StrikeRate, day.Tariffs.FoulRate};
    for (int i = 0; i < 3; ++i) {
        if (rates[i] < 0 || rates[i] > 65535)
            return fail(countError());
        writeWord(bytes, tariffs + CountOffsets[i], int(rates[i]));
    }

    for (int n = 1; n <= PlayerCount; ++n) {
        const PlayerSlot& p = day.player(n);
        const int record = GameDayRecordSize * (n + 1);

        const std::optional<QByteArray> name = EncodeWindows1252(p.Name);
        if (!name)
            return fail(QStringLiteral("Der Name \"%1\" von Spieler %2 enthält Zeichen, die in der "
                                       "Datei nicht gespeichert werden können.")
                            .arg(p.Name)
                            .arg(n));
        if (name->size() > NameCapacity)
            return fail(QStringLiteral("Der Name \"%1\" von Spieler %2 ist länger als %3 Zeichen.")
                            .arg(p.Name)
                            .arg(n)
                            .arg(NameCapacity));
        bytes[record] = char(name->size());
        for (int i = 0; i < name->size(); ++i)
            bytes[record + 1 + i] = (*name)[i];

        bool isNumber = false;
        const int paymentClass = p.PaymentClass.toInt(&isNumber);
        if (!isNumber)
            return fail(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(p.PaymentClass));
        if (paymentClass != 1 && paymentClass != 2)
            return fail(countError());
        bytes[record + PaymentClassOffset] = char(paymentClass);

        const int counts[3] = {p.Pins, p.StrikesOfOthers, p.Fouls};
        for (int i = 0; i < 3; ++i) {
            if (counts[i] < 0 || counts[i] > 65535)
                return fail(countError());
            writeWord(bytes, record + CountOffsets[i], counts[i]);
        }
        for (int i = 0; i < ThrowSheetSize; ++i)
            bytes[record + ThrowSheetOffset + i] = char(p.ThrowSheet[i]);
    }
    return bytes;
}

std::optional<GameDayFileContent> DecodeGameDayFile(const QByteArray& bytes)
{
    if (bytes.size() != GameDayFileSize)
        return std::nullopt;
    GameDayFileContent content;

    for (int n = 1; n <= PlayerCount; ++n)
        content.Participation[n - 1] = bytes[ParticipationOffset + n - 1] == 1 ? 1 : 0;

    const int tariffs = GameDayRecordSize;
    if (bytes.mid(tariffs, 5) == QByteArray("\x04") + RatesTag) {
        content.HasRates = true;
        content.PinRate = readWord(bytes, tariffs + CountOffsets[0]);
        content.StrikeRate = readWord(bytes, tariffs + CountOffsets[1]);
        content.FoulRate = readWord(bytes, tariffs + CountOffsets[2]);
    }

    for (int n = 1; n <= PlayerCount; ++n) {
        GameDayFilePlayer& p = content.Players[n - 1];
        const int record = GameDayRecordSize * (n + 1);
        const int length = std::min(int(quint8(bytes[record])), NameCapacity);
        p.Name = DecodeWindows1252(bytes.mid(record + 1, length));
        p.PaymentClass = bytes[record + PaymentClassOffset] == 2 ? PaymentClassHalf : PaymentClassFull;
        p.Pins = readWord(bytes, record + CountOffsets[0]);
        p.StrikesOfOthers = readWord(bytes, record + CountOffsets[1]);
        p.Fouls = readWord(bytes, record + CountOffsets[2]);
        for (int i = 0; i < ThrowSheetSize; ++i)
            p.ThrowSheet[i] = quint8(bytes[record + ThrowSheetOffset + i]);
    }
    return content;
}

void ApplyGameDayFileContent(GameDay& day, const GameDayFileContent& content)
{
    for (int n = 1; n <= PlayerCount; ++n)
        day.player(n).Participation = content.Participation[n - 1];
    if (content.HasRates) {
        day.Tariffs.PinRate = content.PinRate;
        day.Tariffs.StrikeRate = content.StrikeRate;
        day.Tariffs.FoulRate = content.FoulRate;
    }
    for (int n = 1; n <= PlayerCount; ++n) {
        PlayerSlot& slot = day.player(n);
        const GameDayFilePlayer& p = content.Players[n - 1];
        slot.Name = p.Name;
        slot.PaymentClass = p.PaymentClass;
        slot.Pins = p.Pins;
        slot.StrikesOfOthers = p.StrikesOfOthers;
        slot.Fouls = p.Fouls;
        slot.ThrowSheet = p.ThrowSheet;
    }
}

bool WriteGameDayFile(const QString& path, const GameDay& day, const QString& fileVersion, QString* error)
{
    const std::optional<QByteArray> bytes = EncodeGameDayFile(day, fileVersion, error);
    if (!bytes)
        return false;
    const FileWriteResult written = WriteFileReplacing(path, *bytes);
    if (!written.Written && error)
        *error = written.Message;
    return written.Written;
}

GameDayReadResult ReadGameDayFile(const QString& path)
{
    GameDayReadResult result;
    const FileReadResult file = ReadRegularFile(path, GameDayFileSize);
    switch (file.Outcome) {
    case FileReadResult::OpenFailed:
        result.Outcome = GameDayReadResult::OpenFailed;
        result.ErrorCode = file.ErrorCode;
        return result;
    case FileReadResult::IsLink:
        result.Outcome = GameDayReadResult::IsLink;
        return result;
    case FileReadResult::NotRegular:
        result.Outcome = GameDayReadResult::WrongSize;
        return result;
    case FileReadResult::Read:
        break;
    }
    const std::optional<GameDayFileContent> content = DecodeGameDayFile(file.Bytes);
    if (!content) {
        result.Outcome = GameDayReadResult::WrongSize;
        return result;
    }
    result.Outcome = GameDayReadResult::Accepted;
    result.Content = *content;
    return result;
}

QString GameDayReadProblem(const GameDayReadResult& result)
{
    switch (result.Outcome) {
    case GameDayReadResult::Accepted:
        return {};
    case GameDayReadResult::OpenFailed:
        return QStringLiteral("Zugriffsfehler auf Bowlingdaten (Fehler %1)").arg(result.ErrorCode);
    case GameDayReadResult::IsLink:
        return QStringLiteral(
            "Die Datei ist eine Verknüpfung (ein Link) und wird nicht gelesen; gelesen werden "
            "nur Dateien, die im Datenverzeichnis selbst liegen.");
    case GameDayReadResult::WrongSize:
        break;
    }
    return QStringLiteral("Datendatei nicht korrekt !");
}
