/*
 * Prints the bowling rules and the results window into PDF files, then reads those files back and
 * compares their text or rendered pixels with what should be on paper. Some tests hand a PDF
 * printer straight to the printing functions; others click the print buttons, where the lookup
 * finds no printer and the program offers a PDF instead. Hooks stand in for message boxes and file
 * dialogs: init() installs default answers and records, a test may put its own hooks over them,
 * and cleanup() removes them. All tests write into one temporary folder, so the file names are
 * what keeps them apart.
 */
#include "FileSizeLimit.h"
#include "files/FileChoice.h"
#include "help/FormBowlingRegeln.h"
#include "gameday/FormKegloria.h"
#include "GameDay.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "print/Printing.h"
#include "RulesText.h"
#include "widgets/StatusConfirmation.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{

// Runs of blanks collapse to one and empty lines vanish, so a comparison does not depend on how
// text extraction renders the spacing. Expected lines therefore have to be normalised the same
// way, which simplifiedNonBlank() does.
QStringList pageLines(QPdfDocument& pdf, int page)
{
    QStringList lines;
    const QString text = pdf.getAllText(page).text();
    // One or more CR or LF characters count as a single break, so "a\r\n\r\nb" gives two lines and
    // no empty one between them.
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
    // The line height is measured before the page size changes, so the printer must already have
    // its output format and resolution.
    const int lineHeight = MeasureRulesPage(printer).LineHeight;
    // In tenths of a millimetre: a fixed part, one line more than the body lines, and half a line
    // of slack so that rounding cannot cost a line. With a line height of 40 and 20 lines this is
    // 400 + 840 + 20 = 1260, a page of 126 mm.
    const double height = 400 + (linesPerPage + 1) * lineHeight + lineHeight / 2.0;
    // ExactMatch keeps the computed height. The default policy may swap a custom size for a
    // standard one that is nearly the same, and the line count could then be off.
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

// The main window as the cashier has it, in a colour of its own so that white on paper tells.
class MainWindowForPrinting
{
public:
    MainWindowForPrinting() : window(day)
    {
        // The window keeps its other palette roles; just the background role changes.
        // checkRestored() later expects this same colour back, so a printout that whitens the
        // window and leaves it so is caught.
        QPalette yellow = window.palette();
        yellow.setColor(QPalette::Window, Colour);
        window.setPalette(yellow);
    }

    // What the results printout leaves off: every command button and the help box.
    QList<QWidget*> leftOff() const
    {
        QList<QWidget*> controls;
        for (QPushButton* button : window.findChildren<QPushButton*>())
            controls << button;
        // The help box is no QPushButton, so the search above misses it and it is added by name.
        controls << window.findChild<QWidget*>("CheckBoxHilfeZeigen");
        return controls;
    }

    // The QVERIFY and QCOMPARE macros return from this helper alone: a failure is recorded for the
    // running test, but the caller goes on with its next statement.
    void checkRestored() const
    {
        // isHidden() asks whether the widget itself was hidden, not whether it can be seen at the
        // moment, so the answer does not depend on the state of its parents.
        for (QWidget* control : leftOff())
            QVERIFY2(!control->isHidden(), qPrintable(control->objectName()));
        // These two radio buttons are expected to be hidden after printing. Restoring by simply
        // showing every control would fail here.
        QVERIFY(window.findChild<QWidget*>("RadioButtonDrosk")->isHidden());
        QVERIFY(window.findChild<QWidget*>("RadioButtonRalvo")->isHidden());
        QCOMPARE(window.palette().color(QPalette::Window), Colour);
    }

    static inline const QColor Colour{255, 255, 0};
    // Must stay declared before window: members are built in declaration order, and window takes
    // day in its constructor. They are destroyed in reverse, so day also outlives window.
    GameDay day;
    TFormBowling window;
};

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data supplies the
// rows for the slot of the same name, and init() and cleanup() run around each row, not just once
// per test.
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
    // Messages in the order they were shown. The tests count them, so an extra box fails a test
    // just as a missing one does.
    QList<QPair<MessageKind, QString>> m_messages;
    QStringList m_suggestions;
};

