/*
 * Checks how game days are read from, written to and named as binary files, mostly against one
 * fixture with known contents. Bytes pass through ReadGameDayFile or DecodeGameDayFile into a
 * content object, which ApplyGameDayFileContent lays over an existing GameDay; EncodeGameDayFile
 * and WriteGameDayFile go the other way. Damaged input is a patched copy of the fixture, and
 * unsavable input is a loaded day with one value changed. The tests share the fixture and write
 * only into temporary folders. initTestCase must succeed first, because expected messages are
 * German and the patches count on the fixture's size.
 */
#include "FileSizeLimit.h"
#include "GameDayFile.h"
#include "Season.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace
{

// KEGLORIA_TEST_DATA has to be a string literal from the build, since it is joined to the file
// name at compile time. Tests that save over this day copy the file to a temporary folder first.
const QString FixturePath = QStringLiteral(KEGLORIA_TEST_DATA "/Bowling_20030305.BWL");

// Returns a fresh copy that callers may patch or resize. Q_ASSERT disappears in release builds, so
// there the size check in initTestCase is the one that counts.
QByteArray fixtureBytes()
{
    const QByteArray bytes = readAll(FixturePath);
    Q_ASSERT(bytes.size() == GameDayFileSize);
    return bytes;
}

// Byte offset of a field: record 0 header, 1 rates, 2..17 players 1..16.
int at(int record, int offset)
{
    // Player n sits in record n + 1, so at(3, 16) is offset 16 in the record of player 2. Code
    // that loops over players therefore passes n + 1.
    return GameDayRecordSize * record + offset;
}

// Builds a full sheet from its first few throws: the bytes go in from index 0 and the rest keeps
// the fill byte. The argument must not be longer than the sheet, because the loop runs over the
// argument's length.
ThrowSheetBytes sheetOf(const QByteArray& throwsA)
{
    ThrowSheetBytes sheet;
    sheet.fill(ThrowFillByte);
    for (int i = 0; i < throwsA.size(); ++i)
        sheet[i] = std::uint8_t(throwsA[i]);
    return sheet;
}

// A day whose values each exercise one point of the layout: an umlaut, the half payment class, a
// count above 255, the largest 16-bit count, an empty name and an absent player. What is not set
// here keeps GameDay's defaults, and writerLayout relies on those too, for example on
// participation 1 for the other players.
GameDay sampleDay()
{
    GameDay day;
    // Cents in the order pin, strike and foul rate; writerLayout expects them in that order in the
    // file.
    day.Tariffs = {27, 5, 10, 0};
    day.player(1).Name = QStringLiteral("Jürgen");
    day.player(1).PaymentClass = PaymentClassHalf;
    day.player(1).Pins = 250;
    day.player(1).StrikesOfOthers = 300;
    day.player(1).Fouls = 65535;
    // The literal is split because a hex escape takes every hex digit that follows: "\x147" would
    // be read as one escape instead of the byte 0x14 and the character 7.
    day.player(1).ThrowSheet = sheetOf("X\x14\x14"
                                       "7/");
    // The default name is not empty, so clearing it shows that an empty name is really stored and
    // loaded.
    day.player(2).Name.clear();
    day.player(3).Participation = 0;
    return day;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, initTestCase before the
// others. A slot ending in _data fills the table for the slot of the same name without that
// ending, which then runs once per row.
class TestGameDayFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void fixtureLoadsExactly();
    void fixtureSavesToTheSameBytes();
    void writerLayout();
    void otherSizesAreRejected_data();
    void otherSizesAreRejected();
    void openFailureGivesTheSystemCode();
    void untrustedBytes_data();
    void untrustedBytes();
    void loadKeepsWhatTheFileDoesNotHold();
    void unsavableValuesStopTheSave_data();
    void unsavableValuesStopTheSave();
    void sameDateTwiceLeavesTheSecond();
    void failedSaveKeepsTheEarlierFile();
    void linksAreNeitherWrittenNorRead();
    void fileNameAndDate_data();
    void fileNameAndDate();
    void gameDayFileNames_data();
    void gameDayFileNames();
    void headingAndDateText();
    void windows1252();
};

// Qt Test runs no test function if this one fails, so a missing or damaged fixture shows up as one
// clear failure here instead of many odd ones later.
void TestGameDayFile::initTestCase()
{
    setUpGermanTestEnvironment();
    QCOMPARE(readAll(FixturePath).size(), GameDayFileSize);
}

// Pins the meaning of the fixture's bytes to literal values, so that a mistake made alike in
// reader and writer cannot hide behind a round trip. The day starts with a date other than the one
// in the file's name, to show that loading leaves it alone.
void TestGameDayFile::fixtureLoadsExactly()
{
    const GameDayReadResult read = ReadGameDayFile(FixturePath);
    QCOMPARE(read.Outcome, GameDayReadResult::Accepted);
    GameDay day;
    day.GameDayDate = QStringLiteral("01.01.2001");
    ApplyGameDayFileContent(day, read.Content);

    QCOMPARE(day.Tariffs.PinRate, Cents(3));
    QCOMPARE(day.Tariffs.StrikeRate, Cents(5));
    QCOMPARE(day.Tariffs.FoulRate, Cents(20));

    // Player 3 is the one absent player. Index 0 belongs to player 1, hence n - 1 in the loop.
    const std::array<std::uint8_t, PlayerCount> participation{1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int n = 1; n <= PlayerCount; ++n)
        QCOMPARE(day.player(n).Participation, participation[n - 1]);

    // Names are UTF-8 here and are compared after conversion, while the file holds them as single
    // Windows-1252 bytes.
    struct Expected {
        const char* name;
        const char* paymentClass;
        int pins, strikes, fouls;
    };
    const Expected expected[4] = {{"Jürgen Müller", "1", 180, 3, 1},
                                  {"Anna Schäfer", "2", 150, 9, 0},
                                  {"Bernd", "1", 0, 0, 0},
                                  {"Maximilian Groß", "1", 120, 9, 2}};
    for (int n = 1; n <= 4; ++n) {
        const PlayerSlot& p = day.player(n);
        QCOMPARE(p.Name, QString::fromUtf8(expected[n - 1].name));
        QCOMPARE(p.PaymentClass, QString::fromLatin1(expected[n - 1].paymentClass));
        QCOMPARE(p.Pins, expected[n - 1].pins);
        QCOMPARE(p.StrikesOfOthers, expected[n - 1].strikes);
        QCOMPARE(p.Fouls, expected[n - 1].fouls);
    }
    for (int n = 5; n <= 15; ++n)
        QCOMPARE(day.player(n).Name, QStringLiteral("Spieler %1").arg(n));
    // An empty name in the file overwrites the default name too.
    QCOMPARE(day.player(16).Name, QString());

    // Sheets byte for byte: frame 1 of game A strike, frame 10 "XX9", game B filled.
    const ThrowSheetBytes& sheet = day.player(1).ThrowSheet;
    // ThrowIndex takes game, frame and throw, each counted from 1. The casts give both sides of
    // QCOMPARE the same type, which it requires.
    QCOMPARE(int(sheet[ThrowIndex(1, 1, 1)]), int('X'));
    QCOMPARE(int(sheet[ThrowIndex(1, 1, 2)]), int(ThrowFillByte));
    QCOMPARE(int(sheet[ThrowIndex(1, 2, 2)]), int('/'));
    QCOMPARE(int(sheet[ThrowIndex(1, 7, 1)]), int('F'));
    QCOMPARE(int(sheet[ThrowIndex(1, 10, 3)]), int('9'));
    QCOMPARE(int(sheet[ThrowIndex(2, 5, 1)]), int(ThrowFillByte));
    // This counts the X marks on player 1's own sheet; the 3 strikes checked above are the
    // separate count of other players' strikes.
    QCOMPARE(CountThrowSymbol(day, 1, 'X'), 6);
    QVERIFY(!HasThrows(day, 3));
    // The samples above prove the index arithmetic; this loop compares each whole sheet with the
    // raw bytes from offset 24 of the player's record.
    const QByteArray raw = fixtureBytes();
    for (int n = 1; n <= PlayerCount; ++n)
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(day.player(n).ThrowSheet.data()), ThrowSheetSize),
                 raw.mid(at(n + 1, 24), ThrowSheetSize));

    // The date comes from the name only.
    QCOMPARE(day.GameDayDate, QStringLiteral("01.01.2001"));
}

