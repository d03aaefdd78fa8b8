#include "../core/FileSizeLimit.h"
#include "FormBowlingRegeln.h"
#include "FormKegloria.h"
#include "GameDay.h"
#include "MessageBox.h"
#include "Platform.h"
#include "Printing.h"
#include "RulesText.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{

const QStringList CommandButtons{"ButtonNamen", "ButtonLaden",  "ButtonSpeichern", "ButtonDruck",
                                 "ButtonEnde",  "ButtonRegeln", "ButtonInfo"};

QStringList pageLines(QPdfDocument& pdf, int page)
{
    QStringList lines;
    const QString text = pdf.getAllText(page).text();
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        if (!line.simplified().isEmpty())
            lines << line.simplified();
    return lines;
}

QStringList simplifiedNonBlank(const QStringList& lines)
{
    QStringList result;
    for (const QString& line : lines)
        if (!line.simplified().isEmpty())
            result << line.simplified();
    return result;
}

void preparePdfPrinter(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// A page whose height holds exactly `linesPerPage` body lines.
void setPageForLines(QPrinter& printer, int linesPerPage)
{
    const int lineHeight = MeasureRulesPage(printer).LineHeight;
    const double height = 400 + (linesPerPage + 1) * lineHeight + lineHeight / 2.0;
    printer.setPageSize(
        QPageSize(QSizeF(210, height / 10), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Zeile %1 mit Text").arg(i, 2, 10, QLatin1Char('0'));
    return lines;
}

// A stand-in for the main window: the controls the results printout deals with, by name.
class FakeMainWindow : public QWidget
{
public:
    FakeMainWindow()
    {
        resize(320, 220);
        QPalette yellow = palette();
        yellow.setColor(QPalette::Window, QColor(255, 255, 0));
        setPalette(yellow);
        setAutoFillBackground(true);

        grid = new QLabel(this);
        grid->setObjectName("StringGridErgebnis");
        grid->setFocusPolicy(Qt::StrongFocus);
        grid->setAutoFillBackground(true);
        QPalette green = grid->palette();
        green.setColor(QPalette::Window, QColor(0, 160, 0));
        grid->setPalette(green);
        grid->setGeometry(10, 10, 100, 100);

        int top = 10;
        for (const QString& name : CommandButtons) {
            auto* button = new QPushButton(name, this);
            button->setObjectName(name);
            button->setStyleSheet("background-color: rgb(255, 0, 0); border: none;");
            button->setGeometry(220, top, 88, 22);
            top += 26;
        }
        auto* help = new QCheckBox("Hilfe anzeigen", this);
        help->setObjectName("CheckBoxHilfeZeigen");
        help->setGeometry(120, 190, 88, 17);
        for (const char* name : {"RadioButtonDrosk", "RadioButtonRalvo"}) {
            auto* radio = new QRadioButton(QString::fromLatin1(name), this);
            radio->setObjectName(QString::fromLatin1(name));
            radio->hide();
        }
    }

    void checkRestored() const
    {
        for (const QString& name : CommandButtons + QStringList{"CheckBoxHilfeZeigen"})
            QVERIFY2(!findChild<QWidget*>(name)->isHidden(), qPrintable(name));
        QVERIFY(findChild<QWidget*>("RadioButtonDrosk")->isHidden());
        QVERIFY(findChild<QWidget*>("RadioButtonRalvo")->isHidden());
        QCOMPARE(palette().color(QPalette::Window), QColor(255, 255, 0));
    }

    QLabel* grid = nullptr;
};

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rulesPages_data();
    void rulesPages();
    void rulesOnPageTooSmallForOneLine();
    void rulesPrintoutHoldsTheRules();
    void rulesDialog_data();
    void rulesDialog();
    void typedTextIsReplacedOnNextActivation();
    void printButtonSavesPdfWithoutPrinter();
    void printButtonFailures_data();
    void printButtonFailures();
    void resultsPrintoutShowsWindowWithoutButtons();
    void resultsPdfWithoutPrinter();
    void resultsPrintoutMarksNoCell();
    void resultsFailureRestoresWindow();
    void failedPdfKeepsTheEarlierFile_data();
    void failedPdfKeepsTheEarlierFile();

private:
    QTemporaryDir m_dir;
    QList<QPair<int, QString>> m_messages;
    QStringList m_suggestions;
};

void TestPrinting::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    SetDataDirectoryForTesting(m_dir.path() + "/DATEN/");
    QVERIFY(QDir().mkpath(m_dir.path() + "/DATEN"));
    // Never a real printer, whatever this machine has.
    SetPrinterLookupForTesting([] { return QPrinterInfo(); });
}

void TestPrinting::init()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    m_messages.clear();
    m_suggestions.clear();
    SetMessageHook([this](int kind, const QString& text) {
        m_messages.append({kind, text});
        return int(AnswerYes);
    });
    SetFileChoiceHook([](const QString&, const QString&) { return QString(); });
}