void TestPrinting::initTestCase()
{
    // Sends the standard paths to test locations, so that a run does not touch the settings and
    // files of the user's own account.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // The trailing slash matters: tests build expected paths as DataDirectory() plus a file name,
    // with no separator between.
    SetDataDirectoryForTesting(m_dir.path() + "/DATEN/");
    QVERIFY(QDir().mkpath(m_dir.path() + "/DATEN"));
    // Never a real printer, whatever this machine has.
    SetPrinterLookupForTesting([] { return QPrinterInfo(); });
}

void TestPrinting::init()
{
    // Set again for each test, because cleanup() goes back to the C locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    m_messages.clear();
    m_suggestions.clear();
    SetMessageHook([this](MessageKind kind, const QString& text) {
        m_messages.append({kind, text});
        return MessageAnswer::Yes;
    });
    // An empty name means the file dialog was cancelled. A test that wants a file has to install a
    // hook of its own.
    SetFileChoiceHook([](const QString&, const QString&) { return QString(); });
}

void TestPrinting::cleanup()
{
    // Hooks set inside a test capture its local variables by reference. Those are gone by now, so
    // a hook left in place would reach into dead objects.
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
    // Body lines expected on each page, without the heading; the length of the list is the
    // expected page count. 41 lines with room for 20 give {20, 20, 1}.
    QTest::addColumn<QList<int>>("linesOnPages");

    QTest::newRow("28 lines, room for 28") << 28 << 28 << QList<int>{28};
    QTest::newRow("28 lines, room for 40") << 28 << 40 << QList<int>{28};
    QTest::newRow("28 lines, room for 20") << 28 << 20 << QList<int>{20, 8};
    QTest::newRow("40 lines, room for 20: no empty page") << 40 << 20 << QList<int>{20, 20};
    QTest::newRow("41 lines, room for 20") << 41 << 20 << QList<int>{20, 20, 1};
    // The list holds one zero instead of being empty: a page is still printed, and its text is the
    // heading and nothing else.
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
        // Checks the test's own setup first. If the page did not hold the wanted number of lines,
        // the page breaks compared below would mean nothing.
        QCOMPARE(page.LinesPerPage, linesPerPage);
        QVERIFY(PrintRulesTo(printer, "Bowling-Regeln", numberedLines(lineCount)));
    }

    QPdfDocument pdf;
    QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
    QCOMPARE(pdf.metaData(QPdfDocument::MetaDataField::Title).toString(), QStringLiteral("Bowling-Regeln"));
    // Compared before the loop, because the loop uses the page number as an index into
    // linesOnPages.
    QCOMPARE(pdf.pageCount(), linesOnPages.size());
    const QStringList all = numberedLines(lineCount);
    // Index of the first body line on the page at hand. For 41 lines with room for 20 it runs 0,
    // 20, 40, so the last page is compared with the heading and "Zeile 41 mit Text".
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
        // Zero lines leave room for one and a half line heights beyond the fixed part. The
        // measured count is still expected to be 1; with 0, a loop that moves on by that count
        // would never reach the end of the text.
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
    // ShowRules() blocks in the dialog's own event loop until the box closes. The timer is set
    // beforehand and fires inside that loop, which is the one chance to inspect the dialog and
    // close it.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        checked = true; // set early: a failed check below still closes the dialog
        auto* memo = dialog->findChild<QPlainTextEdit*>("MemoRegeln");
        auto* print = dialog->findChild<QPushButton*>("ButtonDruckRegeln");
        auto* ok = dialog->findChild<QPushButton*>("ButtonOKRegeln");
        QVERIFY(memo && print && ok);
        // A failing QCOMPARE returns from the function it stands in. This inner lambda confines
        // that return, so the click on OK below still happens and ShowRules() does not wait
        // forever.
        [&] {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Bowling-Regeln"));
            QCOMPARE(dialog->metaObject()->className(), "TFormRegelBox");
            QCOMPARE(memo->blockCount(), lineCount);
            QCOMPARE(memo->toPlainText(), RulesLines(RuleVariant(variant)).join('\n'));
            // The cursor has to stand at the start with nothing selected: a selection would be
            // overwritten by the first key typed.
            QCOMPARE(memo->textCursor().position(), 0);
            QVERIFY(!memo->textCursor().hasSelection());
            QCOMPARE(print->text(), QStringLiteral("Drucken"));
            QCOMPARE(ok->text(), QStringLiteral("OK"));
            QVERIFY(ok->isDefault());
        }();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QCOMPARE(ShowRules(RuleVariant(variant)), 1);
    // Catches the case where the timer ran without finding a dialog, so that the comparisons in
    // the lambda cannot be skipped unnoticed.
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
    // The cursor stood at position 0, so the typed word lands in front of the rules.
    QVERIFY(memo->toPlainText().startsWith("Freibier"));

    // A box of its own over the dialog keeps the edits.
    {
        // The box has the dialog as its parent. That is what sets this activation change apart
        // from the one further down, where the other window has no parent.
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
    // The added line proves that the printout takes the text as it stands in the memo, not a newly
    // built set of rules.
    memo->insertPlainText("\nNachtrag des Kassierers");

    // Each hook call adds two entries, OK button first, then print button. One question and one
    // file choice give four, and all must be false: both buttons are locked while the printing is
    // under way, so neither can be pressed a second time.
    QList<bool> enabledDuringPrint;
    SetMessageHook([&](MessageKind kind, const QString& text) {
        m_messages.append({kind, text});
        enabledDuringPrint << ok->isEnabled() << print->isEnabled();
        return MessageAnswer::Yes;
    });
    const QString target = m_dir.filePath("meine-regeln"); // the suffix is added
    SetFileChoiceHook([&](const QString&, const QString& suggested) {
        m_suggestions << suggested;
        enabledDuringPrint << ok->isEnabled() << print->isEnabled();
        return target;
    });

    QTest::mouseClick(print, Qt::LeftButton);

    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().first, MessageKind::Confirmation);
    QCOMPARE(m_messages.first().second,
             QStringLiteral("Es ist kein Drucker eingerichtet.\r\rSollen die "
                            "Bowling-Regeln stattdessen als PDF-Datei gespeichert werden?"));
    // The suggested file lies in the data folder, while the hook answers with a different path.
    // The PDF is then looked for at the chosen path, which shows that the answer counts and not
    // the suggestion.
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
    // The status line says where the file went, with no box to click away.
    QLabel* line = StatusConfirmationLabel(&dialog);
    QVERIFY(line);
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), QStringLiteral("Gespeichert: ") + QDir::toNativeSeparators(target + ".pdf"));
    dialog.close();
}

