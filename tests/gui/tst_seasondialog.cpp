/*
 * Drives the season window and the season printout against game-day files written into temporary
 * folders, and compares what reaches the tables, charts, exports and message boxes. Each test
 * first fills a folder through one of the writers below or its own loop, then opens the dialog on
 * it or loads the season directly. File choices, messages, folder reads and module lookup go
 * through process-wide hooks, which a test sets before the action they should catch and cleanup()
 * empties again. The modal entry point blocks, so its tests queue their clicks on a timer
 * beforehand, while the others build the form on the stack.
 */
#include "FileSizeLimit.h"
#include "GameDayBytes.h"
#include "TestFiles.h"
#include "season/FormSaison.h"
#include "GuiTestSupport.h"
#include "widgets/MessageBox.h"
#include "print/Printing.h"
#include "app/ProgramModules.h"
#include "season/SeasonCharts.h"
#include "widgets/StatusConfirmation.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QLocale>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

namespace
{

// Three days of 2003 and one of 2004, so a test can tell the newest year from a chosen one. Schulz
// is absent on all three days of 2003: the two entries with a trailing 0 show up as the 2 in table
// column 3, the one without it as the 1 in column 2. QVERIFY leaves only this helper when a write
// fails, so the caller still runs on.
void writeFolder(const QString& dir)
{
    GameDayBytes d1;
    // The name is stored with one byte for the umlaut; the tests expect it back as "Müller" in the
    // table and as UTF-8 in the CSV.
    d1.player(1, "Meier", 1, 150, 3, 1)
        .player(2, "M\xfcller", 2, 200, 2, 0)
        .player(4, "Schulz", 1, 0, 0, 0, 0);
    QVERIFY(d1.writeTo(dir + "/Bowling_20030305.BWL"));
    GameDayBytes d2;
    d2.player(1, "Meier", 1, 200, 0, 0).player(4, "Schulz", 1, 0, 0, 0);
    QVERIFY(d2.writeTo(dir + "/Bowling_20030312.BWL"));
    GameDayBytes d3;
    d3.player(1, "Meier", 1, 250, 0, 0).player(4, "Schulz", 1, 0, 0, 0, 0);
    QVERIFY(d3.writeTo(dir + "/Bowling_20030319.BWL"));
    GameDayBytes d4;
    d4.player(1, "Meier", 1, 100, 0, 0);
    QVERIFY(d4.writeTo(dir + "/Bowling_20040107.BWL"));
}

// Exports the season shown as CSV and as PDF into the given files, then closes the dialog.
void exportAndClose(QWidget* dialog, const QString& csvPath, const QString& pdfPath)
{
    // A click runs the whole export before it returns, so each path has to be hooked in just
    // before its button. The lambdas copy the path because the last hook stays installed after
    // this function has returned.
    SetFileChoiceHook([csvPath](const QString&, const QString&) { return csvPath; });
    QTest::mouseClick(child<QPushButton>(dialog, "ButtonSaisonCsv"), Qt::LeftButton);
    SetFileChoiceHook([pdfPath](const QString&, const QString&) { return pdfPath; });
    QTest::mouseClick(child<QPushButton>(dialog, "ButtonSaisonDruck"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(dialog, "ButtonSaisonSchliessen"), Qt::LeftButton);
}

// Anna, Bernd and Carla on two days of 2024, Carla away with excuse on the second; one
// day of 2023.
void writeChartFolder(const QString& dir)
{
    GameDayBytes d1;
    d1.player(1, "Anna", 1, 150, 0, 0).player(2, "Bernd", 1, 120, 0, 0).player(3, "Carla", 1, 80, 0, 0);
    QVERIFY(d1.writeTo(dir + "/Bowling_20240110.BWL"));
    GameDayBytes d2;
    d2.player(1, "Anna", 1, 160, 0, 0).player(2, "Bernd", 1, 130, 0, 0).player(3, "Carla", 1, 0, 0, 0);
    QVERIFY(d2.writeTo(dir + "/Bowling_20240117.BWL"));
    // The older year gives the tests something that must not be read or drawn until 2023 is
    // chosen.
    GameDayBytes old;
    old.player(1, "Anna", 1, 100, 0, 0);
    QVERIFY(old.writeTo(dir + "/Bowling_20231220.BWL"));
}

// "dd.MM.=value" for every point of the line series of that name: the x value is the
// game day's place on the day axis, whose label at that place names the day.
QStringList linePoints(QWidget* dialog, const char* series)
{
    QStringList points;
    QChart* chart = child<QChartView>(dialog, "ChartSaisonPins")->chart();
    // value(0) yields null for a chart without a horizontal axis; the text returned then appears
    // in the failed comparison instead of a crash.
    auto* days = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    if (!days)
        return {"no day axis"};
    for (QAbstractSeries* s : chart->series())
        if (auto* line = qobject_cast<QLineSeries*>(s); line && line->objectName() == QLatin1String(series))
            for (const QPointF& p : line->points()) {
                // Stays in the result when the point lies on no label's end value. The comparison
                // is exact, so a point and its label must use the very same number. A point of 150
                // at the label "10.01." gives "10.01.=150".
                QString day = "no label";
                for (const QString& label : days->categoriesLabels())
                    if (days->endValue(label) == p.x())
                        day = label;
                points << day + "=" + QString::number(p.y());
            }
    return points;
}

// A full club with names as long as the file holds, on ten days of 2025, large counts and
// money open, so that every column is as wide as it gets.
void writeFullClubFolder(const QString& dir)
{
    // Single-byte text, as in the other folders. A hex escape runs on through every following hex
    // digit, so a letter from a to f after one would need the literal split; here an l or the
    // closing quote ends it.
    const QList<QByteArray> names{
        "Maximilian M.",   "Friederike Sch.", "Hans-Joachim K.",   "Wolfgang M\xfcller",
        "Annemarie Lenz",  "Bernadette Ott",  "Christoph Wei\xdf", "Dorothea Lang",
        "Eberhard Kuhn",   "Franziska Roth",  "Gottfried Haas",    "Hildegard Voss",
        "Ingeborg Brandt", "Joachim Sommer",  "Konstantin Bach",   "Leopoldine Graf"};
    for (int day = 1; day <= 10; ++day) {
        GameDayBytes d;
        // Varies the values by player and day: player 1 on day 6 gets 900 + 13 + 6 = 919 pins and,
        // as 1 + 6 is divisible by 7, a last argument of 0. The highest count is player 16 on day
        // 10 with 1118.
        for (int n = 1; n <= 16; ++n)
            d.player(n, names.at(n - 1), 1, 900 + n * 13 + day, n % 4, n % 3, (n + day) % 7 == 0 ? 0 : 1);
        // Adding 10 keeps the day at two digits, so the names run from Bowling_20250111.BWL to
        // Bowling_20250120.BWL without padding.
        QVERIFY(d.writeTo(dir + QStringLiteral("/Bowling_202501%1.BWL").arg(day + 10)));
    }
}

// Flattens the cash chart to one list, set after set and, within a set, in category order. With a
// single set that is one sum per game day, oldest first.
QList<qreal> barValues(QWidget* dialog)
{
    QList<qreal> values;
    for (QAbstractSeries* s : child<QChartView>(dialog, "ChartSaisonKasse")->chart()->series())
        if (auto* bars = qobject_cast<QBarSeries*>(s))
            for (QBarSet* set : bars->barSets())
                for (int i = 0; i < set->count(); ++i)
                    values << set->at(i);
    return values;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared; a slot ending in _data supplies
// the rows for the test of the same name, and cleanup() follows each row.
class TestSeasonDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts hold German wording, decimal commas and dates, so this has to come
        // before the first window.
        setUpGermanTestEnvironment();
        // A null printer info makes the machine look as if it had no printer, whatever is
        // installed. Printing then takes the route that offers a PDF file. It holds for all tests,
        // as cleanup() leaves it in place.
        SetPrinterLookupForTesting([] { return QPrinterInfo(); });
    }
    void showsTheSeasonAndExports();
    void failedExportsKeepTheEarlierFiles();
    void readsTheFolderOnce();
    void listsTheFilesNotCounted_data();
    void listsTheFilesNotCounted();
    void chartsShowTheSeason();
    void chartsComeWithTheWindowAndShowThePlayerPicked_data();
    void chartsComeWithTheWindowAndShowThePlayerPicked();
    void savesTheChartsAsPng();
    void printoutHasTheCharts();
    void tableReachesEveryColumnByKeyboard();
    void printoutFitsThePage();
    void cleanup()
    {
        // Several hooks capture a test's local variables by reference, and those are gone by now.
        // Emptying the hooks here also covers a test that ended early at a failed check.
        SetMessageHook({});
        SetFileChoiceHook({});
        SetSeasonReadHookForTesting({});
        SetModuleFoldersForTesting({});
        // A window still up would become the active one for the next test and could take its
        // clicks; the message names the culprit.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }
};

// Walks the modal window as a user would: pick a year, read the table, export twice, close. The
// values are copied into locals while the window lives and compared once it is gone.
void TestSeasonDialog::showsTheSeasonAndExports()
{
    QTemporaryDir dir;
    writeFolder(dir.path());
    const QString csvPath = dir.filePath("Saison.csv");
    const QString pdfPath = dir.filePath("Saison.pdf");
    QStringList questions;
    SetMessageHook([&](MessageKind, const QString& text) {
        questions << text;
        return MessageAnswer::Yes;
    });

    QString defaultYear, title2003, summary;
    QStringList names;
    QColor schulzColour, meierColour;
    // Queued before ShowSeason() and run by the event loop that the modal window starts. A failed
    // QVERIFY in here leaves only the lambda, so the window would then stay open and the test
    // would hang in that call.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        auto* year = child<QComboBox>(dialog, "ComboBoxSaisonJahr");
        defaultYear = year->currentText();
        year->setCurrentIndex(year->findText("2003"));
        title2003 = dialog->windowTitle();
        auto* players = child<QTableWidget>(dialog, "TableSaisonSpieler");
        // Columns 0, 2, 3 and 8 are the name, the two counts of absences and the amount; the rows
        // are expected in the order of the player numbers.
        for (int r = 0; r < players->rowCount(); ++r)
            names << players->item(r, 0)->text() + "|" + players->item(r, 2)->text() + "|" +
                         players->item(r, 3)->text() + "|" + players->item(r, 8)->text();
        meierColour = players->item(0, 0)->background().color();
        // Schulz has 1 + 2 = 3 absences, over the limit of 2 that the CSV remark names, so his row
        // must stand out from Meier's.
        schulzColour = players->item(2, 0)->background().color();
        summary = child<QLabel>(dialog, "LabelSaisonSumme")->text();
        exportAndClose(dialog, csvPath, pdfPath);
    });
    ShowSeason(dir.path(), RuleVariant::PinDifference);