// Load and save together must lose nothing. That holds only if the version passed to the writer is
// the one in the fixture's header, and if the fixture's unused bytes are zero, as the writer
// leaves them.
void TestGameDayFile::fixtureSavesToTheSameBytes()
{
    GameDay day;
    ApplyGameDayFileContent(day, ReadGameDayFile(FixturePath).Content);
    QTemporaryDir dir;
    const QString path = dir.filePath(GameDayFileName(QDate(2003, 3, 5)));
    QString error;
    QVERIFY2(WriteGameDayFile(path, day, QStringLiteral("1.3.0.8"), &error), qPrintable(error));
    QCOMPARE(readAll(path), fixtureBytes());
}

// Checks the encoder against bytes written out by hand, independently of the decoder. Each checked
// field is also marked in a mask, so the bytes left unmarked can be tested for zero at the end. A
// new field in the format needs both a comparison and a mark here.
void TestGameDayFile::writerLayout()
{
    const GameDay day = sampleDay();
    QString error;
    const std::optional<QByteArray> encoded =
        EncodeGameDayFile(day, QStringLiteral("10.20.30.40-rc1"), &error);
    QVERIFY2(encoded, qPrintable(error));
    const QByteArray& b = *encoded;
    QCOMPARE(b.size(), GameDayFileSize);
    QByteArray expectedZero(GameDayFileSize, '\0');
    QByteArray zeroMask(GameDayFileSize, '\0'); // 1 where a field may be nonzero
    // Marks a range as in use. The replacement is as long as the range it replaces, so the mask
    // keeps its size and its offsets stay valid.
    auto field = [&](int offset, int width) { zeroMask.replace(offset, width, QByteArray(width, '\1')); };

    // Version cut to its first 12 characters.
    QCOMPARE(b.mid(0, 13), QByteArray("\x0c"
                                      "10.20.30.40-"));
    // One length byte and twelve characters; 0x0c is 12, the length after cutting and not that of
    // the text passed in.
    field(0, 13);
    // One byte per player from offset 13, with the zero for player 3. The length 16 is given
    // explicitly because the literal contains a zero byte, where the constructor would otherwise
    // stop.
    QCOMPARE(b.mid(13, 16),
             QByteArray("\x01\x01\x00\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01", 16));
    field(13, 16);

    // Rate 0.27 is stored as 27.
    QCOMPARE(b.mid(at(1, 0), 5), QByteArray("\x04KOEF"));
    // Three 16-bit values, low byte first: 0x1b is 27, then 5 and 10. They use the same offsets as
    // the three counts in a player's record.
    QCOMPARE(b.mid(at(1, 18), 6), QByteArray("\x1b\x00\x05\x00\x0a\x00", 6));
    field(at(1, 0), 5);
    field(at(1, 18), 6);

    // Umlaut as its Windows-1252 byte; counts little-endian.
    QCOMPARE(b.mid(at(2, 0), 16), QByteArray("\x06J\xfcrgen\0\0\0\0\0\0\0\0\0", 16));
    // PaymentClassHalf is stored as the number 2, not as the character.
    QCOMPARE(int(b[at(2, 16)]), 2);
    // Low byte first, 0xfa is 250, 0x2c and 0x01 make 44 + 256 = 300, and two 0xff bytes make
    // 65535.
    QCOMPARE(b.mid(at(2, 18), 6), QByteArray("\xfa\x00\x2c\x01\xff\xff", 6));
    QCOMPARE(b.mid(at(2, 24), 5), QByteArray("X\x14\x14"
                                             "7/"));
    // Empty name: length 0 and fifteen zero bytes.
    QCOMPARE(b.mid(at(3, 0), 16), QByteArray(16, '\0'));
    // Player 2 keeps the default payment class, which is stored as 1.
    QCOMPARE(int(b[at(3, 16)]), 1);
    // The marks leave out offset 17 of each player's record and whatever follows the sheet, so
    // those bytes must be zero as well.
    for (int n = 1; n <= PlayerCount; ++n) {
        field(at(n + 1, 0), 17);
        field(at(n + 1, 18), 6 + ThrowSheetSize);
    }
    // Every byte outside the named fields is zero.
    for (int i = 0; i < GameDayFileSize; ++i)
        if (zeroMask[i] == '\0')
            QVERIFY2(b[i] == '\0', qPrintable(QStringLiteral("byte %1").arg(i)));

    // And it loads back to the same values.
    GameDay back;
    // Dereferencing the result needs a buffer of the right size, which was checked above. The
    // target is a new GameDay, so values that differ from the defaults can only have come from the
    // bytes.
    ApplyGameDayFileContent(back, *DecodeGameDayFile(b));
    for (int n = 1; n <= PlayerCount; ++n) {
        QCOMPARE(back.player(n).Name, day.player(n).Name);
        QCOMPARE(back.player(n).PaymentClass, day.player(n).PaymentClass);
        QCOMPARE(back.player(n).Participation, day.player(n).Participation);
        QCOMPARE(back.player(n).Pins, day.player(n).Pins);
        QCOMPARE(back.player(n).StrikesOfOthers, day.player(n).StrikesOfOthers);
        QCOMPARE(back.player(n).Fouls, day.player(n).Fouls);
        QCOMPARE(back.player(n).ThrowSheet, day.player(n).ThrowSheet);
    }
    QCOMPARE(back.Tariffs.PinRate, Cents(27));
}