void TestPrinting::printButtonFailures_data()
{
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("errorMessages");

    // The file name is left empty because the file dialog is not expected to matter after a No.
    // Declining and cancelling are decisions of the user, so neither may bring up an error.
    QTest::newRow("no PDF wanted") << MessageAnswer::No << QString() << 0;
    QTest::newRow("file dialog cancelled") << MessageAnswer::Yes << QString() << 0;
    QTest::newRow("folder missing") << MessageAnswer::Yes << QStringLiteral("fehlt/regeln.pdf") << 1;
}

void TestPrinting::printButtonFailures()
{
    QFETCH(MessageAnswer, answer);
    QFETCH(QString, fileName);
    QFETCH(int, errorMessages);

    TFormRegelBox dialog(RuleVariant::PinDifference);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    SetMessageHook([&](MessageKind kind, const QString& text) {
        m_messages.append({kind, text});
        // The row's answer goes to the question alone; an error box is answered with Ok.
        return kind == MessageKind::Confirmation ? answer : MessageAnswer::Ok;
    });
    SetFileChoiceHook([&](const QString&, const QString&) {
        // An empty name is passed on as it is. m_dir.filePath() would turn it into the path of the
        // folder itself, and the cancelled dialog would look like a choice.
        return fileName.isEmpty() ? QString() : m_dir.filePath(fileName);
    });

    auto* print = dialog.findChild<QPushButton*>("ButtonDruckRegeln");
    QTest::mouseClick(print, Qt::LeftButton);

    int errors = 0;
    for (const auto& [kind, text] : std::as_const(m_messages))
        if (kind == MessageKind::Error) {
            ++errors;
            // The message has to name the file, so that the cashier can tell which one could not
            // be written.
            QVERIFY2(text.contains("regeln.pdf"), qPrintable(text));
        }
    QCOMPARE(errors, errorMessages);
    QVERIFY(print->isEnabled());
    QVERIFY(dialog.findChild<QPushButton*>("ButtonOKRegeln")->isEnabled());
    // The missing folder must not be created on the way to the error.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("fehlt")));
    // Nothing written, nothing confirmed.
    QVERIFY(!StatusConfirmationLabel(&dialog) || !StatusConfirmationLabel(&dialog)->isVisible());
    dialog.close();
}

