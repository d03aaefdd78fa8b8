/*
 * Checks CSV output from the single field up to the file on disk: quoting, formula protection,
 * amounts in cents, the byte order mark and the behaviour on a failed write. One test sends
 * awkward player names through a real game-day file and the loading code, then looks for them in
 * both the season table and the day table. That shows the field rules also hold where tables are
 * assembled. The German test environment is set up once, before the other tests run.
 */
#include "Csv.h"
#include "FileSizeLimit.h"
#include "GameDayBytes.h"
#include "GameDayFile.h"
#include "Season.h"
#include "TestFiles.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

class TestCsv : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fields_data();
    void fields();
    void everyTableQuotesTheNames();
    void money_data();
    void money();
    void writtenWithByteOrderMark();
    void failedWriteKeepsTheEarlierFile();
};

// Qt Test runs this slot once before all others, so the setup holds for each test here.
void TestCsv::initTestCase()
{
    setUpGermanTestEnvironment();
}

// Expected fields follow two rules. A semicolon, quote or line break puts the field in quotes with
// inner quotes doubled; a risky first character also adds an apostrophe and quotes.
void TestCsv::fields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "Meier"
                           << "Meier";
    QTest::newRow("umlaut") << "Müller"
                            << "Müller";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blank inside") << "Hans Meier"
                                  << "Hans Meier";
    QTest::newRow("semicolon") << "Meier; Hans"
                               << "\"Meier; Hans\"";
    QTest::newRow("quote") << "Hans \"Ede\" Meier"
                           << "\"Hans \"\"Ede\"\" Meier\"";
    QTest::newRow("line feed") << "Hans\nMeier"
                               << "\"Hans\nMeier\"";
    QTest::newRow("carriage return") << "Hans\rMeier"
                                     << "\"Hans\rMeier\"";
    // Spreadsheets would run these as formulas: a leading apostrophe makes them text.
    QTest::newRow("formula") << "=1+2"
                             << "\"'=1+2\"";
    QTest::newRow("formula with semicolon") << "=SUMME(A1;A2)"
                                            << "\"'=SUMME(A1;A2)\"";
    // Both rules at once: the apostrophe goes in front, and the two inner quotes are doubled.
    QTest::newRow("hyperlink") << "=HYPERLINK(\"http://x\")"
                               << "\"'=HYPERLINK(\"\"http://x\"\")\"";
    QTest::newRow("plus") << "+49 170"
                          << "\"'+49 170\"";
    QTest::newRow("minus") << "-Anna-"
                           << "\"'-Anna-\"";
    QTest::newRow("at") << "@Kasse"
                        << "\"'@Kasse\"";
    QTest::newRow("leading tab") << "\tMeier"
                                 << "\"'\tMeier\"";
    QTest::newRow("leading carriage return") << "\r=1+2"
                                             << "\"'\r=1+2\"";
    // A plain number is read as that number, also a negative one.
    QTest::newRow("negative amount") << "-46,25"
                                     << "-46,25";
    QTest::newRow("negative whole number") << "-3"
                                           << "-3";
    // Starts like a number but goes on as a sum, so the exemption for plain numbers must look at
    // the whole text.
    QTest::newRow("minus and a sum") << "-1+1"
                                     << "\"'-1+1\"";
    QTest::newRow("minus alone") << "-"
                                 << "\"'-\"";
    // A comma without digits after it does not make a number, so the text is guarded.
    QTest::newRow("minus and a comma") << "-1,"
                                       << "\"'-1,\"";
    QTest::newRow("formula sign inside") << "Meier=Kasse"
                                         << "Meier=Kasse";
    // A NUL stays visible as the replacement character and never reaches the file.
    QTest::newRow("NUL") << QStringLiteral("Me") + QChar(0) + QStringLiteral("ier") << "Me\uFFFDier";
}

void TestCsv::fields()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(CsvField(text), field);
}