    QCOMPARE(defaultYear, QStringLiteral("2004"));
    QCOMPARE(title2003, QStringLiteral("Saison 2003"));
    QCOMPARE(names, QStringList({"Meier|0|0|6,25 EUR", "Müller|0|0|1,05 EUR", "Schulz|1|2|3,75 EUR"}));
    QVERIFY(schulzColour != meierColour);
    // 6,25 + 1,05 + 3,75 = 11,05. The day of 2004 counts neither in the sum nor among the three
    // game days.
    QCOMPARE(summary, QStringLiteral("Gesamtsumme der Saison 2003: 11,05 EUR, 3 Spieltage"));

    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The file has to open with the UTF-8 byte order mark, by which spreadsheet programs recognise
    // the encoding of the umlauts.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.contains(QStringLiteral("Müller;1;0;0;200;200,0;2;0;1,05;;;").toUtf8()));
    QVERIFY(bytes.contains("Schulz;0;1;2;0;0,0;0;0;3,75;;;mehr als 2 Fehltage"));
    QVERIFY(QFile(pdfPath).size() > 1000);
    // The CSV export asks nothing, so the one entry comes from the print button; the hook's Yes
    // sends the printout to pdfPath.
    QCOMPARE(questions.size(), 1); // "no printer: save as PDF?"
}

