/*
 * Runs the finished kegloria program as a child process and checks its exit code, its standard
 * output and its error text against exact expected values. A test first writes the game days it
 * needs into a temporary folder, some also a ledger, then passes arguments to runProgram, which
 * prepares the environment and standard output and returns a Run. The tests share no state through
 * the class, so the files have to be written before the program starts. Exit code 0 stands for
 * success, 1 for work that failed or was incomplete, 2 for a wrong call, and a death by signal is
 * reported as 128 plus its number.
 */
#include "CashBook.h"
#include "GameDayBytes.h"
#include "LedgerDatabase.h"
#include "Payments.h"
#include "LedgerTestSupport.h"
#include "VersionInfo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace
{

struct Run {
    // Stays -1 when the program could not start or did not finish in time. No test expects -1, so
    // such a run cannot pass for an expected failure.
    int exitCode = -1;
    // Empty as well when standard output was redirected away from QProcess, or when a signal ended
    // the program: runProgram then drops what had been written before.
    QString out;
    QString err;
};

// Where the program's standard output goes.
enum class Output {
    Pipe,
    FullDisk,        // /dev/full
    // The child starts with descriptor 1 closed, which is not the same as a redirection to
    // /dev/null: there a write succeeds, here it fails.
    Closed,          // no standard output at all
    FileSizeLimited, // a file under a limit of 8 bytes
    NoReader,        // a pipe whose reading end is already closed, as after "| head -0"
};

// Blocks until the program has ended, for at most 30 seconds. An empty program name means the
// built KEGLORIA_PROGRAM. Entries of extraEnvironment have the form NAME=value and are set last,
// so they win over inherited values and over the removals made here.
Run runProgram(const QStringList& args, Output output = Output::Pipe, const QString& program = {},
               const QStringList& extraEnvironment = {})
{
    QProcess p;
    // No display at all: the command line must not need one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    // A platform chosen for the test run would otherwise be inherited by the child. The tests that
    // want one pass -platform themselves.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Split at the first equals sign only, so a value may contain more of them: "A=b=c" sets A to
    // "b=c".
    for (const QString& e : extraEnvironment)
        env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    // Holds the output file of the size-limited case. It has to outlive the child, so it is
    // declared here and not inside the case.
    QTemporaryDir outputDir;
    // -1 marks a pipe that was never made. The close after the start depends on it.
    int deadPipe[2] = {-1, -1};
    switch (output) {
    case Output::Pipe:
        break;
    case Output::FullDisk:
        // Linux opens /dev/full like any file, but each write to it fails with ENOSPC. That gives
        // a full disk without filling one.
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        break;
    case Output::Closed:
        // The modifier runs in the child after QProcess has set up the standard channels and
        // before the program is executed, so it closes the child's descriptor and not the test's.
        // The next file the program opens may then be given number 1, as the lowest free one. The
        // tests still expect EBADF.
        p.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        break;
    case Output::FileSizeLimited:
        // A file-size limit has no effect on a pipe, so this case needs a regular file.
        p.setStandardOutputFile(outputDir.filePath(QStringLiteral("ausgabe.csv")));
        p.setChildProcessModifier([] {
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // Only the soft limit is lowered, and only in the child. 8 bytes are less than the
            // shortest output tested: "kegloria " at the start of the version line already takes
            // 9. Beyond the limit the kernel sends SIGXFSZ, which ends a process by default, so
            // the program has to survive that signal to report EFBIG and exit with 1.
            limit.rlim_cur = 8;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        break;
    case Output::NoReader:
        // The reading end is closed before the program starts. If the child inherited it, the pipe
        // would still have a reader, and a write would neither fail nor raise SIGPIPE.
        if (::pipe(deadPipe) != 0)
            return {};
        ::close(deadPipe[0]);
        // Puts the dead pipe in place of the pipe QProcess had connected to standard output. The
        // array is captured by reference, which works because start() forks while this function is
        // still running.
        p.setChildProcessModifier([&deadPipe] { ::dup2(deadPipe[1], STDOUT_FILENO); });
        break;
    }
    p.start(program.isEmpty() ? QStringLiteral(KEGLORIA_PROGRAM) : program, args);
    // The child has its own copy of the writing end by now, so the test gives up the one it holds.
    if (deadPipe[1] >= 0)
        ::close(deadPipe[1]);
    // Also false when the program could not be started at all, not only after the 30 seconds.
    if (!p.waitForFinished(30000))
        return {};
    // As a shell reports it: 128 and the signal's number.
    if (p.exitStatus() != QProcess::NormalExit)
        return {128 + p.exitCode(), QString(), QString::fromUtf8(p.readAllStandardError())};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data is not a test: it fills the table for the slot of the same name, which then runs once for
// each row. Helpers such as commandArguments must stay out of the slots section, or Qt Test would
// take them for tests.
class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exportsOneGameDay();
    void exportsASeason();
    void damagedFilesFail_data();
    void damagedFilesFail();
    void seasonNamesWhatItLeftOut();
    void exportsTheCashBookAndOpenAmounts();
    void ledgerCommandsReadTheClubServer();
    void cashBookExportsFail_data();
    void cashBookExportsFail();
    void wrongArgumentsShowUsage_data();
    void wrongArgumentsShowUsage();
    void closedPipeEndsQuietly();
    void emptyFileNameIsRefusedInGerman();
    void helpAndVersion_data();
    void helpAndVersion();
    void failedOutputNeverEndsWithSuccess_data();
    void failedOutputNeverEndsWithSuccess();
    void qtOptionsStartTheWindow_data();
    void qtOptionsStartTheWindow();
    void commandsLoadNoWindowLibraries();
    void missingWindowPartIsTold();

private:
    // A folder with one game day, and the arguments of each command that reads it.
    QStringList commandArguments(const QString& command, const QString& folder);
};

// Writes the game day whatever the command is, so --help and --version leave a file in the folder
// too. An empty list means that the file could not be written. Calling it again for the same
// folder writes the same file name again.
QStringList TestCommandLine::commandArguments(const QString& command, const QString& folder)
{
    GameDayBytes day;
    day.player(1, "Meier", 1, 150, 3, 1);
    if (!day.writeTo(folder + QStringLiteral("/Bowling_20030305.BWL")))
        return {};
    if (command == QLatin1String("--export-csv"))
        return {command, folder + QStringLiteral("/Bowling_20030305.BWL")};
    if (command == QLatin1String("--season-csv"))
        return {command, QStringLiteral("2003"), folder};
    return {command};
}

// Follows single amounts through the export. Meier owes 3,00 for his pins, 0,15 for three strikes
// and 0,10 for one foul, together 3,25. Müller pays half: 2,00 and 0,10 make 2,10, so 1,05 is due,
// while the columns before it keep the full amounts.
void TestCommandLine::exportsOneGameDay()
{
    QTemporaryDir dir;
    GameDayBytes day;
    // The file holds names in a one-byte encoding, where FC is "ü"; the export has to give it back
    // as UTF-8. The escape ends at the "l" only because that is no hex digit: a letter from a to f
    // after it would be read as part of the number.
    day.player(1, "Meier", 1, 150, 3, 1)
        .player(2, "M\xfcller", 2, 200, 2, 0)
        .player(4, "Schulz", 1, 0, 0, 0, 0);
    QVERIFY(day.writeTo(dir.filePath("Bowling_20030305.BWL")));

    const Run r = runProgram({"--export-csv", dir.filePath("Bowling_20030305.BWL")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!r.out.startsWith(QChar(0xFEFF)));
    const QStringList lines = r.out.split('\n');
    QCOMPARE(lines.at(1),
             QStringLiteral("1;Meier;voller Beitrag;Spieler anwesend;150;3;1;3,00;0,15;0,10;3,25"));
    QCOMPARE(lines.at(2),
             QStringLiteral("2;Müller;halber Beitrag;Spieler anwesend;200;2;0;2,00;0,10;0,00;1,05"));
    // The two rows above account for 4,30 of the 7,05. The other 2,75 come on top of them, so this
    // line also covers an amount that no compared row shows.
    QVERIFY(lines.contains(QStringLiteral("Kassenstand;7,05")));
}

// Two days with different players show how the season adds up. Meier's 4,00 are 3,00 for the first
// day and 1,00 for the second, which he missed. His average stays at 150,0 because only attended
// days count in it.
void TestCommandLine::exportsASeason()
{
    QTemporaryDir dir;
    GameDayBytes d1;
    d1.player(1, "Meier", 1, 150, 0, 0);
    QVERIFY(d1.writeTo(dir.filePath("Bowling_20030305.BWL")));
    GameDayBytes d2;
    // The last argument 0 makes Meier absent, and the season counts that as unexcused. Kurz
    // appears in this file for the first time; the earlier day is not held against him as an
    // absence.
    d2.player(1, "Meier", 1, 0, 0, 0, 0).player(2, "Kurz", 1, 250, 0, 0);
    QVERIFY(d2.writeTo(dir.filePath("Bowling_20030312.BWL")));

    const Run r = runProgram({"--season-csv", "2003", dir.path()});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    // Compared as a whole, so the order of the rows, the blank line between the two tables and the
    // final line break are fixed too. Without a ledger the columns for paid and open amounts stay
    // empty; they do not show 0,00.
    QCOMPARE(r.out,
             QStringLiteral(
                 "Spieler;Anwesend;Entschuldigt;Unentschuldigt;Pins;Schnitt;Strikes;Fouls;Fällig;Bezahlt;Offen;Hinweis\n"
                 "Meier;1;0;1;150;150,0;0;0;4,00;;;\n"
                 "Kurz;1;0;0;250;250,0;0;0;1,00;;;\n"
                 "\n"
                 "Spieltag;Kassenstand\n"
                 "05.03.2003;3,00\n"
                 "12.03.2003;2,00\n"
                 "Gesamt;5,00\n"));
}

void TestCommandLine::damagedFilesFail_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("out");
    const QString damaged = QStringLiteral("Bowling_20030305.BWL: Datendatei nicht korrekt !");
    const QString link = QStringLiteral("Bowling_20030305.BWL: Die Datei ist eine Verknüpfung (ein Link) und "
                                        "wird nicht gelesen");
    // The season's table is still written, without the day it could not read.
    const QString emptySeason =
        QStringLiteral("Spieler;Anwesend;Entschuldigt;Unentschuldigt;Pins;Schnitt;Strikes;"
                       "Fouls;Fällig;Bezahlt;Offen;Hinweis\n\nSpieltag;Kassenstand\nGesamt;0,00\n");
    // A single export has nothing to show without its file, so its output must be empty. The
    // season still prints both of its tables, with no rows and a total of 0,00, but fails with the
    // same exit code.
    QTest::newRow("one game day") << "--export-csv" << false << damaged << QString();
    QTest::newRow("season") << "--season-csv" << false << damaged << emptySeason;
    QTest::newRow("one game day, a link") << "--export-csv" << true << link << QString();
    QTest::newRow("season, a link") << "--season-csv" << true << link << emptySeason;
}

void TestCommandLine::damagedFilesFail()
{
    QFETCH(QString, command);
    QFETCH(bool, link);
    QFETCH(QString, message);
    QFETCH(QString, out);
    QTemporaryDir dir;
    GameDayBytes day;
    if (link) {
        // A sound game day, but outside the folder: the link to it is not followed.
        QVERIFY(day.writeTo(dir.filePath("anderswo.BWL")));
        QVERIFY(QFile::link(dir.filePath("anderswo.BWL"), dir.filePath("Bowling_20030305.BWL")));
    } else {
        // One byte too many is enough for the file to be refused, although all the bytes before it
        // are those of a sound game day.
        day.bytes.append('\0');
        QVERIFY(day.writeTo(dir.filePath("Bowling_20030305.BWL")));
    }

    // The single export takes the file itself, the season the year and the folder, where it has to
    // find the file by its name.
    const Run r = command == "--export-csv" ? runProgram({command, dir.filePath("Bowling_20030305.BWL")})
                                            : runProgram({command, "2003", dir.path()});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, out);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

void TestCommandLine::wrongArgumentsShowUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // The year is required, while the folder after it is optional, as the help's "--season-csv
    // JAHR [ORDNER]" says.
    QTest::newRow("season without year")
        << QStringList{"--season-csv"}
        << QStringLiteral("kegloria: --season-csv: falsche Zahl von Argumenten");
    QTest::newRow("unknown option") << QStringList{"--drucken"}
                                    << QStringLiteral(
                                           "kegloria: unbekannte Option oder unerwartetes Argument "
                                           "„--drucken“");
    QTest::newRow("unknown short option") << QStringList{"-x"}
                                          << QStringLiteral("kegloria: unbekannte Option oder unerwartetes "
                                                            "Argument „-x“");
    QTest::newRow("a file name alone")
        << QStringList{"Bowling_20030305.BWL"} << QStringLiteral("„Bowling_20030305.BWL“");
    // "offscreen" belongs to -platform and must not be reported as the stray argument. The message
    // has to name the one after it.
    QTest::newRow("Qt option, then an unknown one")
        << QStringList{"-platform", "offscreen", "--drucken"} << QStringLiteral("„--drucken“");
    // Qt takes no value after a switch, and "--" is no option of Qt's.
    QTest::newRow("Qt switch with a value") << QStringList{"-reverse=1"} << QStringLiteral("„-reverse=1“");
    QTest::newRow("double dash") << QStringList{"--", "--version"} << QStringLiteral("„--“");
}

// Puts three kinds of unusable file beside two good days. The good ones must still be counted,
// each bad one gets a line of its own on standard error, and the exit code is 1 although a table
// was written.
void TestCommandLine::seasonNamesWhatItLeftOut()
{
    QTemporaryDir dir;
    GameDayBytes d1;
    d1.player(1, "Meier", 1, 150, 0, 0);
    QVERIFY(d1.writeTo(dir.filePath("Bowling_20030305.BWL")));
    GameDayBytes copy;
    // 250 pins instead of 150, so that the totals tell which of the two files was counted. With
    // the first one they are 150 + 200 = 350 pins; with this one they would be 450.
    copy.player(1, "Meier", 1, 250, 0, 0);
    // The same day under a name that differs only in case. This needs a file system that keeps
    // both names apart, as is usual on Linux; elsewhere this write would replace the first file.
    QVERIFY(copy.writeTo(dir.filePath("bowling_20030305.bwl")));
    GameDayBytes damaged;
    // One byte short, the counterpart of the extra byte in damagedFilesFail.
    damaged.bytes.chop(1);
    QVERIFY(damaged.writeTo(dir.filePath("Bowling_20030312.BWL")));
    // The content is sound, but the name claims month 13. Only the name can be the reason for
    // leaving this file out.
    QVERIFY(d1.writeTo(dir.filePath("Bowling_20031301.BWL")));
    GameDayBytes d2;
    d2.player(1, "Meier", 1, 200, 0, 0);
    QVERIFY(d2.writeTo(dir.filePath("Bowling_20030319.BWL")));

    const Run r = runProgram({"--season-csv", "2003", dir.path()});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out,
             QStringLiteral(
                 "Spieler;Anwesend;Entschuldigt;Unentschuldigt;Pins;Schnitt;Strikes;Fouls;Fällig;Bezahlt;Offen;Hinweis\n"
                 "Meier;2;0;0;350;175,0;0;0;5,00;;;\n"
                 "\n"
                 "Spieltag;Kassenstand\n"
                 "05.03.2003;3,00\n"
                 "19.03.2003;2,00\n"
                 "Gesamt;5,00\n"));
    // The messages name files by their absolute path, so the expected text is built from the
    // absolute folder.
    const QString folder = QDir(dir.path()).absolutePath() + QLatin1Char('/');
    // The complaints are compared in order as well: the double first, then the damaged file, then
    // the name without a valid date.
    QCOMPARE(r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList(
                 {"kegloria: " + folder +
                      "bowling_20030305.bwl: Spieltag 05.03.2003 doppelt, gezählt ist Bowling_20030305.BWL",
                  "kegloria: " + folder + "Bowling_20030312.BWL: Datendatei nicht korrekt !",
                  "kegloria: " + folder + "Bowling_20031301.BWL: Dateiname ohne gültiges Datum"}));
}

// Two game days, a full and a part payment, the typed opening balance and one expense.
static bool writeSmallLedger(const QString& folder)
{
    // By day, Meier owes 3,25 and 2,00, together 5,25; Müller owes 1,05 and 0,50, together 1,55.
    // The tests that use this ledger expect these sums.
    GameDayBytes d1;
    d1.player(1, "Meier", 1, 150, 3, 1).player(2, "M\xfcller", 2, 200, 2, 0);
    GameDayBytes d2;
    d2.player(1, "Meier", 1, 200, 0, 0).player(2, "M\xfcller", 2, 250, 0, 0);
    if (!d1.writeTo(folder + "/Bowling_20030305.BWL") || !d2.writeTo(folder + "/Bowling_20030312.BWL"))
        return false;
    // Lives only as long as this function, so the test holds no ledger object of its own when the
    // program is started afterwards.
    LedgerDatabase db;
    QString error;
    PaymentInput muellerPays30;
    muellerPays30.Name = QString::fromUtf8("Müller");
    muellerPays30.Received = QDate(2003, 3, 12);
    // Amounts are whole cents: 30 is 0,30, the opening balance of 10000 is 100,00, and the expense
    // of -4500 appears as 45,00 in its own column.
    muellerPays30.Amount = 30;
    // The steps stop at the first one that fails. The full payment is given no amount: its 3,25
    // come from the game day, so the files must be written before it. The semicolon in the
    // expense's text is there on purpose, as the export has to put such a field in quotes.
    const bool written =
        db.open(folder) && SetOpeningBalance(db, 2003, 10000, &error) &&
        RecordFullPayment(db, QDate(2003, 3, 5), "Meier", QDate(2003, 3, 5), RuleVariant::PinDifference, &error) &&
        RecordPayment(db, muellerPays30, RuleVariant::PinDifference, &error) == PaymentOutcome::Recorded &&
        AddCashEntry(db, {QDate(2003, 3, 10), "Bahnmiete; M\u00e4rz", -4500}, &error).has_value();
    if (!written)
        qWarning() << db.errorMessage() << error;
    return written;
}

void TestCommandLine::exportsTheCashBookAndOpenAmounts()
{
    QTemporaryDir dir;
    QVERIFY(writeSmallLedger(dir.path()));
    // The ledger's bytes before any command has run, for the comparison further down. The file is
    // closed again when the lambda ends, before the first program starts.
    const QByteArray before = [&] {
        QFile f(dir.filePath(LedgerFileName));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    const Run book = runProgram({"--kassenbuch-csv", "2003", dir.path()});
    QCOMPARE(book.err, QString());
    QCOMPARE(book.exitCode, 0);
    // The balance can be followed line by line: 100,00 + 3,25 = 103,25, less 45,00 = 58,25, plus
    // 0,30 = 58,55. The payments of a day are booked under a general text, without the member's
    // name.
    QCOMPARE(book.out, QStringLiteral("Datum;Text;Einnahme;Ausgabe;Bestand\n"
                                      "01.01.2003;Anfangsbestand;;;100,00\n"
                                      "05.03.2003;Zahlungen der Mitglieder;3,25;;103,25\n"
                                      "10.03.2003;\"Bahnmiete; März\";;45,00;58,25\n"
                                      "12.03.2003;Zahlungen der Mitglieder;0,30;;58,55\n"
                                      "31.12.2003;Endbestand (vorläufig);;;58,55\n"));

    const Run open = runProgram({"--offene-betraege", dir.path()});
    QCOMPARE(open.err, QString());
    QCOMPARE(open.exitCode, 0);
    // What is open is what is due less what is paid: 5,25 - 3,25 = 2,00 for Meier, 1,55 - 0,30 =
    // 1,25 for Müller, and 3,25 for both.
    QCOMPARE(open.out, QStringLiteral("Mitglied;Fällig;Bezahlt;Offen\n"
                                      "Meier;5,25;3,25;2,00\n"
                                      "Müller;1,55;0,30;1,25\n"
                                      "Gesamt;6,80;3,55;3,25\n"));

    // A member's statement, and the season with what was paid for its game days.
    const Run account = runProgram({"--mitgliedskonto", "Müller", dir.path()});
    QCOMPARE(account.err, QString());
    QCOMPARE(account.exitCode, 0);
    // The last column is the running debt: 1,05, then 1,55 after the second day, then 1,25 after
    // the payment. On 12.03. the game day stands before the payment of the same date.
    QCOMPARE(account.out, QStringLiteral("Datum;Buchung;Fällig;Bezahlt;Saldo\n"
                                         "05.03.2003;Spieltag vom 05.03.2003;1,05;;1,05\n"
                                         "12.03.2003;Spieltag vom 12.03.2003;0,50;;1,55\n"
                                         "12.03.2003;Zahlung;;0,30;1,25\n"
                                         ";Offen;;;1,25\n"));
    const Run checked = runProgram({"--kasse-pruefen", dir.path()});
    QCOMPARE(checked.exitCode, 0);
    QCOMPARE(checked.out, QStringLiteral("Die Kassendatei ist in Ordnung.\n"));
    const Run nobody = runProgram({"--mitgliedskonto", "Niemand", dir.path()});
    // An unknown member is a failure of the work and not a wrong call, so the code is 1 and no
    // usage follows.
    QCOMPARE(nobody.exitCode, 1);
    QCOMPARE(nobody.err, QStringLiteral("kegloria: Ein Mitglied \"Niemand\" hat die Kasse nicht.\n"));
    const Run season = runProgram({"--season-csv", "2003", dir.path()});
    QCOMPARE(season.exitCode, 0);
    const QStringList seasonLines = season.out.split('\n');
    QCOMPARE(seasonLines.at(0),
             QStringLiteral("Spieler;Anwesend;Entschuldigt;Unentschuldigt;Pins;Schnitt;Strikes;Fouls;Fällig;"
                            "Bezahlt;Offen;Hinweis"));
    // Index 2 is Müller, after the header and Meier. With a ledger the paid and open columns are
    // filled; the semicolon at the end belongs to the empty note column.
    QVERIFY2(seasonLines.at(2).endsWith(QStringLiteral(";1,55;0,30;1,25;")), qPrintable(seasonLines.at(2)));

    // A year without anything in it is an empty book, not a failure.
    const Run empty = runProgram({"--kassenbuch-csv", "2002", dir.path()});
    QCOMPARE(empty.exitCode, 0);
    QVERIFY2(empty.out.startsWith(QStringLiteral("Datum;Text;Einnahme;Ausgabe;Bestand\n")),
             qPrintable(empty.out));

    // Exports only read.
    QFile f(dir.filePath(LedgerFileName));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);

    // A folder where nothing has been recorded yet: empty tables, and no ledger made.
    QTemporaryDir fresh;
    GameDayBytes d1;
    d1.player(1, "Meier", 1, 150, 0, 0);
    QVERIFY(d1.writeTo(fresh.filePath("Bowling_20030305.BWL")));
    const Run none = runProgram({"--offene-betraege", fresh.path()});
    QCOMPARE(none.exitCode, 0);
    QCOMPARE(none.out, QStringLiteral("Mitglied;Fällig;Bezahlt;Offen\nGesamt;0,00;0,00;0,00\n"));
    const Run noBook = runProgram({"--kassenbuch-csv", "2003", fresh.path()});
    QCOMPARE(noBook.exitCode, 0);
    QCOMPARE(noBook.out, QStringLiteral("Datum;Text;Einnahme;Ausgabe;Bestand\n"
                                        "01.01.2003;Anfangsbestand;;;0,00\n"
                                        "31.12.2003;Endbestand (vorläufig);;;0,00\n"));
    // Hidden files are listed too, so a lock or helper file left behind under a dotted name would
    // also fail here.
    QCOMPARE(QDir(fresh.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Bowling_20030305.BWL"});

    const Run help = runProgram({"--help"});
    QVERIFY(help.out.contains(QStringLiteral("--kassenbuch-csv JAHR [ORDNER]")));
    QVERIFY(help.out.contains(QStringLiteral("--offene-betraege [ORDNER]")));
}

// Expects the same figures as the local ledger, but with the payments held by a PostgreSQL server
// and only the game days in the folder. It is skipped where no test server is set up.
void TestCommandLine::ledgerCommandsReadTheClubServer()
{
    if (!LedgerTest::onServer())
        QSKIP("needs the test cluster (KEGLORIA_TEST_POSTGRESQL)");
    LedgerTest::freshLedger();
    QTemporaryDir dir;
    QVERIFY(writeSmallLedger(dir.path()));
    // Fetched before the useServer({}) call below, because the password and the address for the
    // child processes are both taken from it.
    const LedgerServer server = LedgerDatabase::server();
    LedgerDatabase::useServer({});
    // Handed over in the environment, where PostgreSQL's client library looks for it, and not on
    // the command line.
    const QStringList password{QStringLiteral("PGPASSWORD=") + server.Password};
    const QString address = server.address();
    const QString book = QStringLiteral("Datum;Text;Einnahme;Ausgabe;Bestand\n"
                                        "01.01.2003;Anfangsbestand;;;100,00\n"
                                        "05.03.2003;Zahlungen der Mitglieder;3,25;;103,25\n"
                                        "10.03.2003;\"Bahnmiete; März\";;45,00;58,25\n"
                                        "12.03.2003;Zahlungen der Mitglieder;0,30;;58,55\n"
                                        "31.12.2003;Endbestand (vorläufig);;;58,55\n");
    // The option after the command or before it.
    for (const QStringList& args :
         {QStringList{"--kassenbuch-csv", "2003", "--datenbank", address, dir.path()},
          QStringList{"--datenbank", address, "--kassenbuch-csv", "2003", dir.path()}}) {
        const Run r = runProgram(args, Output::Pipe, {}, password);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, book);
    }
    // Here the option comes after the folder, a third position beside the two tried above.
    const Run open = runProgram({"--offene-betraege", dir.path(), "--datenbank", address}, Output::Pipe, {}, password);
    QCOMPARE(open.err, QString());
    QCOMPARE(open.out, QStringLiteral("Mitglied;Fällig;Bezahlt;Offen\n"
                                      "Meier;5,25;3,25;2,00\n"
                                      "Müller;1,55;0,30;1,25\n"
                                      "Gesamt;6,80;3,55;3,25\n"));
    const Run account =
        runProgram({"--mitgliedskonto", "Müller", dir.path(), "--datenbank", address}, Output::Pipe, {}, password);
    QCOMPARE(account.exitCode, 0);
    QVERIFY2(account.out.endsWith(QStringLiteral(";Offen;;;1,25\n")), qPrintable(account.out));
    const Run season =
        runProgram({"--season-csv", "2003", dir.path(), "--datenbank", address}, Output::Pipe, {}, password);
    QCOMPARE(season.exitCode, 0);
    QVERIFY2(season.out.split('\n').at(2).endsWith(QStringLiteral(";1,55;0,30;1,25;")), qPrintable(season.out));
    // The folder keeps its game days and gets no ledger file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"Bowling_20030305.BWL", "Bowling_20030312.BWL"}));

    // Without the password the server's refusal is told, in German.
    const Run refused = runProgram({"--offene-betraege", dir.path(), "--datenbank", address}, Output::Pipe, {},
                                   {QStringLiteral("PGPASSWORD=falsch")});
    // 1 and not 2: the call itself was right, only the server refused it.
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.err, QStringLiteral("kegloria: Der Vereinsserver \"%1\" nimmt die Verbindung nicht an: "
                                         "Benutzername oder Passwort werden nicht angenommen.\n")
                              .arg(address));
}

// The codes separate two kinds of failure: 2 when the call is wrong, 1 when a correct call cannot
// be carried out because the folder is missing.
void TestCommandLine::cashBookExportsFail_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString missing = QStringLiteral("/nicht/da");
    QTest::newRow("book: no year") << QStringList{"--kassenbuch-csv"} << 2
                                   << QStringLiteral(
                                          "kegloria: --kassenbuch-csv: falsche Zahl von Argumenten\n");
    // /tmp exists, so only the year can be the reason for the refusal.
    QTest::newRow("book: bad year") << QStringList{"--kassenbuch-csv", "zwei", "/tmp"} << 2
                                    << QStringLiteral("kegloria: 'zwei' ist kein gültiges Jahr\n");
    QTest::newRow("book: no folder") << QStringList{"--kassenbuch-csv", "2003", missing} << 1
                                     << QStringLiteral("kegloria: /nicht/da: Verzeichnis nicht gefunden\n");
    QTest::newRow("open: too many") << QStringList{"--offene-betraege", "/tmp", "/tmp"} << 2
                                    << QStringLiteral(
                                           "kegloria: --offene-betraege: falsche Zahl von Argumenten\n");
    QTest::newRow("open: no folder") << QStringList{"--offene-betraege", missing} << 1
                                     << QStringLiteral("kegloria: /nicht/da: Verzeichnis nicht gefunden\n");
    QTest::newRow("server: no address") << QStringList{"--offene-betraege", "/tmp", "--datenbank"} << 2
                                        << QStringLiteral("kegloria: --datenbank: die Adresse des Vereinsservers fehlt\n");
    // --datenbank takes the next argument as its address, so "/tmp" is judged as an address here
    // and not as the folder.
    QTest::newRow("server: a folder") << QStringList{"--offene-betraege", "--datenbank", "/tmp"} << 2
                                      << QStringLiteral("kegloria: '/tmp' ist keine gültige Adresse eines "
                                                        "Vereinsservers; erwartet wird "
                                                        "postgresql://BENUTZER@RECHNER:PORT/DATENBANK.\n");
    // The address has a valid form, so the complaint is about "2003", which stands where a command
    // should be.
    QTest::newRow("server: no command") << QStringList{"--datenbank", "postgresql://k@h/d", "2003"} << 2
                                        << QStringLiteral("kegloria: --datenbank: nach der Adresse fehlt einer der "
                                                          "Befehle --kassenbuch-csv, --offene-betraege, "
                                                          "--mitgliedskonto, --kasse-pruefen oder --season-csv\n");
}