void TestPrinting::resultsPrintoutShowsWindowWithoutButtons()
{
    MainWindowForPrinting main;
    TFormBowling& window = main.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* grid = window.findChild<QTableView*>("StringGridErgebnis");
    // The focus is put on a button that the printout leaves off. Hiding a focused widget moves the
    // focus elsewhere, and the check after printing expects it on the grid.
    window.findChild<QWidget*>("ButtonNamen")->setFocus();

    const QString path = m_dir.filePath("results.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        preparePdfPrinter(printer, path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QVERIFY(PrintWindowPictureTo(printer, window.resultsPicture()));
    }
    main.checkRestored();
    QVERIFY(grid->hasFocus());

    QPdfDocument pdf;
    QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
    QCOMPARE(pdf.pageCount(), 1);
    // Rendered at screen resolution the image is the window's size at the top left.
    const QSizeF points = pdf.pagePointSize(0);
    // PDF sizes are in points, 72 to the inch. At 96 dpi an A4 page of 595 x 842 points becomes
    // about 793 x 1123 pixels, so one window pixel matches one page pixel and window coordinates
    // can be used on the page directly.
    const QImage page = pdf.render(0, (points * window.logicalDpiX() / 72.0).toSize());
    // Allows a difference below 40 per channel for scaling and compression. The window's yellow
    // still cannot pass for white, as its blue channel is 255 away.
    auto near = [&](QPoint at, QColor expected) {
        const QColor got = page.pixelColor(at);
        return qAbs(got.red() - expected.red()) < 40 && qAbs(got.green() - expected.green()) < 40 &&
               qAbs(got.blue() - expected.blue()) < 40;
    };
    auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
    // The grid is printed: player 1's name leaves dark pixels in his cell.
    const QRect name = grid->visualRect(grid->model()->index(1, 0))
                           .translated(grid->viewport()->mapTo(&window, QPoint(0, 0)));
    bool dark = false;
    for (int y = name.top(); y <= name.bottom() && !dark; ++y)
        for (int x = name.left(); x <= name.right() && !dark; ++x)
            dark = page.pixelColor(x, y).lightness() < 100;
    QVERIFY2(dark, "the grid is printed");
    // A point of the window's own background is white on paper.
    QPoint free(-1, -1);
    // Looks in steps of 3 pixels for a spot with no child widget on it. Finding one makes free.x()
    // non-negative, which ends both loops; the 2-pixel border is left out.
    for (int y = 2; y < window.height() - 2 && free.x() < 0; y += 3)
        for (int x = 2; x < window.width() - 2 && free.x() < 0; x += 3)
            if (!window.childAt(x, y))
                free = {x, y};
    QVERIFY(free.x() >= 0);
    QVERIFY2(near(free, Qt::white), "the background is white");
    // The centre of each control is probed. White there means that the control and the yellow
    // behind it are both absent from the paper.
    for (QWidget* control : main.leftOff())
        QVERIFY2(near(inWindow(control).center(), Qt::white),
                 qPrintable(control->objectName() + " is printed"));
    // Printer inches are screen inches: the image ends where the window ends.
    auto blank = [&](QPoint at) { return page.pixelColor(at).alpha() == 0 || near(at, Qt::white); };
    // Three pixels inside the edge the page must be painted, three pixels outside it must be
    // blank. A picture printed at another scale would end elsewhere and fail one of the two. The
    // same is done for the lower edge.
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
    auto* grid = window.findChild<QTableView*>("StringGridErgebnis");
    grid->setFocus();
    const QModelIndex cell = grid->model()->index(3, 1);
    grid->setCurrentIndex(cell);
    // Makes sure that there is a selection to leave out; without one the check of this cell on
    // paper would pass for no reason.
    QVERIFY(grid->selectionModel()->isSelected(cell));

    const QString path = m_dir.filePath("marks.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        preparePdfPrinter(printer, path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QVERIFY(PrintWindowPictureTo(printer, window.resultsPicture()));
    }
    QPdfDocument pdf;
    QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
    const QSizeF points = pdf.pagePointSize(0);
    const QImage page = pdf.render(0, (points * window.logicalDpiX() / 72.0).toSize());
    // The cell's left part, where no digit stands, is white on paper.
    auto blankOnPaper = [&](int row, int column) {
        const QRect cell = grid->visualRect(grid->model()->index(row, column))
                               .translated(grid->viewport()->mapTo(&window, QPoint(0, 0)));
        // Keeps 3 pixels away from the cell's borders and drops the right half, where the digits
        // stand. In a cell 60 pixels wide, the 27 columns from offset 3 to 29 are examined.
        const QRect inside = cell.adjusted(3, 3, -cell.width() / 2, -3);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // 215 is 255 less 40, much the same tolerance as in the other results test. One
                // darker pixel is enough to call the cell marked.
                if (c.red() < 215 || c.green() < 215 || c.blue() < 215)
                    return false;
            }
        return true;
    };
    // A cell that was never selected serves as the control: it shows that the examined area is
    // blank in an unmarked cell, which gives the next check its meaning.
    QVERIFY(blankOnPaper(4, 1));
    QVERIFY(blankOnPaper(3, 1));
    // The window is as it was.
    QCOMPARE(grid->currentIndex(), cell);
    QVERIFY(grid->selectionModel()->isSelected(cell));
    window.close();
}