void TestSeasonDialog::failedExportsKeepTheEarlierFiles()
{
    // The disk fills up half way through each file (a file-size limit stands for it).
    QTemporaryDir dir;
    writeFolder(dir.path());
    const QString csvPath = dir.filePath("Saison.csv");
    const QString pdfPath = dir.filePath("Saison.pdf");
    const QString pngPath = dir.filePath("Saison.png");
    const QByteArray earlier = "die Saison von gestern";
    // All three targets exist beforehand, so a failed export can be told from one that has emptied
    // or replaced the file. The 22 bytes stay below the limit set later.
    for (const QString& path : {csvPath, pdfPath, pngPath}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    }
    QList<QPair<MessageKind, QString>> messages;
    SetMessageHook([&](MessageKind kind, const QString& text) {
        messages.append({kind, text});
        return MessageAnswer::Yes;
    });

    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        // Set only now, after the folder and the earlier files are written, so that just the three
        // exports run into it. A limit that could not be set would let them succeed, hence the
        // check.
        FileSizeLimit limit{100};
        QVERIFY(limit.isSet());
        SetFileChoiceHook([&](const QString&, const QString&) { return pngPath; });
        QTest::mouseClick(child<QPushButton>(dialog, "ButtonDiagrammPng"), Qt::LeftButton);
        exportAndClose(dialog, csvPath, pdfPath);
    });
    ShowSeason(dir.path(), RuleVariant::PinDifference);

    // 27 is the Linux error number EFBIG, "file too large", which a write past the size limit
    // reports.
    const QString failed =
        QStringLiteral("I/O-Fehler 27\rDie Datei %1 konnte nicht geschrieben werden: Die Datei "
                       "ist zu groß.");
    // The order follows the clicks: picture, CSV, then print, which asks first and fails after the
    // Yes. The question names 2004 because the year was left at the newest.
    QCOMPARE(messages,
             (QList<QPair<MessageKind, QString>>{
                 {MessageKind::Error, failed.arg(pngPath)},
                 {MessageKind::Error, failed.arg(csvPath)},
                 {MessageKind::Confirmation, QStringLiteral("Es ist kein Drucker eingerichtet.\r\rSollen "
                                                            "Saison 2004 stattdessen als PDF-Datei "
                                                            "gespeichert werden?")},
                 {MessageKind::Error, failed.arg(pdfPath)}}));
    for (const QString& path : {csvPath, pdfPath, pngPath})
        QCOMPARE(readAll(path), earlier);
    // A partly written file left beside the targets under a name containing "kegloria" would show
    // up in this list.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("kegloria")), QStringList());
}

