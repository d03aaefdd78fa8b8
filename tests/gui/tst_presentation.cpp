// What the cashier sees of every window: titles, place on the screen, hints, focus marks,
// Qt's own texts in German.
#include "GuiTestSupport.h"
#include "MessageBox.h"
#include "ProgramWindows.h"
#include "StartUp.h"
#include "VersionInfo.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>

namespace
{

std::unique_ptr<QWidget> makeWindow(ProgramFixture& fixture, const QString& name)
{
    for (const ProgramWindow& window : programWindows())
        if (window.name == name)
            return window.make(fixture);
    return nullptr;
}

QStringList windowNames()
{
    QStringList names;
    for (const ProgramWindow& window : programWindows())
        names << window.name;
    return names;
}

// How far the window's middle is from the middle of the free screen area.
QPoint offCentre(const QWidget* window)
{
    return window->frameGeometry().center() - window->screen()->availableGeometry().center();
}

// Every text a window shows: labels, buttons, edits, memos and the cells of its grids.
QStringList shownTexts(QWidget* window)
{
    QStringList texts;
    for (QLabel* label : window->findChildren<QLabel*>())
        texts << label->text();
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        texts << edit->text();
    for (QPlainTextEdit* memo : window->findChildren<QPlainTextEdit*>())
        texts << memo->toPlainText();
    for (QTableWidget* grid : window->findChildren<QTableWidget*>())
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->item(r, c))
                    texts << grid->item(r, c)->text();
    return texts;
}

// The decimal separators of the amounts ("5,92 EUR") and averages ("175,3") in the texts.
QSet<QString> decimalSeparators(const QStringList& texts)
{
    static const QRegularExpression number(QStringLiteral("\\d([.,])\\d\\d? EUR|^\\d+([.,])\\d$"));
    QSet<QString> separators;
    for (const QString& text : texts) {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            auto matches = number.globalMatch(line.trimmed());
            while (matches.hasNext()) {
                const QRegularExpressionMatch m = matches.next();
                separators << (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
            }
        }
    }
    return separators;
}

} // namespace