void TestCommandLine::cashBookExportsFail()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const Run r = runProgram(arguments);
    QCOMPARE(r.exitCode, exitCode);
    // Nothing may be printed before the failure is known, not even a table's header; otherwise a
    // redirected file would look like an empty result.
    QCOMPARE(r.out, QString());
    // Only the start is compared, because a wrong call may print the usage after its reason.
    QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
}

void TestCommandLine::wrongArgumentsShowUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run r = runProgram(arguments);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("Aufruf: kegloria")));
    QVERIFY(r.err.contains(QStringLiteral("Mehr mit „kegloria --help“.")));

    // The same call is repeated for each row of the table. It has the right number of arguments,
    // so what fails is the year's value.
    const Run y = runProgram({"--season-csv", "zwei", "/tmp"});
    QCOMPARE(y.exitCode, 2);
    QVERIFY(y.err.contains(QStringLiteral("'zwei' ist kein gültiges Jahr")));
    // A wrong argument is a wrong call as well: the usage follows the reason.
    QVERIFY2(y.err.contains(QStringLiteral("Aufruf: kegloria")), qPrintable(y.err));
    QCOMPARE(y.out, QString());
}

// A reader that went away ends the program as it ends every Unix tool: by the signal, with
// no message (exit status 141 in the shell).
void TestCommandLine::closedPipeEndsQuietly()
{
    QTemporaryDir dir;
    GameDayBytes day;
    day.player(1, "Meier", 1, 150, 3, 1);
    QVERIFY(day.writeTo(dir.filePath("Bowling_20030305.BWL")));
    const Run r = runProgram({"--export-csv", dir.filePath("Bowling_20030305.BWL")}, Output::NoReader);
    QCOMPARE(r.exitCode, 128 + SIGPIPE);
    QCOMPARE(r.err, QString());
}