// An empty file, one byte less and one byte more than a game day, and two days in a row: the size
// has to match exactly, and a multiple of it is not enough.
void TestGameDayFile::otherSizesAreRejected_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("1979") << 1979;
    QTest::newRow("1981") << 1981;
    QTest::newRow("two game days") << 2 * GameDayFileSize;
}

void TestGameDayFile::otherSizesAreRejected()
{
    QFETCH(int, size);
    QByteArray bytes = fixtureBytes();
    // Cuts the fixture or pads it with zeros. What remains of it is still sound, so the size alone
    // is the reason for the refusal, both from disk and from memory.
    bytes.resize(size, '\0');
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bowling_20030305.BWL"));
    QVERIFY(writeAll(path, bytes));
    QCOMPARE(ReadGameDayFile(path).Outcome, GameDayReadResult::WrongSize);
    QVERIFY(!DecodeGameDayFile(bytes));
}

// ErrorCode has to carry the plain errno value, here ENOENT for a missing file, so that messages
// can show the system's number.
void TestGameDayFile::openFailureGivesTheSystemCode()
{
    QTemporaryDir dir;
    const GameDayReadResult missing = ReadGameDayFile(dir.filePath(QStringLiteral("Bowling_20030305.BWL")));
    QCOMPARE(missing.Outcome, GameDayReadResult::OpenFailed);
    QCOMPARE(missing.ErrorCode, ENOENT);

    // A folder of that name is no game-day file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Bowling_20030306.BWL")));
    QCOMPARE(ReadGameDayFile(dir.filePath(QStringLiteral("Bowling_20030306.BWL"))).Outcome,
             GameDayReadResult::WrongSize);
}