void TestPrinting::resultsPdfWithoutPrinter()
{
    MainWindowForPrinting main;
    TFormBowling& window = main.window;
    // Set before the click, since the suggested name is built from it: 05.03.2003 becomes
    // 20030305, year first.
    main.day.GameDayDate = "05.03.2003";
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString written;
    SetFileChoiceHook([&](const QString&, const QString& suggested) {
        m_suggestions << suggested;
        written = suggested;
        return suggested;
    });

    QTest::mouseClick(window.findChild<QPushButton*>("ButtonDruck"), Qt::LeftButton);

    // The question is the one message expected; a successful save opens no further box.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().first, MessageKind::Confirmation);
    QVERIFY(m_messages.first().second.contains("die Spielergebnisse stattdessen als PDF-Datei"));
    QCOMPARE(m_suggestions, QStringList{DataDirectory() + "Bowling-Ergebnisse_20030305.pdf"});
    QPdfDocument pdf;
    QCOMPARE(pdf.load(written), QPdfDocument::Error::None);
    QCOMPARE(pdf.pageCount(), 1);
    main.checkRestored();
    window.close();
}

void TestPrinting::resultsFailureRestoresWindow()
{
    MainWindowForPrinting main;
    TFormBowling& window = main.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SetFileChoiceHook([&](const QString&, const QString&) { return m_dir.filePath("fehlt/ergebnisse.pdf"); });

    QTest::mouseClick(window.findChild<QPushButton*>("ButtonDruck"), Qt::LeftButton);

    // First the question whether to save a PDF, then the error for the missing folder. The window
    // must come back from its print state on this path too.
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.last().first, MessageKind::Error);
    main.checkRestored();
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
        // Written and closed before the limit is set. The 33 bytes would fit under it anyway, but
        // the PDF printed later does not.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    }
    SetFileChoiceHook([&](const QString&, const QString&) { return path; });

    if (rules) {
        TFormRegelBox dialog(RuleVariant::PinDifference);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Set after the dialog is on screen and just before the click, so that the limit meets the
        // printing and not the setup. The variable must stay alive until the click has been
        // handled.
        FileSizeLimit limit{1000};
        // Without a working limit the PDF would be written in full, and the test would not reach
        // the failure it is about.
        QVERIFY(limit.isSet());
        QTest::mouseClick(dialog.findChild<QPushButton*>("ButtonDruckRegeln"), Qt::LeftButton);
        dialog.close();
    } else {
        MainWindowForPrinting main;
        TFormBowling& window = main.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FileSizeLimit limit{1000};
        QVERIFY(limit.isSet());
        QTest::mouseClick(window.findChild<QPushButton*>("ButtonDruck"), Qt::LeftButton);
        // Checked while the window is still open, because closing comes after and the results
        // branch has a window to restore that the rules branch has not.
        main.checkRestored();
        window.close();
    }

    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.last().first, MessageKind::Error);
    QCOMPARE(
        m_messages.last().second,
        QStringLiteral("I/O-Fehler 27\rDie Datei %1 konnte nicht geschrieben werden: Die Datei ist zu groß.")
            .arg(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte for byte the old content: the failed attempt may neither shorten nor replace the file.
    QCOMPARE(file.readAll(), earlier);
    // Nor may it leave a file with "kegloria" in its name lying beside the target.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter("kegloria"), QStringList());
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