void TestSeasonDialog::readsTheFolderOnce()
{
    QTemporaryDir dir;
    writeChartFolder(dir.path());
    QStringList reads;
    // Installed before the dialog is built, since the constructor already does the reading. Paths
    // are made relative to the folder, so "." stands for listing the folder itself.
    SetSeasonReadHookForTesting(
        [&](const QString& path) { reads << QDir(dir.path()).relativeFilePath(path); });

    TFormSaison dialog(dir.path(), RuleVariant::PinDifference);
    // One listing of the folder, and the newest year's files, each once.
    QCOMPARE(reads, QStringList({".", "Bowling_20240110.BWL", "Bowling_20240117.BWL"}));
    QCOMPARE(dialog.CurrentSeason().Year, 2024);

    reads.clear();
    auto* year = child<QComboBox>(&dialog, "ComboBoxSaisonJahr");
    year->setCurrentIndex(year->findText("2023"));
    // No "." this time: changing the year uses the listing from the start and opens only the files
    // of that year.
    QCOMPARE(reads, QStringList({"Bowling_20231220.BWL"}));
}

// Each entry of "files" is a file name, with ":damaged" appended when the test should spoil its
// content. "listed" holds the expected lines in display order.
void TestSeasonDialog::listsTheFilesNotCounted_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("listed");
    // The first two names differ only in case, which needs a file system that tells them apart.
    // The last one has 13 as its month. That leaves one counted day, and with it the singular "1
    // Spieltag".
    QTest::newRow("a date twice, a damaged file, no date")
        << QStringList{"Bowling_20240110.BWL", "bowling_20240110.bwl", "Bowling_20240117.BWL:damaged",
                       "Bowling_20241301.BWL"}
        << "Gesamtsumme der Saison 2024: 3,00 EUR, 1 Spieltag"
        << QStringList{"bowling_20240110.bwl: Spieltag 10.01.2024 doppelt, gezählt ist Bowling_20240110.BWL",
                       "Bowling_20240117.BWL: Datendatei nicht korrekt !",
                       "Bowling_20241301.BWL: Dateiname ohne gültiges Datum"};
    QTest::newRow("no valid date at all")
        << QStringList{"Bowling_20241301.BWL"} << "Im Datenverzeichnis sind keine Spieltage gespeichert."
        << QStringList{"Bowling_20241301.BWL: Dateiname ohne gültiges Datum"};
    QTest::newRow("everything counted")
        << QStringList{"Bowling_20240110.BWL"} << "Gesamtsumme der Saison 2024: 3,00 EUR, 1 Spieltag"
        << QStringList{};
}

