// The manual: F1 in the main window and "Handbuch" in the info box open it, its table of
// contents leads to every chapter, and it names the main window's buttons as they are.
#include "gameday/FormBowlingPinEingabe.h"
#include "help/FormBowlingRegeln.h"
#include "files/FormDatenordner.h"
#include "help/FormHandbuch.h"
#include "help/FormInfo.h"
#include "cash/FormKasse.h"
#include "cash/FormKassenbuch.h"
#include "gameday/FormKegloria.h"
#include "season/FormSaison.h"
#include "GameDay.h"
#include "GuiTestSupport.h"
#include "widgets/MessageBox.h"
#include "Platform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

namespace
{

// Tests compare the browser's source with this to show that following a link never led away from
// the manual.
const QUrl ManualSource(QStringLiteral("qrc:/handbuch/handbuch.html"));

// Positions are character positions in the document, not pixels; isVisibleIn() and cursorRect()
// turn them into places on the screen. The middle is used so that a click lands on the link and
// not at its edge.
struct Link {
    QString href;
    int position; // the middle of the link's text
};

// Every link of the document, where it stands.
QList<Link> linksOf(const QTextDocument* document)
{
    // Goes through blocks and their fragments from start to end, so the list is in reading order
    // and index 1 is the second link. A fragment is a run of text with one format, so a link with
    // mixed formatting yields several entries.
    QList<Link> links;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A named target can count as an anchor too, without leading anywhere, so entries with
            // an empty href are left out.
            if (fragment.charFormat().isAnchor() && !fragment.charFormat().anchorHref().isEmpty())
                links.append(
                    {fragment.charFormat().anchorHref(), fragment.position() + fragment.length() / 2});
        }
    return links;
}

// Where the anchor `name` stands in the document; -1 when it is nowhere.
int anchorPosition(const QTextDocument* document, const QString& name)
{
    // The first fragment that carries the name wins, and its start is returned. Names come without
    // the "#" that a link puts in front, so callers strip it with mid(1).
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name))
                return it.fragment().position();
    return -1;
}

// Uses a cursor of its own, so asking doesn't move the browser's text cursor or its selection.
// cursorRect() gives viewport coordinates, which already include the scrolling; the centre of that
// caret has to lie within the viewport.
bool isVisibleIn(QTextBrowser* browser, int position)
{
    QTextCursor cursor(browser->document());
    cursor.setPosition(position);
    return browser->viewport()->rect().contains(browser->cursorRect(cursor).center());
}

// Called from inside dialog handlers. The checks go from the type of the window to a sentence of
// the page, so an empty browser with the right title fails as well.
void checkIsTheManual(QWidget* dialog)
{
    QVERIFY(qobject_cast<TFormHandbuch*>(dialog));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Handbuch"));
    auto* browser = dialog->findChild<QTextBrowser*>(QStringLiteral("TextBrowserHandbuch"));
    QVERIFY(browser);
    QCOMPARE(browser->source(), ManualSource);
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Der Spielabend Schritt für Schritt")));
}

} // namespace