void TestCsv::everyTableQuotesTheNames()
{
    // The names as a game-day file may bring them, NUL included.
    QTemporaryDir dir;
    // One player per danger: a formula, a carriage return, a NUL and a leading at sign.
    GameDayBytes bytes;
    bytes.player(1, "=1+2", 1, 150, 0, 0).player(2, QByteArray("Zeile\rzwei"), 1, 120, 0, 0);
    // The length 6 is given because QByteArray would otherwise stop at the NUL and keep just "Me".
    bytes.player(3, QByteArray("Me\0ier", 6), 1, 100, 0, 0).player(4, "@Kasse", 1, 90, 0, 0);
    QVERIFY(bytes.writeTo(dir.filePath(QStringLiteral("Bowling_20030305.BWL"))));

    const Season season = LoadSeason(dir.path(), 2003, RuleVariant::PinDifference);
    // A file that failed to load would leave the names out of the table; this check separates that
    // case from wrong quoting.
    QCOMPARE(season.Problems.size(), size_t(0));
    const QString seasonCsv = SeasonCsv(season);
    GameDay day;
    // The day table is built from the same file, read a second time by itself and applied to a
    // fresh day.
    ApplyGameDayFileContent(day,
                            ReadGameDayFile(dir.filePath(QStringLiteral("Bowling_20030305.BWL"))).Content);
    const QString dayCsv = GameDayCsv(day);

    for (const QString& csv : {seasonCsv, dayCsv}) {
        // The semicolon is part of the search text, so the match proves that the field ends right
        // there.
        QVERIFY2(csv.contains(QStringLiteral("\"'=1+2\";")), qPrintable(csv));
        QVERIFY(csv.contains(QStringLiteral("\"Zeile\rzwei\";")));
        QVERIFY(csv.contains(QStringLiteral("Me\uFFFDier;")));
        QVERIFY(csv.contains(QStringLiteral("\"'@Kasse\";")));
        QVERIFY(!csv.toUtf8().contains('\0'));
    }
}

void TestCsv::money_data()
{
    QTest::addColumn<qint64>("cents");
    // Two decimals after a comma, and no separator between thousands.
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0,00";
    QTest::newRow("cents") << qint64(5) << "0,05";
    QTest::newRow("euros and cents") << qint64(705) << "7,05";
    QTest::newRow("round euros") << qint64(1200) << "12,00";
    QTest::newRow("negative") << qint64(-150) << "-1,50";
    // In whole numbers -7 / 100 is 0, which loses the sign, so the minus has to be handled apart
    // from the euros.
    QTest::newRow("negative cents") << qint64(-7) << "-0,07";
    QTest::newRow("large") << qint64(123456789) << "1234567,89";
    // The magnitude of this value does not fit into qint64, so simply negating it would overflow.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-92233720368547758,08";
}

void TestCsv::money()
{
    QFETCH(qint64, cents);
    QFETCH(QString, text);
    QCOMPARE(MoneyText(cents, MoneyStyle::Csv), text);
}

void TestCsv::writtenWithByteOrderMark()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Saison_2003.csv"));
    QString error;
    QVERIFY(WriteCsvFile(path, QStringLiteral("Müller;1\n"), &error));
    // EF BB BF is the UTF-8 byte order mark, and C3 BC is the ü. The line feed is written
    // unchanged.
    QCOMPARE(readAll(path), QByteArray("\xEF\xBB\xBFM\xC3\xBCller;1\n"));
}

void TestCsv::failedWriteKeepsTheEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Saison_2003.csv"));
    QString error;
    QVERIFY(WriteCsvFile(path, QStringLiteral("Spieler;Anwesend\nMeier;3\n"), &error));
    // Read back from disk, so the later comparison covers the byte order mark too.
    const QByteArray earlier = readAll(path);

    // Starts as true, so the check below passes only if the call itself returned false.
    bool written = true;
    {
        // Ten bytes end within the header line, so the write breaks off part way. The inner block
        // ends the guard before the checks.
        FileSizeLimit limit{10};
        QVERIFY(limit.isSet());
        written = WriteCsvFile(path, QStringLiteral("Spieler;Anwesend\nMeier;4\nKurz;1\n"), &error);
    }

    QVERIFY(!written);
    QCOMPARE(error,
             QStringLiteral("I/O-Fehler %1\rDie Datei %2 konnte nicht geschrieben werden: Die Datei ist zu "
                            "groß.")
                 .arg(EFBIG)
                 .arg(path));
    QCOMPARE(readAll(path), earlier);
    // Hidden files are listed as well, so a leftover temporary with a leading dot would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Saison_2003.csv")});
}

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