void TestPrinting::cleanup()
{
    SetMessageHook({});
    SetFileChoiceHook({});
    QLocale::setDefault(QLocale::c());
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + " left open"));
}

void TestPrinting::rulesPages_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("linesPerPage");
    QTest::addColumn<QList<int>>("linesOnPages");

    QTest::newRow("28 lines, room for 28") << 28 << 28 << QList<int>{28};
    QTest::newRow("28 lines, room for 40") << 28 << 40 << QList<int>{28};
    QTest::newRow("28 lines, room for 20") << 28 << 20 << QList<int>{20, 8};
    QTest::newRow("40 lines, room for 20: no empty page") << 40 << 20 << QList<int>{20, 20};
    QTest::newRow("41 lines, room for 20") << 41 << 20 << QList<int>{20, 20, 1};
    QTest::newRow("empty memo: heading alone") << 0 << 20 << QList<int>{0};
}

void TestPrinting::rulesPages()
{
    QFETCH(int, lineCount);
    QFETCH(int, linesPerPage);
    QFETCH(QList<int>, linesOnPages);

    const QString path = m_dir.filePath("pages.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        preparePdfPrinter(printer, path);
        setPageForLines(printer, linesPerPage);
        const RulesPageGeometry page = MeasureRulesPage(printer);
        QCOMPARE(page.LinesPerPage, linesPerPage);
        QVERIFY(PrintRulesTo(printer, "Bowling-Regeln", numberedLines(lineCount)));
    }

    QPdfDocument pdf;
    QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
    QCOMPARE(pdf.metaData(QPdfDocument::MetaDataField::Title).toString(), QStringLiteral("Bowling-Regeln"));
    QCOMPARE(pdf.pageCount(), linesOnPages.size());
    const QStringList all = numberedLines(lineCount);
    int next = 0;
    for (int p = 0; p < pdf.pageCount(); ++p) {
        const QStringList expected = QStringList{"Bowling-Regeln"} + all.mid(next, linesOnPages.at(p));
        QCOMPARE(pageLines(pdf, p), expected);
        next += linesOnPages.at(p);
    }
}

void TestPrinting::rulesOnPageTooSmallForOneLine()
{
    // Still one line a page, and the printout ends.
    const QString path = m_dir.filePath("tiny.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        preparePdfPrinter(printer, path);
        setPageForLines(printer, 0);
        QCOMPARE(MeasureRulesPage(printer).LinesPerPage, 1);
        QVERIFY(PrintRulesTo(printer, "Bowling-Regeln", numberedLines(3)));
    }
    QPdfDocument pdf;
    QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
    QCOMPARE(pdf.pageCount(), 3);
    QCOMPARE(pageLines(pdf, 2), (QStringList{"Bowling-Regeln", "Zeile 03 mit Text"}));
}

void TestPrinting::rulesPrintoutHoldsTheRules()
{
    // The generated rules on an ordinary page: blanks kept, in order, on one page.
    const QString path = m_dir.filePath("rules.pdf");
    const QStringList rules = RulesLines(RuleVariant::Placement);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QVERIFY(PrintRulesTo(printer, "Bowling-Regeln", rules));
    }
    QPdfDocument pdf;
    QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
    QCOMPARE(pdf.pageCount(), 1);
    QCOMPARE(pageLines(pdf, 0), QStringList{"Bowling-Regeln"} + simplifiedNonBlank(rules));
}