class TestManual : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        setUpGermanTestEnvironment();
        // Called once for all tests and with no window given; the F1 tests below then only send
        // the key to their window.
        InstallManualKey();
    }
    // Not even a hidden window may be left over. That is why the tests keep their windows in an
    // inner block and afterwards deliver the pending deletions.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void f1InTheMainWindowOpensTheManual()
    {
        GameDay day;
        {
            // The window lives in the inner block and the GameDay outside it, so the window goes
            // first and is gone before the pending deletions are delivered.
            TFormBowling window(day);
            window.show();
            // Keys go to the focus widget, and there is one only while a window of the application
            // is active.
            QApplication::setActiveWindow(&window);
            QVERIFY(QTest::qWaitForWindowActive(&window));
            bool opened = false;
            onNextDialog([&opened](QWidget* dialog) {
                checkIsTheManual(dialog);
                opened = true;
            });
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_F1);
            QTRY_VERIFY(opened);
            // The handler doesn't close the manual itself, so this waits until the dialog is gone
            // before the window is destroyed.
            QTRY_VERIFY(!QApplication::activeModalWidget());
        }
        // deleteLater() only posts an event. With no event loop running at this point, the event
        // is sent by hand, or cleanup() would still find the widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // F1 in each window opens the manual with that window's chapter in view.
    void f1OpensTheWindowsChapter_data()
    {
        // The first column is the object name of the window, the second the anchor of its chapter.
        // Several windows may share a chapter: Kasse and Kassenbuch both lead to "kasse".
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("chapter");
        QTest::newRow("main window") << "FormBowling"
                                     << "hauptfenster";
        QTest::newRow("season") << "FormSaison"
                                << "saison";
        QTest::newRow("Kasse") << "FormKasse"
                               << "kasse";
        QTest::newRow("Kassenbuch") << "FormKassenbuch"
                                    << "kasse";
        QTest::newRow("data folder") << "FormDatenordner"
                                     << "daten";
        QTest::newRow("rules") << "TFormRegelBox"
                               << "drucken";
    }

    void f1OpensTheWindowsChapter()
    {
        QFETCH(QString, window);
        QFETCH(QString, chapter);
        QTemporaryDir dir;
        // The windows get an empty folder and a hook that answers Ok, so no message box can stop
        // the test before F1 is pressed.
        SetDataDirectoryForTesting(dir.path());
        SetMessageHook([](MessageKind, const QString&) { return MessageAnswer::Ok; });
        GameDay day;
        {
            // One pointer for all the window types; it lives in the inner block, so the window is
            // destroyed before the pending deletions are delivered and the folder is removed.
            std::unique_ptr<QWidget> w;
            if (window == QLatin1String("FormBowling"))
                w = std::make_unique<TFormBowling>(day);
            else if (window == QLatin1String("FormSaison"))
                w = std::make_unique<TFormSaison>(dir.path(), RuleVariant::PinDifference);
            else if (window == QLatin1String("FormKasse"))
                w = std::make_unique<TFormKasse>(dir.path(), QDate(2024, 1, 10), RuleVariant::PinDifference);
            else if (window == QLatin1String("FormKassenbuch"))
                w = std::make_unique<TFormKassenbuch>(dir.path(), 2024);
            else if (window == QLatin1String("FormDatenordner"))
                w = std::make_unique<TFormDatenordner>();
            else
                w = std::make_unique<TFormRegelBox>(RuleVariant::PinDifference);
            // The last branch takes any name not listed, so this catches a row whose window has no
            // branch of its own.
            QCOMPARE(w->objectName(), window);
            w->show();
            QApplication::setActiveWindow(w.get());
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
            bool opened = false;
            onNextDialog([&](QWidget* dialog) {
                checkIsTheManual(dialog);
                auto* browser = dialog->findChild<QTextBrowser*>(QStringLiteral("TextBrowserHandbuch"));
                const int at = anchorPosition(browser->document(), chapter);
                // A missing anchor gives -1, which must not reach the cursor in isVisibleIn().
                QVERIFY(at >= 0);
                // Waits, since the scrolling to the chapter may come only after the dialog has
                // appeared.
                QTRY_VERIFY2(isVisibleIn(browser, at), qPrintable(chapter));
                // Being in view isn't enough for a chapter further down: the page must have been
                // scrolled to get there.
                if (chapter != QLatin1String("abend"))
                    QVERIFY(browser->verticalScrollBar()->value() > 0);
                // Set after the checks. A failed one returns from the handler early, and the wait
                // for this flag then fails too.
                opened = true;
                dialog->close();
            });
            QWidget* focus = QApplication::focusWidget();
            // The focus may be in another window or nowhere; the key then goes to the window under
            // test itself.
            QTest::keyClick(focus && focus->window() == w.get() ? focus : w.get(), Qt::Key_F1);
            QTRY_VERIFY(opened);
            // Back in the window (itself modal, some of them).
            QTRY_VERIFY(!qobject_cast<TFormHandbuch*>(QApplication::activeModalWidget()));
            w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The folder and the hook are set by this test rather than by an init(), so it undoes them
        // itself for the tests that follow.
        SetMessageHook({});
        SetDataDirectoryForTesting({});
    }

    // In the pin entry F1 keeps listing the throw marks; no manual opens over it.
    void f1InThePinEntryKeepsItsHelp()
    {
        GameDay day;
        QStringList messages;
        // The hook holds a reference to the local list, so it has to be removed before the
        // function ends.
        SetMessageHook([&messages](MessageKind, const QString& text) {
            messages << text;
            return MessageAnswer::Ok;
        });
        {
            TFormPinEingabe entry(day, 1);
            entry.show();
            QApplication::setActiveWindow(&entry);
            QVERIFY(QTest::qWaitForWindowActive(&entry));
            QTRY_VERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            // Comparing the whole list shows that the help came exactly once and that nothing else
            // was reported.
            QCOMPARE(messages, QStringList{TFormPinEingabe::helpText()});
            QVERIFY(!QApplication::activeModalWidget());
            entry.close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMessageHook({});
    }

    // The links work by keyboard: Tab goes from link to link, Return follows one, and after
    // the last link Tab goes on to "Schließen".
    void linksWorkByKeyboard()
    {
        TFormHandbuch manual;
        // At this size the page is longer than the view, so following a link has to scroll, which
        // is checked below.
        manual.resize(720, 600);
        manual.show();
        QApplication::setActiveWindow(&manual);
        QVERIFY(QTest::qWaitForWindowActive(&manual));
        auto* browser = manual.findChild<QTextBrowser*>(QStringLiteral("TextBrowserHandbuch"));
        // The browser must have the focus from the start, or the first Tab would go to another
        // widget instead of a link.
        QCOMPARE(QApplication::focusWidget(), browser);
        const QList<Link> links = linksOf(browser->document());
        // The second entry of the contents: Tab twice, then Return.
        QTest::keyClick(browser, Qt::Key_Tab);
        QTest::keyClick(browser, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), browser);
        // The browser selects the link that Tab reached, so its text cursor tells which one it is.
        QCOMPARE(browser->textCursor().charFormat().anchorHref(), links.at(1).href);
        QTest::keyClick(browser, Qt::Key_Return);
        // mid(1) drops the "#" of the link, leaving the name of the anchor.
        const int target = anchorPosition(browser->document(), links.at(1).href.mid(1));
        QTRY_VERIFY(isVisibleIn(browser, target));
        QVERIFY(browser->verticalScrollBar()->value() > 0);
        QCOMPARE(browser->source(), ManualSource);
        // On through every further link to the button.
        for (int i = 0; i < 200 && QApplication::focusWidget() == browser; ++i)
            QTest::keyClick(browser, Qt::Key_Tab);
        // The loop stops as soon as the focus leaves the browser, and after 200 steps in any case,
        // so a Tab that never gets out fails here instead of hanging the test.
        QCOMPARE(QApplication::focusWidget(),
                 manual.findChild<QPushButton*>(QStringLiteral("ButtonSchliessenHandbuch")));
        manual.close();
    }

    void infoBoxButtonOpensTheManual()
    {
        {
            TFormInfo box;
            // Shown without its modality, so that the next modal window is the manual.
            box.setModal(false);
            box.show();
            auto* button = box.findChild<QPushButton*>(QStringLiteral("ButtonHandbuch"));
            QVERIFY(button);
            QCOMPARE(button->text(), QStringLiteral("&Handbuch"));
            // The box still opens on "OK": Enter closes it as ever.
            QApplication::setActiveWindow(&box);
            QVERIFY(QTest::qWaitForWindowActive(&box));
            QCOMPARE(QApplication::focusWidget(), box.findChild<QPushButton*>(QStringLiteral("ButtonOK")));
            // By the mouse and by its accelerator.
            for (const bool byKey : {false, true}) {
                // Done anew in each round, because the manual was the active window in the round
                // before.
                QApplication::setActiveWindow(&box);
                QVERIFY(QTest::qWaitForWindowActive(&box));
                bool opened = false;
                onNextDialog([&opened](QWidget* dialog) {
                    checkIsTheManual(dialog);
                    opened = true;
                });
                if (byKey)
                    QTest::keyClick(&box, Qt::Key_H, Qt::AltModifier);
                else
                    QTest::mouseClick(button, Qt::LeftButton);
                QTRY_VERIFY2(opened, byKey ? "Alt+H" : "click");
                // Back in the info box, which is still open.
                QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
                QVERIFY(box.isVisible());
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A click on each entry of the contents brings its chapter into view; the page stays the
    // manual, whatever is clicked.
    void tableOfContentsLeadsToEveryChapter()
    {
        TFormHandbuch manual;
        manual.resize(720, 600);
        manual.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manual));
        auto* browser = manual.findChild<QTextBrowser*>(QStringLiteral("TextBrowserHandbuch"));
        QVERIFY(browser);
        QCOMPARE(browser->source(), ManualSource);
        const QList<Link> links = linksOf(browser->document());
        QVERIFY(!links.isEmpty());
        // Covers the links of the whole page, those inside the chapters included, before any is
        // clicked. It also means that every link must point into the manual itself.
        for (const Link& link : links)
            QVERIFY2(anchorPosition(browser->document(), link.href.mid(1)) >= 0,
                     qPrintable(link.href + QStringLiteral(" leads nowhere")));

        // The contents stand at the top: each of its links is clicked from there.
        QStringList clicked;
        for (const Link& link : links) {
            // The click before has scrolled away to a chapter, so each round starts from the top
            // again.
            browser->verticalScrollBar()->setValue(0);
            // Links further down the page are skipped here; only those in view at the top are
            // clicked.
            if (!isVisibleIn(browser, link.position))
                continue;
            const int target = anchorPosition(browser->document(), link.href.mid(1));
            QTextCursor cursor(browser->document());
            cursor.setPosition(link.position);
            // The viewport receives the mouse events of a scrolling widget, and cursorRect() is
            // already in its coordinates.
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(cursor).center());
            QTRY_VERIFY2(isVisibleIn(browser, target), qPrintable(link.href));
            QVERIFY2(browser->verticalScrollBar()->value() > 0, qPrintable(link.href));
            // Following a link may add its "#chapter" to the address, so that part is removed
            // before comparing.
            QCOMPARE(browser->source().adjusted(QUrl::RemoveFragment), ManualSource);
            clicked << link.href;
        }
        // Guards the skipping above: if a chapter had no entry, or its entry were out of view at
        // the top, it would be missing from the clicked links.
        for (const char* chapter :
             {"#abend", "#hauptfenster", "#pineingabe", "#fehlen", "#speichern", "#drucken", "#saison",
              "#kasse", "#daten", "#kommandozeile", "#mehrererechner"})
            QVERIFY2(clicked.contains(QLatin1String(chapter)), chapter);
        manual.close();
    }

    // Every button of the main window is in the manual under its own name, with its
    // accelerator where it has one.
    void manualNamesTheMainWindowsButtons()
    {
        QFile file(QStringLiteral(":/handbuch/handbuch.html"));
        // Has to be built before the file is opened, though the QFile may be created earlier,
        // since that only stores the path.
        TFormHandbuch manual; // registers the manual's resources
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        GameDay day;
        TFormBowling window(day);
        QStringList missing;
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            // The window is never shown here. isVisibleTo() tells whether the button would appear
            // if it were, which leaves out the buttons hidden on purpose.
            if (!button->isVisibleTo(&window))
                continue;
            const QString caption = button->text();
            const QString name = QString(caption).remove(QLatin1Char('&'));
            const qsizetype amp = caption.indexOf(QLatin1Char('&'));
            const QString bold = QStringLiteral("<b>%1</b>").arg(name);
            // Without an "&", or with one at the very end, there is no letter to press, so the
            // bold name alone is enough.
            if (amp < 0 || amp + 1 >= caption.size()) {
                if (!html.contains(bold))
                    missing << name;
                continue;
            }
            const QString letter = caption.at(amp + 1).toUpper();
            // Both forms must be in the page. A caption "&Laden", for example, needs "<b>Laden</b>
            // (Alt+L)" and also "<b>Laden</b> (L)"; if either is absent, the button is reported.
            if (!html.contains(QStringLiteral("%1 (Alt+%2)").arg(bold, letter)) ||
                !html.contains(QStringLiteral("%1 (%2)").arg(bold, letter)))
                missing << QStringLiteral("%1 (Alt+%2)").arg(name, letter);
        }
        // The names are collected first, so one failure lists every button the manual lacks.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