class TestPresentation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QStandardPaths::setTestModeEnabled(true);
        // As the program starts: names, icon and the manners of every window.
        SetUpApplication();
    }

    void init()
    {
        SetMessageHook([](int, const QString&) { return int(AnswerOk); });
    }

    void cleanup()
    {
        SetMessageHook({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + QStringLiteral(" left open")));
    }

    void titlesAreTheirCaptions_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        const TVersionInfo& v = VersionInfo();
        QTest::newRow("main window") << "main window"
                                     << QStringLiteral("Kegloria  Version: %1.%2.%3.%4")
                                            .arg(v.Major)
                                            .arg(v.Minor)
                                            .arg(v.Release)
                                            .arg(v.Build);
        QTest::newRow("names dialog") << "names dialog"
                                      << "Spielernamen eingeben";
        QTest::newRow("value dialog") << "value dialog"
                                      << "Wertänderung:  PINS";
        QTest::newRow("pin entry") << "pin entry"
                                   << "Ergebnis-Eingabe für Spieler 2";
        QTest::newRow("save dialog") << "save dialog"
                                     << "Bowling-Spieltag speichern";
        QTest::newRow("load dialog") << "load dialog"
                                     << "Bowlingdaten laden";
        QTest::newRow("rules") << "rules"
                               << "Bowling-Regeln";
        QTest::newRow("season") << "season"
                                << "Saison 2004";
        QTest::newRow("stored game") << "stored game"
                                     << "Gespeichertes Spiel von Spieler 1";
    }

    // X11 appends the application's display name to every title unless none is set.
    void titlesAreTheirCaptions()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        ProgramFixture fixture;
        std::unique_ptr<QWidget> w = makeWindow(fixture, window);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->windowHandle()->title(), caption);
        w->close();
    }

    void windowsOpenCentred_data()
    {
        QTest::addColumn<QString>("window");
        for (const QString& name : windowNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    void windowsOpenCentred()
    {
        QFETCH(QString, window);
        ProgramFixture fixture;
        // A dialog is centred on the screen, not over its parent, wherever that was moved.
        QWidget parent;
        parent.setGeometry(10, 10, 200, 150);
        parent.show();
        std::unique_ptr<QWidget> w = makeWindow(fixture, window);
        if (window != QStringLiteral("main window"))
            w->setParent(&parent, w->windowFlags());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QPoint off = offCentre(w.get());
        QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
                 qPrintable(QStringLiteral("%1, %2 off the middle").arg(off.x()).arg(off.y())));
        w->close();
        w.reset();
    }

    void messageBoxesOpenCentred()
    {
        SetMessageHook({});
        for (int kind = 0; kind <= 4; ++kind) {
            QPoint off(999, 999);
            onNextDialog([&off](QWidget* box) { off = offCentre(box); });
            ShowMessageWithBeep(kind, QStringLiteral("Eine längere Meldung,\rdie zwei Zeilen hat."));
            QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
                     qPrintable(QStringLiteral("kind %1: %2, %3").arg(kind).arg(off.x()).arg(off.y())));
        }
    }

    void hintsComeUpAfter100Milliseconds_data() { windowsOpenCentred_data(); }

    void hintsComeUpAfter100Milliseconds()
    {
        QFETCH(QString, window);
        ProgramFixture fixture;
        std::unique_ptr<QWidget> w = makeWindow(fixture, window);
        QList<QWidget*> widgets = w->findChildren<QWidget*>();
        widgets << w.get();
        for (QWidget* widget : widgets)
            QCOMPARE(widget->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, widget), 100);
    }

    // A control that has the focus looks different from one that has not, however it got
    // the focus.
    void focusIsAlwaysMarked_data() { windowsOpenCentred_data(); }

    void focusIsAlwaysMarked()
    {
        QFETCH(QString, window);
        ProgramFixture fixture;
        std::unique_ptr<QWidget> w = makeWindow(fixture, window);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QStringList unmarked;
        for (QAbstractButton* button : w->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || !button->isEnabled() || !(button->focusPolicy() & Qt::TabFocus))
                continue;
            button->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(button->hasFocus());
            const QImage focused = button->grab().toImage();
            button->clearFocus();
            QTRY_VERIFY(!button->hasFocus());
            if (button->grab().toImage() == focused)
                unmarked << button->objectName();
        }
        QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QLatin1Char(' '))));
        w->close();
    }

    // Money and averages carry the decimal separator of the user's locale in every window and
    // printout; the CSV files keep the decimal comma.
    void numbersFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("separator");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << ",";
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << ".";
        QTest::newRow("Swiss German") << QLocale(QLocale::German, QLocale::Switzerland) << ".";
    }

    void numbersFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, separator);
        QLocale::setDefault(locale);
        ProgramFixture fixture;
        fixture.day.player(2).Pins = 4;
        QStringList texts;
        for (const ProgramWindow& window : programWindows()) {
            std::unique_ptr<QWidget> w = window.make(fixture);
            if (auto* main = qobject_cast<TFormBowling*>(w.get()))
                main->ShowGameDay();
            texts << shownTexts(w.get());
        }
        const Season season = LoadSeason(fixture.dataDirectory(), 2004, RuleVariant::PinDifference);
        texts << SeasonHtml(season).replace(QStringLiteral("<"), QStringLiteral("\n<"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

        QCOMPARE(decimalSeparators(texts), QSet<QString>{separator});
        QVERIFY2(texts.contains(QStringLiteral("   5") + separator + QStringLiteral("92 EUR")),
                 "player 2's pins money");
        const QStringList csv = SeasonCsv(season).split(QLatin1Char('\n'));
        QVERIFY(csv.size() > 2);
        QVERIFY2(csv.at(1).contains(QRegularExpression(QStringLiteral(";\\d+,\\d\\d;"))),
                 qPrintable(csv.at(1)));
        QVERIFY2(!csv.at(1).contains(QLatin1Char('.')), qPrintable(csv.at(1)));
    }

    void qtDialogsAndMenusSpeakGerman()
    {
        QFileDialog files(nullptr, QStringLiteral("Als PDF-Datei speichern"));
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(files.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(),
                 QStringLiteral("Suchen in:"));
        QStringList buttons;
        for (QAbstractButton* b : files.findChild<QDialogButtonBox*>()->buttons())
            buttons << b->text().remove(QLatin1Char('&'));
        QVERIFY2(buttons.contains(QStringLiteral("Speichern")), qPrintable(buttons.join(QLatin1Char(' '))));
        QVERIFY2(buttons.contains(QStringLiteral("Abbrechen")), qPrintable(buttons.join(QLatin1Char(' '))));

        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(entries.contains(QStringLiteral("Rückgängig")), qPrintable(entries.join(QLatin1Char(' '))));
        QVERIFY2(entries.contains(QStringLiteral("Einfügen")), qPrintable(entries.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestPresentation)
#include "tst_presentation.moc"
