#include "../core/FileSizeLimit.h"
#include "../core/GameDayBytes.h"
#include "FormSaison.h"
#include "MessageBox.h"
#include "Printing.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{

void writeFolder(const QString& dir)
{
    GameDayBytes d1;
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

template <typename T> T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QLatin1String(name));
}

// Exports the season shown as CSV and as PDF into the given files, then closes the dialog.
void exportAndClose(QWidget* dialog, const QString& csvPath, const QString& pdfPath)
{
    SetFileChoiceHook([csvPath](const QString&, const QString&) { return csvPath; });
    QTest::mouseClick(child<QPushButton>(dialog, "ButtonSaisonCsv"), Qt::LeftButton);
    SetFileChoiceHook([pdfPath](const QString&, const QString&) { return pdfPath; });
    QTest::mouseClick(child<QPushButton>(dialog, "ButtonSaisonDruck"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(dialog, "ButtonSaisonSchliessen"), Qt::LeftButton);
}

} // namespace

class TestSeasonDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QStandardPaths::setTestModeEnabled(true);
        SetPrinterLookupForTesting([] { return QPrinterInfo(); });
    }
    void showsTheSeasonAndExports();
    void failedExportsKeepTheEarlierFiles();
    void cleanup()
    {
        SetMessageHook({});
        SetFileChoiceHook({});
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }
};

void TestSeasonDialog::showsTheSeasonAndExports()
{
    QTemporaryDir dir;
    writeFolder(dir.path());
    const QString csvPath = dir.filePath("Saison.csv");
    const QString pdfPath = dir.filePath("Saison.pdf");
    QStringList questions;
    SetMessageHook([&](int, const QString& text) {
        questions << text;
        return int(AnswerYes);
    });

    QString defaultYear, title2003, summary;
    QStringList names;
    QColor schulzColour, meierColour;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        auto* year = child<QComboBox>(dialog, "ComboBoxSaisonJahr");
        defaultYear = year->currentText();
        year->setCurrentIndex(year->findText("2003"));
        title2003 = dialog->windowTitle();
        auto* players = child<QTableWidget>(dialog, "TableSaisonSpieler");
        for (int r = 0; r < players->rowCount(); ++r)
            names << players->item(r, 0)->text() + "|" + players->item(r, 2)->text() + "|" +
                         players->item(r, 3)->text() + "|" + players->item(r, 8)->text();
        meierColour = players->item(0, 0)->background().color();
        schulzColour = players->item(2, 0)->background().color();
        summary = child<QLabel>(dialog, "LabelSaisonSumme")->text();
        exportAndClose(dialog, csvPath, pdfPath);
    });
    ShowSeason(dir.path(), RuleVariant::PinDifference);

    QCOMPARE(defaultYear, QStringLiteral("2004"));
    QCOMPARE(title2003, QStringLiteral("Saison 2003"));
    QCOMPARE(names, QStringList({"Meier|0|0|6,25 EUR", "Müller|0|0|1,05 EUR", "Schulz|1|2|3,75 EUR"}));
    QVERIFY(schulzColour != meierColour);
    QCOMPARE(summary, QStringLiteral("Gesamtsumme der Saison 2003: 11,05 EUR, 3 Spieltage"));

    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.contains(QStringLiteral("Müller;1;0;0;200;200,0;2;0;1,05;").toUtf8()));
    QVERIFY(bytes.contains("Schulz;0;1;2;0;0,0;0;0;3,75;mehr als 2 Fehltage"));
    QVERIFY(QFile(pdfPath).size() > 1000);
    QCOMPARE(questions.size(), 1); // "no printer: save as PDF?"
}

void TestSeasonDialog::failedExportsKeepTheEarlierFiles()
{
    // The disk fills up half way through each file (a file-size limit stands for it).
    QTemporaryDir dir;
    writeFolder(dir.path());
    const QString csvPath = dir.filePath("Saison.csv");
    const QString pdfPath = dir.filePath("Saison.pdf");
    const QByteArray earlier = "die Saison von gestern";
    for (const QString& path : {csvPath, pdfPath}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    }
    QList<QPair<int, QString>> messages;
    SetMessageHook([&](int kind, const QString& text) {
        messages.append({kind, text});
        return int(AnswerYes);
    });

    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        FileSizeLimit limit{100};
        QVERIFY(limit.isSet());
        exportAndClose(dialog, csvPath, pdfPath);
    });
    ShowSeason(dir.path(), RuleVariant::PinDifference);

    const QString failed =
        QStringLiteral("I/O-Fehler 27\rDie Datei %1 konnte nicht geschrieben werden: Die Datei "
                       "ist zu groß.");
    QCOMPARE(messages,
             (QList<QPair<int, QString>>{{3, failed.arg(csvPath)},
                                         {1, QStringLiteral("Es ist kein Drucker eingerichtet.\r\rSollen "
                                                            "Saison 2004 stattdessen als PDF-Datei "
                                                            "gespeichert werden?")},
                                         {3, failed.arg(pdfPath)}}));
    for (const QString& path : {csvPath, pdfPath}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), earlier);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("kegloria")), QStringList());
}

QTEST_MAIN(TestSeasonDialog)
#include "tst_seasondialog.moc"