void TestSeasonDialog::listsTheFilesNotCounted()
{
    QFETCH(QStringList, files);
    QFETCH(QString, summary);
    QFETCH(QStringList, listed);
    QTemporaryDir dir;
    for (const QString& file : files) {
        GameDayBytes day;
        day.player(1, "Anna", 1, 150, 0, 0);
        // One byte short is enough for the file to be rejected as incorrect while its name still
        // carries a valid date.
        if (file.endsWith(":damaged"))
            day.bytes.chop(1);
        // Takes the part before the colon, or the whole entry when there is none, so the marker
        // never gets into the file name.
        QVERIFY(day.writeTo(dir.filePath(file.section(':', 0, 0))));
    }
    TFormSaison dialog(dir.path(), RuleVariant::PinDifference);
    // isVisible() is false for every child of a window that is not shown, so the checks on the
    // list and its hint need the window up.
    dialog.show();
    QCOMPARE(child<QLabel>(&dialog, "LabelSaisonSumme")->text(), summary);
    auto* list = child<QListWidget>(&dialog, "ListSaisonNichtGezaehlt");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    QCOMPARE(shown, listed);
    QCOMPARE(list->isVisible(), !listed.isEmpty());
    QCOMPARE(child<QLabel>(&dialog, "LabelSaisonHinweis")->isVisible(), !listed.isEmpty());
    dialog.close();
}

void TestSeasonDialog::chartsShowTheSeason()
{
    QTemporaryDir dir;
    writeChartFolder(dir.path());
    TFormSaison dialog(dir.path(), RuleVariant::PinDifference);
    dialog.show();
    // The charts arrive only after show(), from the event loop, so the test waits for them instead
    // of asking once.
    QTRY_VERIFY(child<QChartView>(&dialog, "ChartSaisonPins"));
    auto* players = child<QComboBox>(&dialog, "ComboBoxDiagrammSpieler");
    QVERIFY(players);
    QCOMPARE(players->count(), 3);
    QCOMPARE(players->currentText(), QStringLiteral("Anna"));
    QCOMPARE(linePoints(&dialog, "SeriePins"), QStringList({"10.01.=150", "17.01.=160"}));
    // The average is drawn as a level line over the season's days: (150 + 160) / 2 = 155 at both
    // places.
    QCOMPARE(linePoints(&dialog, "SerieSchnitt"), QStringList({"10.01.=155", "17.01.=155"}));
    // Anna pays 3,00 + 2,80, Bernd 3,60 + 3,40, Carla 4,40 on the first day only.
    QCOMPARE(barValues(&dialog), QList<qreal>({11.0, 6.2}));

    // Carla's excused day is no point of her line, nor part of her average.
    players->setCurrentIndex(2);
    QCOMPARE(linePoints(&dialog, "SeriePins"), QStringList({"10.01.=80"}));
    QCOMPARE(linePoints(&dialog, "SerieSchnitt"), QStringList({"10.01.=80", "17.01.=80"}));

    // A player picked in the table is the one the chart shows.
    auto* table = child<QTableWidget>(&dialog, "TableSaisonSpieler");
    // visualRect() is in viewport coordinates, so the click has to go to the viewport and not to
    // the table. Row 1 is Bernd.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(1, 0)).center());
    QCOMPARE(players->currentText(), QStringLiteral("Bernd"));
    QCOMPARE(linePoints(&dialog, "SeriePins"), QStringList({"10.01.=120", "17.01.=130"}));

    // Another year brings its own players and days.
    auto* year = child<QComboBox>(&dialog, "ComboBoxSaisonJahr");
    year->setCurrentIndex(year->findText("2023"));
    // The same combo box is refilled, so the pointer taken earlier still serves. Anna's 100 pins
    // of 2023 cost 4,00, the only bar.
    QCOMPARE(players->count(), 1);
    QCOMPARE(linePoints(&dialog, "SeriePins"), QStringList({"20.12.=100"}));
    QCOMPARE(barValues(&dialog), QList<qreal>({4.0}));
    dialog.close();
}

void TestSeasonDialog::chartsComeWithTheWindowAndShowThePlayerPicked_data()
{
    QTest::addColumn<bool>("moduleThere");
    QTest::newRow("charts module there") << true;
    QTest::newRow("charts module missing") << false;
}