// An empty string is still one argument, so the count is right and the message must name the
// missing file instead. The usage follows, as with other wrong calls.
void TestCommandLine::emptyFileNameIsRefusedInGerman()
{
    // Qt's own English warnings never reach the terminal.
    const Run r = runProgram({"--export-csv", ""});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith(QStringLiteral("kegloria: --export-csv: Es ist keine Datei angegeben.\n"
                                             "Aufruf: kegloria")),
             qPrintable(r.err));
    QVERIFY2(r.err.endsWith(QStringLiteral("Mehr mit „kegloria --help“.\n")), qPrintable(r.err));
}

void TestCommandLine::helpAndVersion_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--help") << "--help";
    QTest::newRow("-h") << "-h";
    QTest::newRow("--version") << "--version";
    QTest::newRow("-v") << "-v";
}

void TestCommandLine::helpAndVersion()
{
    QFETCH(QString, option);
    // Also after one of Qt's options, as from a desktop's launcher.
    for (const QStringList& args : {QStringList{option}, QStringList{"-platform", "offscreen", option}}) {
        const Run r = runProgram(args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        // Tells the two kinds of option apart by a letter: "--version" and "-v" contain a "v",
        // "--help" and "-h" do not. A new row in the table has to fit this test.
        if (option.contains('v')) {
            // The number comes from the VersionInfo compiled into this test, so the program and
            // the test must be built from the same version.
            QCOMPARE(r.out, QStringLiteral("kegloria ") + VersionInfo().FileVersion + QLatin1Char('\n'));
            continue;
        }
        QVERIFY(r.out.startsWith(QStringLiteral("Aufruf: kegloria")));
        for (const char* listed : {"--export-csv DATEI.BWL", "--season-csv JAHR [ORDNER]", "-h, --help",
                                   "-v, --version", "-platform NAME", "KEGLORIA_DEV=1", "Rückgabewert"})
            QVERIFY2(r.out.contains(QString::fromUtf8(listed)), listed);
    }
}

// Four commands with three broken outputs each make twelve rows. Help and version are among them
// because their text can get lost just as an export can.
void TestCommandLine::failedOutputNeverEndsWithSuccess_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Output>("output");
    QTest::addColumn<QString>("reason");
    // The system's own constant is put into the text, so the number is not written out here. On
    // Linux ENOSPC is 28, which gives "(Fehler 28)".
    const QString full =
        QStringLiteral("Auf dem Gerät ist kein Speicherplatz mehr verfügbar (Fehler %1).").arg(ENOSPC);
    const QString closed = QStringLiteral("Ungültiger Dateideskriptor (Fehler %1).").arg(EBADF);
    const QString tooLarge = QStringLiteral("Die Datei ist zu groß (Fehler %1).").arg(EFBIG);
    for (const char* command : {"--export-csv", "--season-csv", "--help", "--version"}) {
        QTest::addRow("%s, full disk", command) << command << Output::FullDisk << full;
        QTest::addRow("%s, closed", command) << command << Output::Closed << closed;
        QTest::addRow("%s, file-size limit", command) << command << Output::FileSizeLimited << tooLarge;
    }
}

