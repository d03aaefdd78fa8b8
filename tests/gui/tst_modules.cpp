/*
 * Checks the program parts that are loaded at run time: printing, the intro video and the season
 * charts. Before each test a fresh temporary folder becomes the place where modules are looked
 * for, and message boxes are recorded instead of shown; afterwards both settings are taken back
 * and no window may be left. The tests leave that folder empty, put a damaged or wrongly named
 * file into it, or return to the usual folders, and then compare error texts, recorded messages
 * and the state of the windows.
 */
#include "app/FormBowlingIntro.h"
#include "app/IntroVideoPlayer.h"
#include "widgets/MessageBox.h"
#include "print/PrinterAccess.h"
#include "print/Printing.h"
#include "app/ProgramModules.h"
#include "season/SeasonChartDrawing.h"
#include "season/SeasonCharts.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

// The parts loaded at their first use: what happens when one of them is missing or damaged.
class TestModules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void unloadableModuleIsNamedWithItsReason_data();
    void unloadableModuleIsNamedWithItsReason();
    void moduleOfferingAnotherInterfaceIsRefused();
    void printingWithoutItsModuleSaysWhyAndPrintsNothing();
    void introWithoutItsModuleEndsAtOnce();
    void seasonChartsWithoutTheirModuleSayWhy();
    void modulesOfTheBuildLoad();

private:
    // Replaced in init(), which removes the old folder, so a file written by one test can't be
    // found by the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<QPair<MessageKind, QString>> m_messages;
};

void TestModules::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetModuleFoldersForTesting({m_dir->path()});
    m_messages.clear();
    // Answers at once, since a real box would wait for a click that nobody makes here.
    SetMessageHook([this](MessageKind kind, const QString& text) {
        m_messages.append({kind, text});
        return MessageAnswer::Ok;
    });
}

void TestModules::cleanup()
{
    // The hook captured this object, so it is taken out before the object can go away.
    SetMessageHook(nullptr);
    SetModuleFoldersForTesting({});
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestModules::unloadableModuleIsNamedWithItsReason_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece, the E of ELF would become part of the escape.
    QTest::newRow("damaged") << QByteArray("\x7f"
                                           "ELF and nothing more");
}

void TestModules::unloadableModuleIsNamedWithItsReason()
{
    QFETCH(QByteArray, content);
    if (!content.isEmpty()) {
        QFile file(m_dir->filePath(QStringLiteral("kegloria-print.so")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString error;
    QVERIFY(!ModuleInterface<PrinterAccess>(QStringLiteral("kegloria-print"), &error));
    const QString head = QStringLiteral("Der Programmteil „kegloria-print“ konnte nicht geladen werden.\r");
    QVERIFY2(error.startsWith(head), qPrintable(error));
    // The text for a missing file is fixed and compared whole; for a damaged file only the
    // module's name is looked for in the reason.
    if (content.isEmpty())
        QCOMPARE(error.mid(head.size()), QStringLiteral("Die Datei fehlt."));
    else
        QVERIFY2(error.mid(head.size()).contains(QStringLiteral("kegloria-print")), qPrintable(error));
}

void TestModules::moduleOfferingAnotherInterfaceIsRefused()
{
    // A module of the build under another module's name: it loads, but offers no printer.
    QString charts;
    // The last matching folder wins. If none has the file, charts stays empty and the copy below
    // fails the test.
    for (const QString& folder : QCoreApplication::libraryPaths())
        if (QFileInfo::exists(folder + QStringLiteral("/kegloria-charts.so")))
            charts = folder + QStringLiteral("/kegloria-charts.so");
    QVERIFY(QFile::copy(charts, m_dir->filePath(QStringLiteral("kegloria-print.so"))));
    QString error;
    QVERIFY(!ModuleInterface<PrinterAccess>(QStringLiteral("kegloria-print"), &error));
    QCOMPARE(error, QStringLiteral("Der Programmteil „kegloria-print“ ist unvollständig.\r"
                                   "Er bietet „" PrinterAccess_iid "“ nicht."));
}

void TestModules::printingWithoutItsModuleSaysWhyAndPrintsNothing()
{
    bool drawn = false;
    // The drawing callback sets the flag by its own return value, so drawn stays false only if it
    // was not called.
    PrintDocument(nullptr, QStringLiteral("die Bowling-Regeln"), QStringLiteral("Bowling-Regeln.pdf"),
                  [&drawn](QPagedPaintDevice&) { return drawn = true; });
    QVERIFY(!drawn);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().first, MessageKind::Error);
    // The document's name was passed with a small "die" and opens the sentence with a capital; the
    // loader's error follows after an empty line.
    QCOMPARE(m_messages.first().second,
             QStringLiteral("Die Bowling-Regeln konnten nicht gedruckt werden.\r\rDer Programmteil "
                            "„kegloria-print“ konnte nicht geladen werden.\rDie Datei fehlt."));
}

void TestModules::introWithoutItsModuleEndsAtOnce()
{
    TFormIntro intro;
    intro.SetVideoSource(QStringLiteral(KEGLORIA_TEST_DATA "/intro-short.avi"));
    intro.show();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!intro.PlayIntroVideo());
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(!intro.findChild<QObject*>(QStringLiteral("VideoIntro")));
    QVERIFY(!intro.findChild<QObject*>(QStringLiteral("MediaPlayerVideo")));
    QVERIFY(m_messages.isEmpty());
}

void TestModules::seasonChartsWithoutTheirModuleSayWhy()
{
    Season season;
    season.Year = 2003;
    TSeasonCharts charts;
    charts.SetSeason(season);
    charts.show();
    QLabel* missing = nullptr;
    // Polls until the label exists; the assignment inside the condition keeps the pointer for the
    // checks below.
    QTRY_VERIFY((missing = charts.findChild<QLabel*>(QStringLiteral("LabelDiagrammeFehlen"))));
    QCOMPARE(missing->textFormat(), Qt::PlainText);
    QCOMPARE(missing->text(),
             QStringLiteral("Die Diagramme können nicht gezeigt werden.\nDer Programmteil "
                            "„kegloria-charts“ konnte nicht geladen werden.\nDie Datei fehlt."));
    // Pictures for paper and files keep their size, blank.
    const QImage cash = SeasonCashChartImage(season, {200, 100});
    QCOMPARE(cash.size(), QSize(200, 100));
    QCOMPARE(cash.pixelColor(100, 50), QColor(Qt::white));
    QVERIFY(m_messages.isEmpty());
}

void TestModules::modulesOfTheBuildLoad()
{
    // Takes back the empty folder set by init(), where none of these three modules could be found.
    SetModuleFoldersForTesting({});
    QString error;
    QVERIFY2(ModuleInterface<PrinterAccess>(QStringLiteral("kegloria-print"), &error), qPrintable(error));
    QVERIFY2(ModuleInterface<IntroVideoModule>(QStringLiteral("kegloria-intro"), &error), qPrintable(error));
    QVERIFY2(ModuleInterface<SeasonChartDrawing>(QStringLiteral("kegloria-charts"), &error),
             qPrintable(error));
}

QTEST_MAIN(TestModules)
#include "tst_modules.moc"