// Runs the same steps with and without the charts module, as the table and the player box have to
// work together either way.
void TestSeasonDialog::chartsComeWithTheWindowAndShowThePlayerPicked()
{
    QFETCH(bool, moduleThere);
    QTemporaryDir dir;
    writeChartFolder(dir.path());
    QTemporaryDir noModules;
    // An empty folder as the only place to look makes the module impossible to find. It has to be
    // set before the window loads the charts.
    if (!moduleThere)
        SetModuleFoldersForTesting({noModules.path()});
    TFormSaison dialog(dir.path(), RuleVariant::PinDifference);
    auto* players = child<QComboBox>(&dialog, "ComboBoxDiagrammSpieler");
    auto* table = child<QTableWidget>(&dialog, "TableSaisonSpieler");
    // Picked before the window is up: the charts show that player once they are there.
    players->setCurrentIndex(2);
    QCOMPARE(table->currentRow(), 2);
    dialog.show();
    if (moduleThere) {
        QTRY_VERIFY(child<QChartView>(&dialog, "ChartSaisonKasse"));
        QCOMPARE(linePoints(&dialog, "SeriePins"), QStringList({"10.01.=80"}));
        QCOMPARE(barValues(&dialog), QList<qreal>({11.0, 6.2}));
    } else {
        // The notice takes the place of the charts and comes just as late, so it is waited for
        // too.
        QTRY_VERIFY(child<QLabel>(&dialog, "LabelDiagrammeFehlen"));
        QCOMPARE(child<QLabel>(&dialog, "LabelDiagrammeFehlen")->text(),
                 QStringLiteral("Die Diagramme können nicht gezeigt werden.\nDer Programmteil "
                                "„kegloria-charts“ konnte nicht geladen werden.\nDie Datei fehlt."));
        QVERIFY(!child<QChartView>(&dialog, "ChartSaisonPins"));
    }

    // The player box goes on working by keyboard, and the table follows it.
    players->setFocus();
    // Up moves the box from index 2 to 1, from Carla to Bernd.
    QTest::keyClick(players, Qt::Key_Up);
    QCOMPARE(players->currentText(), QStringLiteral("Bernd"));
    QCOMPARE(table->currentRow(), 1);
    if (moduleThere)
        QCOMPARE(linePoints(&dialog, "SeriePins"), QStringList({"10.01.=120", "17.01.=130"}));
    dialog.close();
}

// The dialog is never shown here, so the export must produce the charts without a visible window.
void TestSeasonDialog::savesTheChartsAsPng()
{
    QTemporaryDir dir;
    writeChartFolder(dir.path());
    // With KEEP_PNG set, the picture goes to a fixed place outside the temporary folder and can be
    // looked at after the run.
    const QString pngPath =
        qEnvironmentVariableIsSet("KEEP_PNG") ? "/tmp/season-bench/Carla.png" : dir.filePath("Carla.png");
    QString suggested;
    SetFileChoiceHook([&](const QString&, const QString& path) {
        suggested = path;
        return pngPath;
    });
    QStringList messages;
    recordMessages(messages);
    TFormSaison dialog(dir.path(), RuleVariant::PinDifference);
    child<QComboBox>(&dialog, "ComboBoxDiagrammSpieler")->setCurrentIndex(2);
    QTest::mouseClick(child<QPushButton>(&dialog, "ButtonDiagrammPng"), Qt::LeftButton);

    // Only the end is compared; the suggested name is made of the year and the player picked, the
    // folder before it is left open.
    QVERIFY(suggested.endsWith("Saison_2024_Carla.png"));
    QCOMPARE(messages, QStringList());
    QFile file(pngPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The eight bytes with which every PNG file begins.
    QVERIFY(file.read(8) == QByteArray("\x89PNG\r\n\x1a\n"));
    const QImage image(pngPath);
    QCOMPARE(image.size(), QSize(1000, 900));
    // The charts are drawn, not left white.
    int dark = 0;
    // Every third pixel in both directions gives 334 x 300 = 100200 samples. More than 500 dark
    // ones, about half a percent, is little enough for thin lines and text, yet out of reach for a
    // blank picture.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            dark += qGray(image.pixel(x, y)) < 128;
    qDebug() << "dark" << dark;
    QVERIFY2(dark > 500, qPrintable(QString::number(dark)));
    // The window's status line says where the picture went.
    QLabel* line = StatusConfirmationLabel(&dialog);
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("Gespeichert: ") + QDir::toNativeSeparators(pngPath));

    // A folder that cannot take the file: the message names it, nothing is left behind.
    const QString blocked = dir.filePath("fehlt/Carla.png");
    SetFileChoiceHook([&](const QString&, const QString&) { return blocked; });
    QTest::mouseClick(child<QPushButton>(&dialog, "ButtonDiagrammPng"), Qt::LeftButton);
    // The list was still empty after the first export, so this one message belongs to the blocked
    // one.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(blocked), qPrintable(messages.first()));
    QVERIFY(!QFile::exists(blocked));
}