void TestCommandLine::failedOutputNeverEndsWithSuccess()
{
    QFETCH(QString, command);
    QFETCH(Output, output);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QStringList args = commandArguments(command, dir.path());
    QVERIFY(!args.isEmpty());

    const Run r = runProgram(args, output);
    QCOMPARE(r.exitCode, 1);
    // Compared in full: exactly one message with the system's reason, and nothing after it. A
    // write error may show only when buffered output is flushed, so the program has to check that
    // as well before it reports success.
    QCOMPARE(r.err, QStringLiteral("kegloria: Die Ausgabe konnte nicht geschrieben werden: ") + reason +
                        QLatin1Char('\n'));
}

void TestCommandLine::qtOptionsStartTheWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"};
    QTest::newRow("--platform offscreen") << QStringList{"--platform", "offscreen"};
    QTest::newRow("-platform and -style") << QStringList{"-platform", "offscreen", "-style", "fusion"};
    QTest::newRow("--style=fusion, -reverse")
        << QStringList{"--platform", "offscreen", "--style=fusion", "-reverse"};
    // A value is the next argument whatever it looks like; a name at the end is Qt's own business.
    QTest::newRow("-style -reverse") << QStringList{"-style", "-reverse", "-platform", "offscreen"};
    QTest::newRow("-platform offscreen -style") << QStringList{"-platform", "offscreen", "-style"};
}