// Each row overwrites a few bytes of the fixture and names the value to look at, as a kind and,
// where it applies, a player number. Expected values mostly differ from the fixture's own, so a
// patch that had no effect would show.
void TestGameDayFile::untrustedBytes_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // Participation starts at offset 13, so 13 + 4 is player 5. Only 1 counts as present; other
    // values do not become "present" merely by being nonzero.
    QTest::newRow("participation 2 reads as absent") << 13 + 4 << QByteArray("\x02") << "participation 5"
                                                     << "0";
    QTest::newRow("participation 255 reads as absent") << 13 + 0 << QByteArray("\xff") << "participation 1"
                                                       << "0";
    // 0xc8 is 200, far beyond the 15 bytes reserved for a name, and is limited to 15. "Anna
    // Schäfer" has 12 characters, so three zero bytes of padding follow it in the result.
    QTest::newRow("name length 200 reads 15") << at(3, 0) << QByteArray("\xc8") << "name 2"
                                              << QString::fromUtf8("Anna Schäfer") + QString(3, QChar(0));
    // One above the limit. "Maximilian Groß" fills all 15 bytes, so a reader that went one further
    // would take in the payment class at offset 16.
    QTest::newRow("name length 16 reads 15")
        << at(5, 0) << QByteArray("\x10") << "name 4" << QString::fromUtf8("Maximilian Groß");
    // Player 2 has class 2 in the fixture, so the 1 comes from the fallback and not from a value
    // left in place.
    QTest::newRow("payment class 7 reads 1") << at(3, 16) << QByteArray("\x07") << "class 2"
                                             << "1";
    QTest::newRow("payment class 0 reads 1") << at(2, 16) << QByteArray("\x00", 1) << "class 1"
                                             << "1";
    QTest::newRow("count 65535") << at(2, 18) << QByteArray("\xff\xff") << "pins 1"
                                 << "65535";
    // 0x2d and 0x01 make 45 + 256 = 301. The reader passes the number on without judging whether
    // it is plausible.
    QTest::newRow("pins above 300 are kept as read") << at(2, 18) << QByteArray("\x2d\x01") << "pins 1"
                                                     << "301";
    // Offset 0 of the record holds the tag's length and offset 1 its first letter. Length and
    // exact spelling must both match before the rates are used; the next rows break one or the
    // other.
    QTest::newRow("rates without the tag are no rates") << at(1, 1) << QByteArray("KOEX") << "rates"
                                                        << "none";
    QTest::newRow("tag with another length") << at(1, 0) << QByteArray("\x05") << "rates"
                                             << "none";
    QTest::newRow("tag in lower case") << at(1, 1) << QByteArray("koef") << "rates"
                                       << "none";
    QTest::newRow("empty tariff record") << at(1, 0) << QByteArray(GameDayRecordSize, '\0') << "rates"
                                         << "none";
    // Only the first rate is patched; 5 and 20 are the fixture's own strike and foul rates.
    QTest::newRow("rates 65535") << at(1, 18) << QByteArray("\xff\xff") << "rates"
                                 << "65535 5 20";
}

// Odd field values must not make the file unreadable: each patched file is accepted, the damaged
// field takes a defined value and the rest loads. The last part then saves the loaded day, since a
// value that can be read but not written would leave the user with a day that cannot be saved.
void TestGameDayFile::untrustedBytes()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, patch);
    QFETCH(QString, field);
    QFETCH(QString, expected);

    QByteArray bytes = fixtureBytes();
    // Replaces exactly as many bytes as the patch has, so the file keeps the one size the reader
    // accepts.
    bytes.replace(offset, patch.size(), patch);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bowling_20030305.BWL"));
    QVERIFY(writeAll(path, bytes));
    const GameDayReadResult read = ReadGameDayFile(path);
    QCOMPARE(read.Outcome, GameDayReadResult::Accepted);

    GameDay day;
    // These rates differ from the fixture's 3, 5 and 20, so it can be told whether the file's
    // rates were applied or the earlier ones stayed.
    day.Tariffs = {7, 8, 9, 0};
    ApplyGameDayFileContent(day, read.Content);
    const QStringList parts = field.split(QLatin1Char(' '));
    // "rates" has no second part and gives 0, which is never used as a player number, because the
    // branches for rates do not call player().
    const int n = parts.size() > 1 ? parts[1].toInt() : 0;
    QString actual;
    if (parts[0] == QLatin1String("participation"))
        actual = QString::number(day.player(n).Participation);
    else if (parts[0] == QLatin1String("name"))
        actual = day.player(n).Name;
    else if (parts[0] == QLatin1String("class"))
        actual = day.player(n).PaymentClass;
    else if (parts[0] == QLatin1String("pins"))
        actual = QString::number(day.player(n).Pins);
    else if (read.Content.HasRates)
        actual = QStringLiteral("%1 %2 %3")
                     .arg(day.Tariffs.PinRate)
                     .arg(day.Tariffs.StrikeRate)
                     .arg(day.Tariffs.FoulRate);
    else
        actual = QStringLiteral("none");
    QCOMPARE(actual, expected);

    if (!read.Content.HasRates) {
        // Players and participation load; the rates in force stay.
        QCOMPARE(day.Tariffs.PinRate, Cents(7));
        QCOMPARE(day.Tariffs.FoulRate, Cents(9));
        QCOMPARE(day.player(1).Pins, 180);
        QCOMPARE(day.player(3).Participation, std::uint8_t(0));
    }

    // Whatever was loaded saves again; the saved file loads to the same content.
    QString error;
    // The version is empty here, as it plays no part in what is loaded. Among the names that must
    // survive is the one with three zero characters at its end.
    const std::optional<QByteArray> again = EncodeGameDayFile(day, QString(), &error);
    QVERIFY2(again, qPrintable(error));
    GameDay reloaded;
    ApplyGameDayFileContent(reloaded, *DecodeGameDayFile(*again));
    for (int p = 1; p <= PlayerCount; ++p) {
        QCOMPARE(reloaded.player(p).Name, day.player(p).Name);
        QCOMPARE(reloaded.player(p).PaymentClass, day.player(p).PaymentClass);
        QCOMPARE(reloaded.player(p).Participation, day.player(p).Participation);
    }
}