void TestSeasonDialog::printoutHasTheCharts()
{
    QTemporaryDir dir;
    writeChartFolder(dir.path());
    const Season season = LoadSeason(dir.path(), 2024, RuleVariant::PinDifference);
    QTextDocument document;
    // Does two things: it returns the markup and registers the pictures with the document under
    // the URLs the markup uses. The HTML alone would therefore print without charts.
    const QString html = SeasonChartsHtml(document, season);
    // The cash per game day, then the three players who played.
    const QStringList images{"kegloria-chart:kasse", "kegloria-chart:spieler0", "kegloria-chart:spieler1",
                             "kegloria-chart:spieler2"};
    for (const QString& url : images) {
        QVERIFY2(html.contains(QStringLiteral("src=\"%1\"").arg(url)), qPrintable(url));
        const QImage image = document.resource(QTextDocument::ImageResource, QUrl(url)).value<QImage>();
        QVERIFY2(!image.isNull(), qPrintable(url));
    }
    // setHtml() replaces the document's content; the registered pictures have to survive that, or
    // the image tags would point at nothing.
    document.setHtml(SeasonHtml(season) + html);
    QVERIFY(!document.resource(QTextDocument::ImageResource, QUrl(images.first())).value<QImage>().isNull());
}

// Right and Left walk every column, the one reached is in sight beside the names, and the
// names stay where they are; at any desktop scale.
void TestSeasonDialog::tableReachesEveryColumnByKeyboard()
{
    QTemporaryDir dir;
    writeFullClubFolder(dir.path());
    TFormSaison dialog(dir.path(), RuleVariant::PinDifference);
    dialog.show();
    // Column widths, scrolling and the place of the names view are only final once the window is
    // laid out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* table = child<QTableWidget>(&dialog, "TableSaisonSpieler");
    // A second view lying over the table repeats the name column, so the names stay put while the
    // table scrolls sideways beneath it.
    auto* names = child<QTableView>(&dialog, "TableSaisonSpielerNamen");
    QVERIFY(names);
    QCOMPARE(table->rowCount(), 16);
    // Sized to their content: no text of the table is cut.
    const QFontMetrics fm = table->fontMetrics();
    for (int c = 0; c < table->columnCount(); ++c) {
        const QString header = table->horizontalHeaderItem(c)->text();
        QVERIFY2(table->columnWidth(c) >= fm.horizontalAdvance(header), qPrintable(header));
        for (int r = 0; r < table->rowCount(); ++r)
            QVERIFY2(table->columnWidth(c) >= fm.horizontalAdvance(table->item(r, c)->text()),
                     qPrintable(table->item(r, c)->text()));
    }
    table->setFocus();
    table->setCurrentCell(3, 0);
    // The right edge of the names before any scrolling, the mark against which every later step is
    // measured.
    const int nameRight = names->geometry().right();
    QVERIFY(names->isVisible());
    QVERIFY(nameRight >= table->columnWidth(0));
    QStringList unseen;
    // Collects the headers of failing columns instead of stopping, so one run reports them all.
    // With the names ending at x = 120, a cell starting at 120 passes and one at 119 counts as
    // covered. The cell's corner is mapped from the viewport to the table before it is compared
    // with that edge.
    auto check = [&](int column) {
        const QRect cell = table->visualRect(table->model()->index(3, column));
        const QRect inView = table->viewport()->rect();
        // Cells reached are wholly in the view, and beside the names unless they are the names.
        if (cell.right() > inView.right() || cell.left() < 0 ||
            (column > 0 && table->viewport()->mapTo(table, cell.topLeft()).x() <= nameRight - 1))
            unseen << table->horizontalHeaderItem(column)->text();
        if (names->geometry().right() != nameRight || names->columnWidth(0) != table->columnWidth(0))
            unseen << QStringLiteral("names moved at ") + table->horizontalHeaderItem(column)->text();
    };
    for (int c = 1; c < table->columnCount(); ++c) {
        QTest::keyClick(table, Qt::Key_Right);
        QCOMPARE(table->currentColumn(), c);
        check(c);
    }
    QCOMPARE(table->horizontalHeaderItem(table->currentColumn())->text(), QStringLiteral("Offen"));
    // The walk to the right ended on the last column, so the first Left lands on the one before
    // it. The way back matters by itself, because a cell can then slip under the names.
    for (int c = table->columnCount() - 2; c >= 1; --c) {
        QTest::keyClick(table, Qt::Key_Left);
        QCOMPARE(table->currentColumn(), c);
        check(c);
    }
    QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(", ")));
    // The names view moves up and down with the table.
    QTest::keyClick(table, Qt::Key_End);
    QCOMPARE(names->verticalScrollBar()->value(), table->verticalScrollBar()->value());
    dialog.close();
}