void TestPrinting::rulesDialog_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("lineCount");
    QTest::newRow("variant 1") << 1 << 28;
    QTest::newRow("variant 2") << 2 << 29;
}

void TestPrinting::rulesDialog()
{
    QFETCH(int, variant);
    QFETCH(int, lineCount);

    bool checked = false;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        checked = true; // set early: a failed check below still closes the dialog
        auto* memo = dialog->findChild<QPlainTextEdit*>("MemoRegeln");
        auto* print = dialog->findChild<QPushButton*>("ButtonDruckRegeln");
        auto* ok = dialog->findChild<QPushButton*>("ButtonOKRegeln");
        QVERIFY(memo && print && ok);
        [&] {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Bowling-Regeln"));
            QCOMPARE(dialog->metaObject()->className(), "TFormRegelBox");
            QCOMPARE(memo->blockCount(), lineCount);
            QCOMPARE(memo->toPlainText(), RulesLines(RuleVariant(variant)).join('\n'));
            QCOMPARE(memo->textCursor().position(), 0);
            QVERIFY(!memo->textCursor().hasSelection());
            QCOMPARE(print->text(), QStringLiteral("Drucken"));
            QCOMPARE(ok->text(), QStringLiteral("OK"));
            QVERIFY(ok->isDefault());
        }();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QCOMPARE(ShowRules(RuleVariant(variant)), 1);
    QVERIFY(checked);
}

void TestPrinting::typedTextIsReplacedOnNextActivation()
{
    TFormRegelBox dialog(RuleVariant::PinDifference);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* memo = dialog.findChild<QPlainTextEdit*>("MemoRegeln");
    const QString rules = RulesLines(RuleVariant::PinDifference).join('\n');
    QCOMPARE(memo->toPlainText(), rules);

    memo->setFocus();
    QTest::keyClicks(memo, "Freibier");
    QVERIFY(memo->toPlainText().startsWith("Freibier"));

    // A box of its own over the dialog keeps the edits.
    {
        QDialog box(&dialog);
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        box.close();
    }
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(memo->toPlainText().startsWith("Freibier"));

    // Coming back from another window builds the text again.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(memo->toPlainText(), rules);
    QCOMPARE(memo->textCursor().position(), 0);
    other.close();
    dialog.close();
}

void TestPrinting::printButtonSavesPdfWithoutPrinter()
{
    TFormRegelBox dialog(RuleVariant::PinDifference);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* memo = dialog.findChild<QPlainTextEdit*>("MemoRegeln");
    auto* print = dialog.findChild<QPushButton*>("ButtonDruckRegeln");
    auto* ok = dialog.findChild<QPushButton*>("ButtonOKRegeln");
    memo->moveCursor(QTextCursor::End);
    memo->insertPlainText("\nNachtrag des Kassierers");

    QList<bool> enabledDuringPrint;
    SetMessageHook([&](int kind, const QString& text) {
        m_messages.append({kind, text});
        enabledDuringPrint << ok->isEnabled() << print->isEnabled();
        return int(AnswerYes);
    });
    const QString target = m_dir.filePath("meine-regeln"); // the suffix is added
    SetFileChoiceHook([&](const QString&, const QString& suggested) {
        m_suggestions << suggested;
        enabledDuringPrint << ok->isEnabled() << print->isEnabled();
        return target;
    });

    QTest::mouseClick(print, Qt::LeftButton);

    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().first, 1);
    QCOMPARE(m_messages.first().second,
             QStringLiteral("Es ist kein Drucker eingerichtet.\r\rSollen die "
                            "Bowling-Regeln stattdessen als PDF-Datei gespeichert werden?"));
    QCOMPARE(m_suggestions, QStringList{DataDirectory() + "Bowling-Regeln.pdf"});
    QCOMPARE(enabledDuringPrint, (QList<bool>{false, false, false, false}));
    QVERIFY(ok->isEnabled());
    QVERIFY(print->isEnabled());

    QPdfDocument pdf;
    QCOMPARE(pdf.load(target + ".pdf"), QPdfDocument::Error::None);
    QCOMPARE(pdf.metaData(QPdfDocument::MetaDataField::Title).toString(), QStringLiteral("Bowling-Regeln"));
    QCOMPARE(pdf.pageCount(), 1);
    const QStringList expected = QStringList{"Bowling-Regeln"} +
                                 simplifiedNonBlank(RulesLines(RuleVariant::PinDifference)) +
                                 QStringList{"Nachtrag des Kassierers"};
    QCOMPARE(pageLines(pdf, 0), expected);
    dialog.close();
}