// Applying a file overlays the day instead of replacing it. The violation fee is the telling case:
// it lives in the same Tariffs object as the three rates that the fixture does overwrite.
void TestGameDayFile::loadKeepsWhatTheFileDoesNotHold()
{
    GameDay day;
    day.Variant = RuleVariant::Placement;
    day.Tariffs.ViolationFee = 50;
    day.GameDayDate = QStringLiteral("24.12.2010");
    ApplyGameDayFileContent(day, ReadGameDayFile(FixturePath).Content);
    QCOMPARE(day.Variant, RuleVariant::Placement);
    QCOMPARE(day.Tariffs.ViolationFee, Cents(50));
    QCOMPARE(day.GameDayDate, QStringLiteral("24.12.2010"));
}

// Counts and rates are stored in 16 bits, so 65536 would wrap to 0, 70000 to 4464 and -1 to 65535.
// Such values have to stop the save with a message instead of being stored as another number.
void TestGameDayFile::unsavableValuesStopTheSave_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");

    QTest::newRow("pins 65536") << "pins 65536"
                                << "Bereichsüberschreitung";
    QTest::newRow("negative fouls") << "fouls -1"
                                    << "Bereichsüberschreitung";
    QTest::newRow("strikes of others 70000") << "strikes 70000"
                                             << "Bereichsüberschreitung";
    QTest::newRow("rate 655.36") << "rate 65536"
                                 << "Bereichsüberschreitung";
    QTest::newRow("negative rate") << "rate -1"
                                   << "Bereichsüberschreitung";
    // A number, but neither of the two classes, so it is reported as out of range; the text in the
    // next row fails earlier, on conversion, and has its own message.
    QTest::newRow("payment class 3") << "class 3"
                                     << "Bereichsüberschreitung";
    QTest::newRow("payment class not a number") << "class x"
                                                << "'x' ist kein gültiger Integerwert";
    QTest::newRow("name of 20 characters")
        << "name Maximilian Mustermann"
        << "Der Name \"Maximilian Mustermann\" von Spieler 4 ist länger als 15 Zeichen.";
    QTest::newRow("name outside Windows-1252")
        << QString::fromUtf8("name Łukasz")
        << QString::fromUtf8("Der Name \"Łukasz\" von Spieler 4 enthält Zeichen, "
                             "die in der Datei nicht gespeichert werden können.");
}

// Starts from a day that can be saved and changes one value of player 4, or the strike rate, so
// the message can have only that cause.
void TestGameDayFile::unsavableValuesStopTheSave()
{
    QFETCH(QString, what);
    QFETCH(QString, message);

    GameDay day;
    ApplyGameDayFileContent(day, ReadGameDayFile(FixturePath).Content);
    const QString kind = what.section(QLatin1Char(' '), 0, 0);
    // Takes everything after the first blank, so a name that contains a blank stays whole.
    const QString value = what.section(QLatin1Char(' '), 1);
    PlayerSlot& p = day.player(4);
    if (kind == QLatin1String("pins"))
        p.Pins = value.toInt();
    else if (kind == QLatin1String("fouls"))
        p.Fouls = value.toInt();
    else if (kind == QLatin1String("strikes"))
        p.StrikesOfOthers = value.toInt();
    else if (kind == QLatin1String("rate"))
        day.Tariffs.StrikeRate = value.toInt();
    else if (kind == QLatin1String("class"))
        p.PaymentClass = value;
    else
        p.Name = value;

    QTemporaryDir dir;
    const QString path = dir.filePath(GameDayFileName(QDate(2003, 3, 5)));
    QVERIFY(QFile::copy(FixturePath, path));
    QString error;
    QVERIFY(!WriteGameDayFile(path, day, QStringLiteral("1.3.0.8"), &error));
    QCOMPARE(error, message);
    // Nothing cut, nothing written: the earlier file is untouched and no stray file is left.
    QCOMPARE(readAll(path), fixtureBytes());
    // Hidden files are listed too, so that a temporary file left by the writer would be noticed
    // even under a name starting with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{GameDayFileName(QDate(2003, 3, 5))});
}