// These arguments hold no command, so the program has to go on and open its window. Uses
// KEGLORIA_TEST_PROGRAM instead of the normal program, steered by environment variables.
void TestCommandLine::qtOptionsStartTheWindow()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log"));
    // The test build ends after the window's first paint; the lock places are its own.
    const Run r =
        runProgram(arguments, Output::Pipe, QStringLiteral(KEGLORIA_TEST_PROGRAM),
                   {QStringLiteral("KEGLORIA_DEV=1"), QStringLiteral("KEGLORIA_TEST_QUIT_ON_PAINT=1"),
                    QStringLiteral("KEGLORIA_TEST_MESSAGES=") + log,
                    QStringLiteral("KEGLORIA_TEST_LOCK_ROOT=") + dir.path()});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QString());
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Exit code 0 alone would not show that a window came up; the line in the message log does.
    QVERIFY(file.readAll().contains("painted FormBowling"));
}

// A command costs no more than it needs: Qt's window libraries are never loaded.
void TestCommandLine::commandsLoadNoWindowLibraries()
{
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("libraries"));
    for (const char* command : {"--version", "--help", "--export-csv"}) {
        // Each round writes the same game day again, so the folder holds what --export-csv needs.
        const QStringList args = commandArguments(QLatin1String(command), dir.path());
        const Run r = runProgram(args, Output::Pipe, {},
                                 {QStringLiteral("LD_DEBUG=libs"), QStringLiteral("LD_DEBUG_OUTPUT=") + trace});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        // The dynamic loader of glibc adds the process number to the name given in
        // LD_DEBUG_OUTPUT, hence the pattern. Exactly one file is expected, so a second traced
        // process would be noticed too.
        const QStringList traces = QDir(dir.path()).entryList({QStringLiteral("libraries.*")}, QDir::Files);
        QCOMPARE(traces.size(), 1);
        QFile file(dir.filePath(traces.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray loaded = file.readAll();
        // Shows that the trace really recorded the loading. Without this check an empty trace
        // would pass the two that follow.
        QVERIFY2(loaded.contains("libQt6Core"), command);
        for (const char* library : {"libQt6Gui", "libQt6Widgets"})
            QVERIFY2(!loaded.contains(library), command);
        // The next round would otherwise find two traces and fail on the count.
        QVERIFY(file.remove());
    }
}

// A copy without its window part says so in German, and fails; its commands still work.
void TestCommandLine::missingWindowPartIsTold()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("kegloria"));
    // Only the program file is copied, so the new folder has no kegloria-window.so. QFile::copy
    // keeps the permissions, and the copy can be executed.
    QVERIFY(QFile::copy(QStringLiteral(KEGLORIA_PROGRAM), program));
    const Run r = runProgram({QStringLiteral("-platform"), QStringLiteral("offscreen")}, Output::Pipe, program);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith(QStringLiteral("kegloria: Das Programmfenster konnte nicht geladen werden: ")),
             qPrintable(r.err));
    // The start and the end of the message are checked separately, as the path between them
    // depends on the folder.
    QVERIFY2(r.err.endsWith(QStringLiteral("/kegloria-window.so fehlt.\n")), qPrintable(r.err));
    QCOMPARE(runProgram({QStringLiteral("--version")}, Output::Pipe, program).exitCode, 0);
}

// Gives the test a QCoreApplication only, so that it needs no display itself. The moc file is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