void TestPrinting::printButtonFailures_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("errorMessages");

    QTest::newRow("no PDF wanted") << int(AnswerNo) << QString() << 0;
    QTest::newRow("file dialog cancelled") << int(AnswerYes) << QString() << 0;
    QTest::newRow("folder missing") << int(AnswerYes) << QStringLiteral("fehlt/regeln.pdf") << 1;
}

void TestPrinting::printButtonFailures()
{
    QFETCH(int, answer);
    QFETCH(QString, fileName);
    QFETCH(int, errorMessages);

    TFormRegelBox dialog(RuleVariant::PinDifference);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    SetMessageHook([&](int kind, const QString& text) {
        m_messages.append({kind, text});
        return kind == 1 ? answer : int(AnswerOk);
    });
    SetFileChoiceHook([&](const QString&, const QString&) {
        return fileName.isEmpty() ? QString() : m_dir.filePath(fileName);
    });

    auto* print = dialog.findChild<QPushButton*>("ButtonDruckRegeln");
    QTest::mouseClick(print, Qt::LeftButton);

    int errors = 0;
    for (const auto& [kind, text] : std::as_const(m_messages))
        if (kind == 3) {
            ++errors;
            QVERIFY2(text.contains("regeln.pdf"), qPrintable(text));
        }
    QCOMPARE(errors, errorMessages);
    QVERIFY(print->isEnabled());
    QVERIFY(dialog.findChild<QPushButton*>("ButtonOKRegeln")->isEnabled());
    QVERIFY(!QFileInfo::exists(m_dir.filePath("fehlt")));
    dialog.close();
}

void TestPrinting::resultsPrintoutShowsWindowWithoutButtons()
{
    FakeMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const QString path = m_dir.filePath("results.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        preparePdfPrinter(printer, path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QVERIFY(PrintWindowImageTo(printer, &window));
    }
    window.checkRestored();
    QVERIFY(window.grid->hasFocus());

    QPdfDocument pdf;
    QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
    QCOMPARE(pdf.pageCount(), 1);
    // Rendered at screen resolution the image is the window's size at the top left.
    const QSizeF points = pdf.pagePointSize(0);
    const QImage page = pdf.render(0, (points * window.logicalDpiX() / 72.0).toSize());
    auto near = [&](QPoint at, QColor expected) {
        const QColor got = page.pixelColor(at);
        return qAbs(got.red() - expected.red()) < 40 && qAbs(got.green() - expected.green()) < 40 &&
               qAbs(got.blue() - expected.blue()) < 40;
    };
    QVERIFY2(near({60, 60}, QColor(0, 160, 0)), "the grid is printed");
    QVERIFY2(near({160, 60}, Qt::white), "the background is white");
    for (const QString& name : CommandButtons) {
        const QPoint centre = window.findChild<QWidget*>(name)->geometry().center();
        QVERIFY2(near(centre, Qt::white), qPrintable(name + " is printed"));
    }
    // Printer inches are screen inches: the image ends where the window ends.
    auto blank = [&](QPoint at) { return page.pixelColor(at).alpha() == 0 || near(at, Qt::white); };
    QCOMPARE(page.pixelColor(window.width() - 3, 60).alpha(), 255);
    QVERIFY(blank({window.width() + 3, 60}));
    QCOMPARE(page.pixelColor(60, window.height() - 3).alpha(), 255);
    QVERIFY(blank({60, window.height() + 3}));
    window.close();
}