// Saving the same date again replaces the file completely; neither a second file nor parts of the
// first day may remain.
void TestGameDayFile::sameDateTwiceLeavesTheSecond()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(GameDayFileName(QDate(2003, 3, 5)));
    GameDay day = sampleDay();
    QString error;
    QVERIFY(WriteGameDayFile(path, day, QStringLiteral("1.0"), &error));
    day.player(1).Pins = 99;
    day.player(5).Name = QStringLiteral("Zweiter");
    QVERIFY(WriteGameDayFile(path, day, QStringLiteral("1.0"), &error));

    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{GameDayFileName(QDate(2003, 3, 5))});
    QCOMPARE(readAll(path), *EncodeGameDayFile(day, QStringLiteral("1.0"), &error));
    const GameDayReadResult read = ReadGameDayFile(path);
    // Players in the content object are counted from 0, whereas day.player() counts from 1:
    // Players[4] is player 5.
    QCOMPARE(read.Content.Players[0].Pins, 99);
    QCOMPARE(read.Content.Players[4].Name, QStringLiteral("Zweiter"));
}

// Makes the save fail in different ways and checks each time that it is reported with the system's
// error number. Where a game day was already there, its bytes must be unchanged afterwards.
void TestGameDayFile::failedSaveKeepsTheEarlierFile()
{
    const GameDay day = sampleDay();
    QString error;
#ifdef Q_OS_UNIX
    // Root is not bound by permission bits, so the folder would still be writable and the save
    // would succeed.
    if (::geteuid() != 0) {
        // A folder that cannot be written.
        QTemporaryDir dir;
        const QString path = dir.filePath(GameDayFileName(QDate(2003, 3, 5)));
        QVERIFY(QFile::copy(FixturePath, path));
        // Without write permission no file can be created or renamed in the folder, while the game
        // day in it can still be read for the comparison.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        const bool written = WriteGameDayFile(path, day, QStringLiteral("1.0"), &error);
        // Permissions come back before the first check: a failed QVERIFY leaves the function at
        // once, and the temporary folder could then not be cleared away.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!written);
        // The message has two parts separated by a carriage return; the first holds the error
        // number and is the one compared here.
        QCOMPARE(error.section(QLatin1Char('\r'), 0, 0), QStringLiteral("I/O-Fehler %1").arg(EACCES));
        QCOMPARE(readAll(path), fixtureBytes());
    }
#endif
#ifdef Q_OS_LINUX
    {
        // A write that fails half way (file size limit), which also holds for root.
        QTemporaryDir dir;
        const QString path = dir.filePath(GameDayFileName(QDate(2003, 3, 5)));
        QVERIFY(QFile::copy(FixturePath, path));
        bool written = true;
        {
            // 1000 bytes are less than a game day, so the write starts but cannot finish. The
            // limit object lives only in this inner block, around the one call that is meant to
            // fail.
            FileSizeLimit limit{1000};
            QVERIFY(limit.isSet());
            written = WriteGameDayFile(path, day, QStringLiteral("1.0"), &error);
        }
        QVERIFY(!written);
        QCOMPARE(error,
                 QStringLiteral("I/O-Fehler %1\rDie Datei %2 konnte nicht geschrieben werden: Die Datei ist "
                                "zu groß.")
                     .arg(EFBIG)
                     .arg(path));
        QCOMPARE(readAll(path), fixtureBytes());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{GameDayFileName(QDate(2003, 3, 5))});
    }
#endif
    {
        // A folder that does not exist.
        QTemporaryDir dir;
        // The writer does not create a missing folder; it reports ENOENT.
        QVERIFY(!WriteGameDayFile(dir.filePath(QStringLiteral("fehlt/Bowling_20030305.BWL")), day,
                                  QStringLiteral("1.0"), &error));
        QCOMPARE(error.section(QLatin1Char('\r'), 0, 0), QStringLiteral("I/O-Fehler %1").arg(ENOENT));
    }
    {
        // A folder named like the game day: the system's error number, not one of Qt's.
        QTemporaryDir dir;
        const QString path = dir.filePath(GameDayFileName(QDate(2003, 3, 5)));
        QVERIFY(QDir().mkdir(path));
        QVERIFY(!WriteGameDayFile(path, day, QStringLiteral("1.0"), &error));
        QCOMPARE(error, QStringLiteral("I/O-Fehler 21\rDie Datei %1 konnte nicht geschrieben werden: Ist ein "
                                       "Verzeichnis.")
                            .arg(path));
        // The folder is still there, so the writer did not clear the way by removing it.
        QVERIFY(QFileInfo(path).isDir());
    }
}

