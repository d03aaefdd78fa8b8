/*
 * Converts a game day to and from its fixed 1980-byte file and handles the file's name and date.
 * Saving encodes the whole day in memory and only then hands the bytes to the file writer. Loading
 * reads the file, decodes it into a GameDayFileContent and leaves the caller to copy that into a
 * day with ApplyGameDayFileContent. Encoder and decoder use the same offsets, so a layout change
 * must be made in both. Encoding refuses unsuitable player data, while decoding maps odd bytes to
 * usable values.
 */
#include "GameDayFile.h"

#include "CheckedFile.h"
#include "TextProcedures.h"

#include <algorithm>
#include <iterator>

namespace
{

const char* const RatesTag = "KOEF";

// Header record: version text at 0 (capacity 12), participation at 13..28.
constexpr int ParticipationOffset = 13;
// Tariff and player records share these offsets.
constexpr int CountOffsets[3] = {18, 20, 22};
// Directly follows the name field: the length byte at 0 and 15 characters at 1..15.
constexpr int PaymentClassOffset = 16;
constexpr int ThrowSheetOffset = 24;

// Characters for the bytes 0x80..0x9F in order, the only range where Windows-1252 differs from
// Latin-1. The encoder searches the same table backwards, so each entry must stay unique.
constexpr char16_t Windows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The encoder and decoder work on the raw bytes: they run for every file of a season.
quint16 readWord(const char* record, int offset)
{
    // Low byte first: 0x2C 0x01 reads as 0x012C = 300. The quint8 casts matter where char is
    // signed, since a byte from 0x80 up would otherwise spread its sign bit over the high byte.
    return quint16(quint8(record[offset]) | (quint8(record[offset + 1]) << 8));
}

void writeWord(char* record, int offset, int value)
{
    // Keeps only the low 16 bits, so callers check the range 0..65535 first.
    record[offset] = char(value & 0xFF);
    record[offset + 1] = char((value >> 8) & 0xFF);
}

QString decodeWindows1252(const char* bytes, qsizetype length)
{
    QString text(length, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < length; ++i) {
        const quint8 b = quint8(bytes[i]);
        // Outside 0x80..0x9F the byte value is itself the Unicode code.
        out[i] = b >= 0x80 && b < 0xA0 ? QChar(Windows1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

std::optional<char> encodeWindows1252(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    // U+0080 ends up here and is refused, because byte 0x80 stands for the euro sign; U+0081 is in
    // the table and goes back to 0x81.
    const auto found = std::find(std::begin(Windows1252High), std::end(Windows1252High), u);
    if (found == std::end(Windows1252High))
        return std::nullopt;
    // The index gives the byte: the euro sign at index 0 becomes 0x80, U+0178 at index 31 becomes
    // 0x9F.
    return char(0x80 + (found - std::begin(Windows1252High)));
}

QString countError()
{
    return QStringLiteral("Bereichsüberschreitung");
}

} // namespace

// A fixed table rather than the system's codec: the same result on every system, and fast
// enough to decode thousands of files.
QString DecodeWindows1252(const QByteArray& bytes)
{
    return decodeWindows1252(bytes.constData(), bytes.size());
}

std::optional<QByteArray> EncodeWindows1252(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<char> c = encodeWindows1252(text.at(i));
        if (!c)
            return std::nullopt;
        out[i] = *c;
    }
    return bytes;
}

QString GameDayFileName(const QDate& date)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // getDate sets all three parts to 0 for an invalid date, which therefore also takes this
    // branch and gives "Bowling_.BWL", a name IsGameDayFileName rejects.
    if (year < 1 || year > 9999)
        return QStringLiteral("Bowling_") + date.toString(QStringLiteral("yyyyMMdd")) +
               QStringLiteral(".BWL");
    // Digit by digit: a folder of many thousand game days names each of them.
    QString name = QStringLiteral("Bowling_yyyyMMdd.BWL");
    // data() detaches the string from the literal, so the placeholder can be overwritten in place;
    // 8 is the length of "Bowling_".
    QChar* digits = name.data() + 8;
    // Four two-digit groups fill the eight places: 7 March 2024 gives 20, 24, 03, 07.
    for (int value : {year / 100, year % 100, month, day}) {
        *digits++ = QLatin1Char(char('0' + value / 10));
        *digits++ = QLatin1Char(char('0' + value % 10));
    }
    return name;
}

namespace
{
template <typename View> bool isGameDayFileName(View name)
{
    // 20 = 8 for the prefix + 8 free characters + 4 for the ending. The exact size also keeps
    // prefix and ending from overlapping.
    return name.size() == 20 && name.startsWith(QLatin1StringView("bowling_"), Qt::CaseInsensitive) &&
           name.endsWith(QLatin1StringView(".bwl"), Qt::CaseInsensitive);
}
} // namespace

bool IsGameDayFileName(QStringView name)
{
    return isGameDayFileName(name);
}

bool IsGameDayFileName(QLatin1StringView name)
{
    return isGameDayFileName(name);
}

QDate DateFromGameDayFileName(const QString& path)
{
    if (path.size() < 12)
        return {};
    // Counted from the end, so a folder in front does not matter: in "Bowling_20240307.BWL" the
    // last 12 characters start with the digits. Prefix and ending are not checked here.
    const QStringView digits = QStringView(path).mid(path.size() - 12, 8);
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    // Eight digits that name no real day, such as 20240230, give an invalid QDate.
    return QDate(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
}

QString GameDayHeading(const QDate& date)
{
    if (!date.isValid())
        return QStringLiteral("Bowling-Ergebnisse");
    return QStringLiteral("Bowling-Ergebnisse vom ") + LongGermanDate(date);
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
    // The year needs four characters, so "7.3.24" is refused instead of being read as the year 24.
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

    // The zero fill defines every byte that is not written below, such as the rest of a short
    // name, so equal days give equal files.
    QByteArray bytes(GameDayFileSize, '\0');
    char* const file = bytes.data();

    // Record 0: version text and participation.
    const QString version = fileVersion.left(FileVersionCapacity);
    // A length byte, then the characters; at most 12, so they end right before the participation
    // bytes at 13. A character that cannot be encoded becomes '?' here, whereas in a player name
    // it fails the save.
    file[0] = char(version.size());
    for (qsizetype i = 0; i < version.size(); ++i)
        file[1 + i] = encodeWindows1252(version.at(i)).value_or('?');
    for (int n = 1; n <= PlayerCount; ++n)
        file[ParticipationOffset + n - 1] = char(day.player(n).Participation == 1 ? 1 : 0);

    // Record 1: rates in cents, which are the file's hundredths.
    char* const tariffs = file + GameDayRecordSize;
    // The tag is stored like the names, length byte first; the decoder accepts the rates only if
    // length and letters both match.
    tariffs[0] = char(4);
    std::copy_n(RatesTag, 4, tariffs + 1);
    const Cents rates[3] = {day.Tariffs.PinRate, day.Tariffs.StrikeRate, day.Tariffs.FoulRate};
    for (int i = 0; i < 3; ++i) {
        // Checked before writeWord, which would otherwise wrap silently: 65536 would be stored as
        // 0.
        if (rates[i] < 0 || rates[i] > 65535)
            return fail(countError());
        writeWord(tariffs, CountOffsets[i], int(rates[i]));
    }

    for (int n = 1; n <= PlayerCount; ++n) {
        const PlayerSlot& p = day.player(n);
        // Records 0 and 1 are taken, so player 1 starts at byte 220 and player 16 at 1870, ending
        // exactly at 1980.
        char* const record = file + GameDayRecordSize * (n + 1);

        // One byte a character: the encoded name is as long as the name.
        for (qsizetype i = 0; i < p.Name.size(); ++i) {
            const std::optional<char> c = encodeWindows1252(p.Name.at(i));
            if (!c)
                return fail(QStringLiteral("Der Name \"%1\" von Spieler %2 enthält Zeichen, die in der "
                                           "Datei nicht gespeichert werden können.")
                                .arg(p.Name)
                                .arg(n));
            // The loop runs over the whole name, so an unsuitable character is reported even in a
            // name that is too long. This limit keeps such a name from running into the payment
            // class at 16 before the length check refuses it.
            if (i < NameCapacity)
                record[1 + i] = *c;
        }
        if (p.Name.size() > NameCapacity)
            return fail(QStringLiteral("Der Name \"%1\" von Spieler %2 ist länger als %3 Zeichen.")
                            .arg(p.Name)
                            .arg(n)
                            .arg(NameCapacity));
        record[0] = char(p.Name.size());

        bool isNumber = false;
        // Text that is no number and a number other than 1 or 2 get different messages.
        const int paymentClass = p.PaymentClass.toInt(&isNumber);
        if (!isNumber)
            return fail(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(p.PaymentClass));
        if (paymentClass != 1 && paymentClass != 2)
            return fail(countError());
        record[PaymentClassOffset] = char(paymentClass);

        const int counts[3] = {p.Pins, p.StrikesOfOthers, p.Fouls};
        for (int i = 0; i < 3; ++i) {
            if (counts[i] < 0 || counts[i] > 65535)
                return fail(countError());
            writeWord(record, CountOffsets[i], counts[i]);
        }
        // Copied unchecked as raw bytes; the sheet must fit between offset 24 and the record's end
        // at 110.
        std::copy(p.ThrowSheet.begin(), p.ThrowSheet.end(), record + ThrowSheetOffset);
    }
    return bytes;
}

std::optional<GameDayFileContent> DecodeGameDayFile(const QByteArray& bytes)
{
    // This check makes every fixed offset below lie inside the buffer; nothing later tests bounds.
    if (bytes.size() != GameDayFileSize)
        return std::nullopt;
    const char* const file = bytes.constData();
    GameDayFileContent content;

    for (int n = 1; n <= PlayerCount; ++n)
        content.Participation[n - 1] = file[ParticipationOffset + n - 1] == 1 ? 1 : 0;

    const char* const tariffs = file + GameDayRecordSize;
    // Without the tag the rates stay 0 and HasRates stays false, which tells
    // ApplyGameDayFileContent to keep the day's own rates.
    if (tariffs[0] == 4 && std::equal(RatesTag, RatesTag + 4, tariffs + 1)) {
        content.HasRates = true;
        content.PinRate = readWord(tariffs, CountOffsets[0]);
        content.StrikeRate = readWord(tariffs, CountOffsets[1]);
        content.FoulRate = readWord(tariffs, CountOffsets[2]);
    }

    for (int n = 1; n <= PlayerCount; ++n) {
        GameDayFilePlayer& p = content.Players[n - 1];
        const char* const record = file + GameDayRecordSize * (n + 1);
        // The length is read unsigned: a damaged byte 200 gives min(200, 15) = 15, while a signed
        // char would make it negative.
        p.Name = decodeWindows1252(record + 1, std::min(int(quint8(record[0])), NameCapacity));
        p.PaymentClass = record[PaymentClassOffset] == 2 ? PaymentClassHalf : PaymentClassFull;
        p.Pins = readWord(record, CountOffsets[0]);
        p.StrikesOfOthers = readWord(record, CountOffsets[1]);
        p.Fouls = readWord(record, CountOffsets[2]);
        std::copy_n(record + ThrowSheetOffset, ThrowSheetSize, p.ThrowSheet.begin());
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
        // Taken over as read, which can be up to 65535; the limit of 300 is not applied here.
        slot.Pins = p.Pins;
        slot.StrikesOfOthers = p.StrikesOfOthers;
        slot.Fouls = p.Fouls;
        slot.ThrowSheet = p.ThrowSheet;
    }
}

bool WriteGameDayFile(const QString& path, const GameDay& day, const QString& fileVersion, QString* error)
{
    // Encoding comes first, so a day that cannot be encoded never touches the file on disk; *error
    // is then already filled.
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
        // Only a file that was really read goes on to decoding; the other outcomes have returned
        // with empty content.
        break;
    }
    // A regular file of the wrong length is recognised here, by the decoder's size check.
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