// The cell the cashier last worked in is printed like every other cell.
void TestPrinting::resultsPrintoutMarksNoCell()
{
    GameDay day;
    TFormBowling window(day);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* grid = window.findChild<QTableWidget*>("StringGridErgebnis");
    grid->setFocus();
    grid->setCurrentCell(3, 1);
    QVERIFY(grid->item(3, 1)->isSelected());

    const QString path = m_dir.filePath("marks.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        preparePdfPrinter(printer, path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QVERIFY(PrintWindowImageTo(printer, &window));
    }
    QPdfDocument pdf;
    QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
    const QSizeF points = pdf.pagePointSize(0);
    const QImage page = pdf.render(0, (points * window.logicalDpiX() / 72.0).toSize());
    // The cell's left part, where no digit stands, is white on paper.
    auto blankOnPaper = [&](int row, int column) {
        const QRect cell = grid->visualRect(grid->model()->index(row, column))
                               .translated(grid->viewport()->mapTo(&window, QPoint(0, 0)));
        const QRect inside = cell.adjusted(3, 3, -cell.width() / 2, -3);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (c.red() < 215 || c.green() < 215 || c.blue() < 215)
                    return false;
            }
        return true;
    };
    QVERIFY(blankOnPaper(4, 1));
    QVERIFY(blankOnPaper(3, 1));
    // The window is as it was.
    QCOMPARE(grid->currentRow(), 3);
    QCOMPARE(grid->currentColumn(), 1);
    QVERIFY(grid->item(3, 1)->isSelected());
    window.close();
}

void TestPrinting::resultsPdfWithoutPrinter()
{
    FakeMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString written;
    SetFileChoiceHook([&](const QString&, const QString& suggested) {
        m_suggestions << suggested;
        written = suggested;
        return suggested;
    });

    PrintResults(&window, QDate(2003, 3, 5));

    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().first, 1);
    QVERIFY(m_messages.first().second.contains("die Spielergebnisse stattdessen als PDF-Datei"));
    QCOMPARE(m_suggestions, QStringList{DataDirectory() + "Bowling-Ergebnisse_20030305.pdf"});
    QPdfDocument pdf;
    QCOMPARE(pdf.load(written), QPdfDocument::Error::None);
    QCOMPARE(pdf.pageCount(), 1);
    window.checkRestored();
    window.close();
}

void TestPrinting::resultsFailureRestoresWindow()
{
    FakeMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SetFileChoiceHook([&](const QString&, const QString&) { return m_dir.filePath("fehlt/ergebnisse.pdf"); });

    PrintResults(&window, QDate(2003, 3, 5));

    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.last().first, 3);
    window.checkRestored();
    window.close();
}

void TestPrinting::failedPdfKeepsTheEarlierFile_data()
{
    QTest::addColumn<bool>("rules");
    QTest::newRow("rules") << true;
    QTest::newRow("results") << false;
}

void TestPrinting::failedPdfKeepsTheEarlierFile()
{
    QFETCH(bool, rules);
    // The disk fills up half way through the PDF (a file-size limit stands for it).
    const QString path = m_dir.filePath(rules ? "regeln-vorher.pdf" : "ergebnisse-vorher.pdf");
    const QByteArray earlier = "%PDF-1.4 der Ausdruck von gestern";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    }
    SetFileChoiceHook([&](const QString&, const QString&) { return path; });

    if (rules) {
        TFormRegelBox dialog(RuleVariant::PinDifference);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        FileSizeLimit limit{1000};
        QVERIFY(limit.isSet());
        QTest::mouseClick(dialog.findChild<QPushButton*>("ButtonDruckRegeln"), Qt::LeftButton);
        dialog.close();
    } else {
        FakeMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FileSizeLimit limit{1000};
        QVERIFY(limit.isSet());
        PrintResults(&window, QDate(2003, 3, 5));
        window.checkRestored();
        window.close();
    }

    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.last().first, 3);
    QCOMPARE(
        m_messages.last().second,
        QStringLiteral("I/O-Fehler 27\rDie Datei %1 konnte nicht geschrieben werden: Die Datei ist zu groß.")
            .arg(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter("kegloria"), QStringList());
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
