// The manual: F1 in the main window and "Handbuch" in the info box open it, its table of
// contents leads to every chapter, and it names the main window's buttons as they are.
#include "FormHandbuch.h"
#include "FormInfo.h"
#include "FormKegloria.h"
#include "GameDay.h"
#include "GuiTestSupport.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

namespace
{

const QUrl ManualSource(QStringLiteral("qrc:/handbuch/handbuch.html"));

struct Link {
    QString href;
    int position; // the middle of the link's text
};

// Every link of the document, where it stands.
QList<Link> linksOf(const QTextDocument* document)
{
    QList<Link> links;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor() && !fragment.charFormat().anchorHref().isEmpty())
                links.append(
                    {fragment.charFormat().anchorHref(), fragment.position() + fragment.length() / 2});
        }
    return links;
}

// Where the anchor `name` stands in the document; -1 when it is nowhere.
int anchorPosition(const QTextDocument* document, const QString& name)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name))
                return it.fragment().position();
    return -1;
}

bool isVisibleIn(QTextBrowser* browser, int position)
{
    QTextCursor cursor(browser->document());
    cursor.setPosition(position);
    return browser->viewport()->rect().contains(browser->cursorRect(cursor).center());
}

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
    void initTestCase() { setUpGermanTestEnvironment(); }
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void f1InTheMainWindowOpensTheManual()
    {
        GameDay day;
        {
            TFormBowling window(day);
            window.show();
            QApplication::setActiveWindow(&window);
            QVERIFY(QTest::qWaitForWindowActive(&window));
            bool opened = false;
            onNextDialog([&opened](QWidget* dialog) {
                checkIsTheManual(dialog);
                opened = true;
            });
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_F1);
            QTRY_VERIFY(opened);
            QTRY_VERIFY(!QApplication::activeModalWidget());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
        for (const Link& link : links)
            QVERIFY2(anchorPosition(browser->document(), link.href.mid(1)) >= 0,
                     qPrintable(link.href + QStringLiteral(" leads nowhere")));

        // The contents stand at the top: each of its links is clicked from there.
        QStringList clicked;
        for (const Link& link : links) {
            browser->verticalScrollBar()->setValue(0);
            if (!isVisibleIn(browser, link.position))
                continue;
            const int target = anchorPosition(browser->document(), link.href.mid(1));
            QTextCursor cursor(browser->document());
            cursor.setPosition(link.position);
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(cursor).center());
            QTRY_VERIFY2(isVisibleIn(browser, target), qPrintable(link.href));
            QVERIFY2(browser->verticalScrollBar()->value() > 0, qPrintable(link.href));
            QCOMPARE(browser->source().adjusted(QUrl::RemoveFragment), ManualSource);
            clicked << link.href;
        }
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
        TFormHandbuch manual; // registers the manual's resources
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        GameDay day;
        TFormBowling window(day);
        QStringList missing;
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            if (!button->isVisibleTo(&window))
                continue;
            const QString caption = button->text();
            const QString name = QString(caption).remove(QLatin1Char('&'));
            const qsizetype amp = caption.indexOf(QLatin1Char('&'));
            const QString bold = QStringLiteral("<b>%1</b>").arg(name);
            if (amp < 0 || amp + 1 >= caption.size()) {
                if (!html.contains(bold))
                    missing << name;
                continue;
            }
            const QString letter = caption.at(amp + 1).toUpper();
            if (!html.contains(QStringLiteral("%1 (Alt+%2)").arg(bold, letter)) ||
                !html.contains(QStringLiteral("%1 (%2)").arg(bold, letter)))
                missing << QStringLiteral("%1 (Alt+%2)").arg(name, letter);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