// Rendered for an A4 page: the table across the page, no cell broken into two lines, and
// nothing of the text or the charts past the page's right edge.
void TestSeasonDialog::printoutFitsThePage()
{
    QTemporaryDir dir;
    writeFullClubFolder(dir.path());
    const Season season = LoadSeason(dir.path(), 2025, RuleVariant::PinDifference);
    QCOMPARE(int(season.Players.size()), 16);
    QByteArray pdf;
    QBuffer buffer(&pdf);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    // Starts in portrait on purpose of the check further down: the layout step itself has to turn
    // the page.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QTextDocument document;
    LayOutSeasonPrintout(document, season, writer);
    const qreal pageWidth = document.pageSize().width();
    // A document that was given no page size reports a negative width, which would make the
    // comparisons below meaningless.
    QVERIFY(pageWidth > 0);
    QVERIFY2(document.size().width() <= pageWidth + 0.5,
             qPrintable(QStringLiteral("%1 > %2").arg(document.size().width()).arg(pageWidth)));
    QStringList faults;
    QStringList cellTexts;
    // The walk also enters table cells, as each cell's text is a block of its own. Faults are
    // gathered so that a failure shows all of them; half a unit is allowed for rounding.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF box = document.documentLayout()->blockBoundingRect(block);
        // The text as laid out, not the block's box: an empty block spans whatever is free.
        for (int l = 0; l < block.layout()->lineCount(); ++l) {
            const QTextLine line = block.layout()->lineAt(l);
            const qreal right = box.left() + line.x() + line.naturalTextWidth();
            if (right > pageWidth + 0.5)
                faults << block.text() + QStringLiteral(" past the edge (%1 > %2)").arg(right).arg(pageWidth);
        }
        if (block.layout()->lineCount() > 1)
            faults << block.text() + QStringLiteral(" broken");
        // Names and headers may be laid out with no-break spaces to hold them on one line; with
        // plain spaces they can be compared with ordinary text.
        cellTexts << block.text().replace(QChar::Nbsp, QLatin1Char(' '));
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextImageFormat image = it.fragment().charFormat().toImageFormat(); image.isValid())
                if (box.left() + image.width() > pageWidth + 0.5)
                    faults << image.name() + QStringLiteral(" past the edge");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    // An empty document would pass the loop without a fault, so a header, a player and the last
    // column must really be there.
    QVERIFY(cellTexts.contains(QStringLiteral("Anwesend")));
    QVERIFY(cellTexts.contains(QStringLiteral("Maximilian M.")));
    QVERIFY(cellTexts.contains(QStringLiteral("Offen")));
    // Eleven columns of a full club need the page across.
    QCOMPARE(writer.pageLayout().orientation(), QPageLayout::Landscape);

    // Prints to the writer already used for measuring; the bytes land in pdf through the buffer.
    QVERIFY(PrintSeasonTo(writer, season));
    buffer.close();
    QVERIFY(pdf.startsWith("%PDF"));
    // Names a file to keep the PDF in for a look by eye; unset, nothing is written to disk.
    const QString keep = qEnvironmentVariable("KEGLORIA_KEEP_SEASON_PDF");
    if (!keep.isEmpty()) {
        QFile out(keep);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(pdf) == pdf.size());
    }
}

// Supplies main() with the application object. The include after it is needed because a Q_OBJECT
// class defined in a .cpp file has its moc code compiled in there.
QTEST_MAIN(TestSeasonDialog)
#include "tst_seasondialog.moc"