// Covers links in all three places that meet them: writing, reading and the season overview. The
// dangling link matters because following it would create a file outside the data folder, which a
// check for an existing target would not prevent.
void TestGameDayFile::linksAreNeitherWrittenNorRead()
{
    // A link named like a game day, pointing at a sound game day outside the data folder.
    QTemporaryDir outside;
    QTemporaryDir data;
    const QString foreign = outside.filePath(QStringLiteral("fremd.BWL"));
    QVERIFY(QFile::copy(FixturePath, foreign));
    const QString link = data.filePath(GameDayFileName(QDate(2003, 3, 5)));
    QVERIFY(QFile::link(foreign, link));
    // And one pointing at a file that does not exist yet.
    const QString dangling = data.filePath(GameDayFileName(QDate(2003, 3, 12)));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("neu.BWL")), dangling));

    QString error;
    QVERIFY(!WriteGameDayFile(link, sampleDay(), QStringLiteral("1.0"), &error));
    QCOMPARE(
        error,
        QStringLiteral("Die Datei %1 ist eine Verknüpfung (ein Link) und wird nicht ersetzt.").arg(link));
    QVERIFY(!WriteGameDayFile(dangling, sampleDay(), QStringLiteral("1.0"), &error));
    QCOMPARE(readAll(foreign), fixtureBytes());
    // No neu.BWL has appeared, so the save through the dangling link did not create its target.
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{QStringLiteral("fremd.BWL")});
    // The links themselves must also survive; replacing one by a regular file would be a failure
    // too.
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo(dangling).isSymLink());

    const GameDayReadResult read = ReadGameDayFile(link);
    QCOMPARE(read.Outcome, GameDayReadResult::IsLink);
    QCOMPARE(
        GameDayReadProblem(read),
        QStringLiteral("Die Datei ist eine Verknüpfung (ein Link) und wird nicht gelesen; gelesen werden nur "
                       "Dateien, die im Datenverzeichnis selbst liegen."));
    QCOMPARE(ReadGameDayFile(dangling).Outcome, GameDayReadResult::IsLink);

    // The season overview lists the link as not counted and reads nothing outside the folder.
    QVERIFY(QFile::copy(FixturePath, data.filePath(GameDayFileName(QDate(2003, 3, 19)))));
    const Season season = LoadSeason(data.path(), 2003, RuleVariant::PinDifference);
    // The one counted day is the regular copy of 19 March. The link of 5 March is the one problem
    // listed, with the same text the reader gives; the dangling link of 12 March appears in
    // neither list.
    QCOMPARE(season.Days.size(), size_t(1));
    QCOMPARE(season.Days[0].FileName, GameDayFileName(QDate(2003, 3, 19)));
    QCOMPARE(season.Problems.size(), size_t(1));
    QCOMPARE(season.Problems[0].FileName, GameDayFileName(QDate(2003, 3, 5)));
    QCOMPARE(season.Problems[0].Message, GameDayReadProblem(read));
}

void TestGameDayFile::fileNameAndDate_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QDate>("date");

    QTest::newRow("full path") << "/home/kasse/DATEN/Bowling_20030305.BWL" << QDate(2003, 3, 5);
    QTest::newRow("name only") << "Bowling_21001231.BWL" << QDate(2100, 12, 31);
    QTest::newRow("other letter case") << "/d/BOWLING_20030305.bwl" << QDate(2003, 3, 5);
    QTest::newRow("29 February of a leap year") << "Bowling_20040229.BWL" << QDate(2004, 2, 29);
    // The year always takes four digits, so year 108 is written 0108.
    QTest::newRow("year before 1000") << "Bowling_01081231.BWL" << QDate(108, 12, 31);
    // From here on an invalid QDate is expected. The rows with a sign or blanks have the right
    // length and could pass a lenient number conversion, so each of the eight places must be a
    // digit.
    QTest::newRow("30 February") << "Bowling_20030230.BWL" << QDate();
    QTest::newRow("month 13") << "Bowling_20031305.BWL" << QDate();
    QTest::newRow("letters") << "Bowling_2003ab05.BWL" << QDate();
    QTest::newRow("sign") << "Bowling_+2003035.BWL" << QDate();
    QTest::newRow("blanks") << "Bowling_2003 3 5.BWL" << QDate();
    // Shorter than the date and extension together, so counting back from the end must not run
    // past the start.
    QTest::newRow("too short") << "5.BWL" << QDate();
}

void TestGameDayFile::fileNameAndDate()
{
    QFETCH(QString, path);
    QFETCH(QDate, date);
    QCOMPARE(DateFromGameDayFileName(path), date);
    // For a valid date the way back is tested too: the name built from it, put behind a folder,
    // must give the same date.
    if (date.isValid())
        QCOMPARE(DateFromGameDayFileName(QLatin1String("/x/") + GameDayFileName(date)), date);
}

void TestGameDayFile::gameDayFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("gameDay");

    QTest::newRow("own name") << "Bowling_20030305.BWL" << true;
    QTest::newRow("other letter case") << "BOWLING_20030305.bwl" << true;
    // Only the shape of the name counts: prefix, eight characters and extension. Whether they form
    // a date is left to DateFromGameDayFileName, which returns an invalid date for this name.
    QTest::newRow("no date in it") << "Bowling_2003ab05.BWL" << true;
    QTest::newRow("one character short") << "Bowling_2003035.BWL" << false;
    QTest::newRow("one character more") << "Bowling_200303055.BWL" << false;
    QTest::newRow("other extension") << "Bowling_20030305.CSV" << false;
    QTest::newRow("copy's suffix") << "Bowling_20030305.BWL~" << false;
    // This prefix is as long as the right one, so the length alone cannot rule the name out.
    QTest::newRow("other prefix") << "Kegeln__20030305.BWL" << false;
    // A temporary file left by an interrupted save begins like a game day and must still not be
    // taken for one.
    QTest::newRow("writer's temporary file") << "Bowling_20030305.BWL.kegloria-a1B2c3.tmp" << false;
}

void TestGameDayFile::gameDayFileNames()
{
    QFETCH(QString, name);
    QTEST(IsGameDayFileName(name), "gameDay");
    // The same answer for the name as the folder lists it.
    const QByteArray listed = name.toLatin1();
    // The view does not own its characters, so the byte array has to be a named variable that
    // outlives the call. The names are plain ASCII, so toLatin1 loses nothing.
    QTEST(IsGameDayFileName(QLatin1StringView(listed)), "gameDay");
}

// Checks the texts shown for a date and the way back from typed text. An invalid date gives a
// heading without a date and an empty date text, and text that is no real date gives an invalid
// QDate.
void TestGameDayFile::headingAndDateText()
{
    QCOMPARE(GameDayFileName(QDate(2003, 3, 5)), QStringLiteral("Bowling_20030305.BWL"));
    QCOMPARE(GameDayFileName(QDate(108, 12, 31)), QStringLiteral("Bowling_01081231.BWL"));
    QCOMPARE(GameDayHeading(QDate(2003, 3, 5)), QStringLiteral("Bowling-Ergebnisse vom 5. März 2003"));
    QCOMPARE(GameDayHeading(QDate(2024, 12, 24)), QStringLiteral("Bowling-Ergebnisse vom 24. Dezember 2024"));
    QCOMPARE(GameDayHeading(QDate()), QStringLiteral("Bowling-Ergebnisse"));
    // German like every text of the windows, whatever the desktop's language.
    const QLocale before;
    // The default locale belongs to the whole process, so it is put back after the one check that
    // needs it changed.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(GameDayHeading(QDate(2024, 3, 12)), QStringLiteral("Bowling-Ergebnisse vom 12. März 2024"));
    QLocale::setDefault(before);
    QCOMPARE(GameDayDateText(QDate(2003, 3, 5)), QStringLiteral("05.03.2003"));
    QCOMPARE(GameDayDateText(QDate()), QString());
    QCOMPARE(GameDayDateFromText(QStringLiteral("05.03.2003")), QDate(2003, 3, 5));
    // Leading zeros may be left out when typing, although GameDayDateText always writes them.
    QCOMPARE(GameDayDateFromText(QStringLiteral("5.3.2003")), QDate(2003, 3, 5));
    QCOMPARE(GameDayDateFromText(QStringLiteral("31.02.2003")), QDate());
    QCOMPARE(GameDayDateFromText(QString()), QDate());
}

// Decoding must give each of the 256 byte values a character of its own, otherwise a name could
// change merely by being loaded and saved. Encoding is strict: a text with one character that has
// no byte is refused as a whole.
void TestGameDayFile::windows1252()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString decoded = DecodeWindows1252(all);
    QCOMPARE(decoded.size(), 256);
    QCOMPARE(decoded.at(0xFC), QChar(0x00FC));
    // 0x80 is the euro sign and 0x9F is Ÿ, whose code points differ from their bytes. 0x81 has no
    // character in Windows-1252 and is kept as the control character with the same number.
    QCOMPARE(decoded.at(0x80), QChar(0x20AC));
    QCOMPARE(decoded.at(0x9F), QChar(0x0178));
    QCOMPARE(decoded.at(0x81), QChar(0x0081));
    // Every byte survives a load and a save.
    QCOMPARE(EncodeWindows1252(decoded), std::optional<QByteArray>(all));
    // The conversion agrees with the system's Windows-1252 codec in both directions, for
    // every byte and every character.
    QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
    // Not every Qt build offers this codec; without it the comparison is skipped and the fixed
    // samples still apply.
    if (decoder.isValid()) {
        QCOMPARE(QString(decoder.decode(all)), decoded);
        for (char32_t u = 1; u <= 0xFFFF; ++u) {
            // Surrogates are halves of a pair and no characters by themselves.
            if (u >= 0xD800 && u < 0xE000)
                continue;
            const QString text{QChar(char16_t(u))};
            // A new encoder for each character, so that an error on one does not affect the next.
            QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
            const QByteArray system = encoder.encode(text);
            const bool systemHolds = !encoder.hasError() && system.size() == 1;
            QCOMPARE(EncodeWindows1252(text), systemHolds ? std::optional<QByteArray>(system) : std::nullopt);
        }
    }

    // The emoji lies outside the range of the loop above and takes two UTF-16 units; "José" alone
    // could be encoded, which shows that nothing is dropped to make the text fit.
    for (const char* text : {"Łukasz", "José 😀", "Ω"})
        QVERIFY(!EncodeWindows1252(QString::fromUtf8(text)));
    // The expected bytes are split because the e after \xdf would count as another hex digit.
    QCOMPARE(EncodeWindows1252(QString::fromUtf8("Grüße €")), std::optional<QByteArray>("Gr\xfc\xdf"
                                                                                        "e \x80"));
}

// Starts the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestGameDayFile)
#include "tst_gamedayfile.moc"
