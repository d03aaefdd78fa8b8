// What the cashier sees of every window: titles, place on the screen, hints, focus marks,
// Qt's own texts in German.
#include "GuiTestSupport.h"
#include "widgets/MessageBox.h"
#include "ProgramWindows.h"
#include "app/StartUp.h"
#include "VersionInfo.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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

// Collects the name field of each entry in programWindows(). The data functions turn these names
// into test rows, and makeProgramWindow() takes the same names back to build the window, so the
// two have to agree.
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
    // frameGeometry() counts the title bar and borders, and availableGeometry() leaves out panels
    // and task bars. Both are in screen coordinates, so the plain difference of the centres is the
    // offset; a positive x means too far right.
    return window->frameGeometry().center() - window->screen()->availableGeometry().center();
}

// Every text a window shows: labels, buttons, edits, memos and the cells of its grids.
QStringList shownTexts(QWidget* window)
{
    QStringList texts;
    // findChildren() searches the whole tree below the window, so the edits inside spin boxes and
    // date edits are found by the loops below as well. Visibility is not asked, so texts of hidden
    // controls are collected too.
    for (QLabel* label : window->findChildren<QLabel*>())
        texts << label->text();
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        texts << edit->text();
    for (QPlainTextEdit* memo : window->findChildren<QPlainTextEdit*>())
        texts << memo->toPlainText();
    for (QTableView* grid : window->findChildren<QTableView*>()) {
        // The model is used without a null check, so a grid has to have its model before this is
        // called. Cells without a value give an invalid QVariant and add nothing; hidden columns
        // are still read.
        const QAbstractItemModel* model = grid->model();
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                if (const QVariant text = model->index(r, c).data(); text.isValid())
                    texts << text.toString();
    }
    return texts;
}

// The decimal separators of the amounts ("5,92 EUR") and averages ("175,3") in the texts.
QSet<QString> decimalSeparators(const QStringList& texts)
{
    // The first alternative needs one or two digits and " EUR" after the separator, so in
    // "1.234,50 EUR" only the comma is caught and the thousands point is passed over. The second
    // must fill the whole line: "175,3" counts, a date such as "7.1.2004" does not.
    static const QRegularExpression number(QStringLiteral("\\d([.,])\\d\\d? EUR|^\\d+([.,])\\d$"));
    QSet<QString> separators;
    for (const QString& text : texts) {
        // Without the multiline option ^ and $ stand for the ends of the whole string, so memos
        // are cut into lines first. Trimming then lets a padded average such as "  175,3" match as
        // well.
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            auto matches = number.globalMatch(line.trimmed());
            while (matches.hasNext()) {
                // Only one of the two groups takes part in a match. For "5,92 EUR" group 1 holds
                // the comma, for "175,3" group 1 is empty and group 2 holds it.
                const QRegularExpressionMatch m = matches.next();
                separators << (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
            }
        }
    }
    return separators;
}

// A part of a composite control (a calendar's table, a combo box's list) is the control's business.
bool isInnerPart(const QWidget* widget, const QWidget* window)
{
    // The walk starts at the parent, so the composite control itself is not an inner part and
    // still gets judged. It stops at the window, whose own class does not matter.
    for (const QWidget* p = widget->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QCalendarWidget*>(p) ||
            qobject_cast<const QComboBox*>(p))
            return true;
    return false;
}

// Names a control for the fault messages: its object name, or its class name if it has none,
// followed by its size, as in "ButtonOk 80x25".
QString describe(const QWidget* widget)
{
    const QString name = widget->objectName().isEmpty()
                             ? QString::fromLatin1(widget->metaObject()->className())
                             : widget->objectName();
    return QStringLiteral("%1 %2x%3").arg(name).arg(widget->width()).arg(widget->height());
}

// What of the window's texts is cut, and which controls touch its edge or each other.
QStringList layoutFaults(QWidget* window)
{
    QStringList faults;
    QList<QWidget*> controls;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        // isVisibleTo() asks whether the control would show if the window did, so deliberately
        // hidden controls raise no faults.
        if (!c->isVisibleTo(window) || isInnerPart(c, window))
            continue;
        const QFontMetrics fm = c->fontMetrics();
        // Positions are mapped to the window because pos() only counts from the direct parent, and
        // controls may sit in nested containers.
        const QRect r(c->mapTo(window, QPoint(0, 0)), c->size());
        // Two pixels have to stay free on every side. QRect::right() is the last pixel inside: in
        // a window 400 wide it may be 397 at most, which leaves pixels 398 and 399, just as a left
        // of 2 leaves 0 and 1.
        if (r.left() < 2 || r.top() < 2 || r.right() > window->width() - 3 ||
            r.bottom() > window->height() - 3)
            faults << describe(c) + QStringLiteral(" touches the window's edge");
        // The first matching branch wins, so the order counts: QPushButton has to come before
        // QAbstractButton, its base class, or push buttons would be held to the style's size hint.
        // An empty label matches no branch, as there is nothing to cut.
        if (auto* label = qobject_cast<QLabel*>(c); label && !label->text().isEmpty()) {
            const QRect inside = label->contentsRect();
            // A wrapped label may be narrower than its full text, so only the height it needs at
            // its present width counts. An unwrapped one needs its full width, and its lines must
            // fit the height within the label's margins.
            const bool fits =
                label->wordWrap()
                    ? label->heightForWidth(label->width()) <= label->height()
                    : label->sizeHint().width() <= label->width() &&
                          fm.boundingRect(inside, int(label->alignment()), label->text()).height() <=
                              inside.height();
            if (!fits)
                faults
                    << describe(c) +
                           QStringLiteral(" cuts '%1' (%2x%3)")
                               .arg(label->text())
                               .arg(label->sizeHint().width())
                               .arg(fm.boundingRect(inside, int(label->alignment()), label->text()).height());
        } else if (auto* push = qobject_cast<QPushButton*>(c)) {
            // Text and icon within the button's margins, as Qt measures them; the style's least
            // width is no matter.
            const QStyle* style = push->style();
            // TextShowMnemonic leaves the & of a shortcut out of the width. With a text of 60, an
            // icon of 16, a button margin of 6 and a frame of 2, the button needs 60 + 20 + 6 + 4
            // = 90 pixels; without an icon, 70.
            const int needed = fm.size(Qt::TextShowMnemonic, push->text()).width() +
                               (push->icon().isNull() ? 0 : push->iconSize().width() + 4) +
                               style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push) +
                               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push);
            if (needed > push->width() || fm.height() + 4 > push->height())
                faults << describe(c) + QStringLiteral(" cuts '%1' (needs %2)").arg(push->text()).arg(needed);
        } else if (auto* button = qobject_cast<QAbstractButton*>(c); button && !button->text().isEmpty()) {
            if (button->sizeHint().width() > button->width() ||
                button->sizeHint().height() > button->height())
                faults << describe(c) + QStringLiteral(" cuts '%1'").arg(button->text());
        } else if (auto* date = qobject_cast<QDateTimeEdit*>(c)) {
            // The widest date there is, in the edit's own format, whatever date it shows now.
            const QString widest = date->locale().toString(QDate(2026, 12, 31), date->displayFormat());
            // Day and month of 31 December both have two digits, so a format without leading zeros
            // is measured at full length: "d.M.yyyy" gives "31.12.2026", two characters more than
            // "1.1.2026". The inner line edit is measured because the arrows take part of the
            // control's width. An edit without one is reported as a fault.
            const QLineEdit* field = date->findChild<QLineEdit*>();
            if (!field || fm.horizontalAdvance(widest) + 6 > field->width() ||
                fm.height() + 2 > field->height())
                faults << describe(c) + QStringLiteral(" cuts '%1'").arg(widest);
        } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
            // Six pixels are allowed for the frame and inner margins, so a text 80 wide needs a
            // field of 86. The inner field of a date edit comes through here too, with the text it
            // shows at the moment.
            if (fm.horizontalAdvance(edit->text()) + 6 > edit->width() || fm.height() + 2 > edit->height())
                faults << describe(c) + QStringLiteral(" cuts '%1'").arg(edit->text());
        } else if (auto* calendar = qobject_cast<QCalendarWidget*>(c)) {
            const QSize least = calendar->minimumSizeHint();
            if (least.width() > calendar->width() || least.height() > calendar->height())
                faults << describe(c) + QStringLiteral(" needs %1x%2").arg(least.width()).arg(least.height());
        } else if (auto* list = qobject_cast<QListWidget*>(c)) {
            // sizeHintForColumn() gives the width the items ask for. It is compared with the
            // viewport, not the list, so the room lost to a vertical scroll bar counts.
            if (list->sizeHintForColumn(0) > list->viewport()->width())
                faults << describe(c) + QStringLiteral(" cuts its items");
        } else if (auto* grid = qobject_cast<QTableView*>(c)) {
            const QAbstractItemModel* model = grid->model();
            // Each cell is measured against its own column width and row height, so one narrow
            // column can give several faults. Hidden columns have no width to fit into and are
            // left out. The font is the grid's.
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column)
                    if (const QVariant data = model->index(row, column).data();
                        data.isValid() && !grid->isColumnHidden(column)) {
                        const QString text = data.toString();
                        if (fm.horizontalAdvance(text) + 6 > grid->columnWidth(column) ||
                            fm.height() + 2 > grid->rowHeight(row))
                            faults << describe(c) + QStringLiteral(" cuts '%1'").arg(text);
                    }
        }
        // Plain frames may surround or underlie other controls and would overlap them by design,
        // so they take no part in the comparison below. QLabel and the scroll areas, which include
        // lists, grids and memos, inherit QFrame too and are therefore let back in.
        if (!qobject_cast<QFrame*>(c) || qobject_cast<QLabel*>(c) || qobject_cast<QAbstractScrollArea*>(c))
            controls << c;
    }
    // Starting j after i compares each pair once, so an overlap is reported once and no control is
    // compared with itself.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            // A child lies within its parent, as the line edit does in a date edit, so such a pair
            // is no overlap.
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect ra(a->mapTo(window, QPoint(0, 0)), a->size());
            const QRect rb(b->mapTo(window, QPoint(0, 0)), b->size());
            // Rectangles that only touch do not intersect: a control 10 wide at x = 0 covers
            // pixels 0 to 9, so a neighbour at x = 10 is fine and one at x = 9 is a fault.
            if (ra.intersects(rb))
                faults << describe(a) + QStringLiteral(" overlaps ") + describe(b);
        }
    return faults;
}

} // namespace

// Most tests here run once per data row. Such a row names a window, which the test builds from a
// fresh ProgramFixture with makeProgramWindow(), shows where needed, examines and closes. Qt Test
// calls init() and cleanup() around every row, so message boxes are answered by a hook and a
// window left open is blamed on the row that left it. The application set up in initTestCase() is
// shared, so a test that changes a global setting has to put it back.
class TestPresentation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        setUpGermanTestEnvironment();
        // As the program starts: names, icon and the manners of every window.
        SetUpApplication();
    }

    void init()
    {
        // Each message is answered with Ok at once, so no box waits for a user in the middle of a
        // test. messageBoxesOpenCentred() takes the hook off again because it needs the real
        // boxes.
        SetMessageHook([](MessageKind, const QString&) { return MessageAnswer::Ok; });
    }

    void cleanup()
    {
        SetMessageHook({});
        // Objects given to deleteLater() wait for the event loop, which a test function need not
        // reach again. Sending their deletion here keeps finished windows from turning up in the
        // list below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + QStringLiteral(" left open")));
    }

    void titlesAreTheirCaptions_data()
    {
        // These rows are written out by hand and not taken from windowNames(), so a new program
        // window needs a row of its own here. The first column has to be a name that
        // makeProgramWindow() knows.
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
        QTest::newRow("Mitgliedskonto") << "Mitgliedskonto"
                                        << "Mitgliedskonto – Meier";
        QTest::newRow("data folder") << "data folder"
                                     << "Datenordner";
        QTest::newRow("Kasse") << "Kasse"
                               << "Kasse – Spieltag vom 7. Januar 2004";
        QTest::newRow("Kasse without a game day") << "Kasse without a game day"
                                                  << "Kasse";
        QTest::newRow("Kassenbuch") << "Kassenbuch"
                                    << "Kassenbuch 2004";
    }

    // X11 appends the application's display name to every title unless none is set.
    void titlesAreTheirCaptions()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        // applicationDisplayName() falls back to the application name as long as no display name
        // is set, so the two have to be equal.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        ProgramFixture fixture;
        std::unique_ptr<QWidget> w = makeProgramWindow(fixture, window);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->windowTitle(), caption);
        // The title of the native window is checked besides the widget's. windowHandle() is null
        // until the native window has been created, so this has to come after show().
        QCOMPARE(w->windowHandle()->title(), caption);
        w->close();
    }

    void windowsOpenCentred_data()
    {
        QTest::addColumn<QString>("window");
        // One row per program window. Other data functions call this one, so a window added to
        // programWindows() is taken up by those tests without further change.
        for (const QString& name : windowNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    void windowsOpenCentred()
    {
        QFETCH(QString, window);
        ProgramFixture fixture;
        // A dialog is centred on the screen, not over its parent, wherever that was moved.
        QWidget parent;
        // The parent's middle is about (109, 84), far from that of the screen, so a dialog centred
        // over its parent would fail the check.
        parent.setGeometry(10, 10, 200, 150);
        parent.show();
        // The window is declared after its parent and so is destroyed first, even when a failed
        // check returns early. In the other order the parent would delete its child and the
        // unique_ptr would delete it a second time.
        std::unique_ptr<QWidget> w = makeProgramWindow(fixture, window);
        // The window flags are handed over again because setParent() without them would turn the
        // dialog into a control embedded in the parent. It also hides the widget, so it has to
        // come before show().
        if (window != QStringLiteral("main window"))
            w->setParent(&parent, w->windowFlags());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The platform keeps a window's left edge on the screen: one wider than the screen is
        // never centred.
        const QSize free = w->screen()->availableGeometry().size();
        QVERIFY2(w->frameGeometry().width() <= free.width() && w->frameGeometry().height() <= free.height(),
                 qPrintable(QStringLiteral("%1x%2 on a screen of %3x%4")
                                .arg(w->frameGeometry().width())
                                .arg(w->frameGeometry().height())
                                .arg(free.width())
                                .arg(free.height())));
        const QPoint off = offCentre(w.get());
        // One pixel is allowed because QRect::center() rounds to whole pixels. On a screen 1920
        // wide the middle is 959; a window 401 wide has its middle at 959 when placed at x = 759
        // and at 960 when placed at 760.
        QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
                 qPrintable(QStringLiteral("%1, %2 off the middle").arg(off.x()).arg(off.y())));
        w->close();
        w.reset();
    }

    void messageBoxesOpenCentred()
    {
        SetMessageHook({});
        for (MessageKind kind : {MessageKind::Information, MessageKind::Confirmation, MessageKind::Warning,
                                 MessageKind::Error, MessageKind::Plain}) {
            // The starting value is far outside the tolerance, so a kind whose box never appears
            // fails instead of passing unmeasured.
            QPoint off(999, 999);
            // The callback has to be in place before the message is shown, since the offset is
            // read as soon as ShowMessageWithBeep() returns. It measures the box while that is
            // still open.
            onNextDialog([&off](QWidget* box) { off = offCentre(box); });
            ShowMessageWithBeep(kind, QStringLiteral("Eine längere Meldung,\rdie zwei Zeilen hat."));
            QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
                     qPrintable(QStringLiteral("kind %1: %2, %3").arg(int(kind)).arg(off.x()).arg(off.y())));
        }
    }

    void hintsComeUpAfter100Milliseconds_data() { windowsOpenCentred_data(); }

    void hintsComeUpAfter100Milliseconds()
    {
        QFETCH(QString, window);
        ProgramFixture fixture;
        std::unique_ptr<QWidget> w = makeProgramWindow(fixture, window);
        // findChildren() does not return the window itself, so it is added by hand. Each widget's
        // own style is asked, because a widget can have a style other than the application's.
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
        std::unique_ptr<QWidget> w = makeProgramWindow(fixture, window);
        w->show();
        // A widget only gets the keyboard focus in the active window, so being exposed is not
        // enough here.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QStringList unmarked;
        for (QAbstractButton* button : w->findChildren<QAbstractButton*>()) {
            // Buttons that are hidden, disabled or out of the Tab order are passed over.
            if (!button->isVisible() || !button->isEnabled() || !(button->focusPolicy() & Qt::TabFocus))
                continue;
            // The mouse is the harder case: many styles draw the focus frame only once the
            // keyboard has been used. Focus may change with a delay, hence the QTRY_VERIFY before
            // each picture.
            button->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(button->hasFocus());
            const QImage focused = button->grab().toImage();
            button->clearFocus();
            QTRY_VERIFY(!button->hasFocus());
            // Two equal pictures mean that nothing on the button shows the focus. The names are
            // gathered so that one run reports every such button of the window.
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
        // Swiss German shares its language with the first row but uses the point, so a separator
        // chosen by language alone would fail here.
        QTest::newRow("Swiss German") << QLocale(QLocale::German, QLocale::Switzerland) << ".";
    }

    void numbersFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, separator);
        // Widgets and QLocale objects take up the default locale when they are created, so it has
        // to be set before the fixture and the windows are made.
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
        // Put back before the first check, because a failing check leaves the function at once and
        // the tests after it would run with the wrong locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

        // The set has to hold exactly the expected separator. A single number in the other style
        // adds a second entry, and finding no numbers leaves the set empty; both fail.
        QCOMPARE(decimalSeparators(texts), QSet<QString>{separator});
        // contains() on a string list compares whole entries, so the three leading spaces are part
        // of what is expected: "   5,92 EUR" in German, "   5.92 EUR" in English.
        QVERIFY2(texts.contains(QStringLiteral("   5") + separator + QStringLiteral("92 EUR")),
                 "player 2's pins money");
        const QStringList csv = SeasonCsv(season).split(QLatin1Char('\n'));
        // More than two lines are asked for before the second one is read. That line must hold a
        // field such as ";12,50;" and no point anywhere.
        QVERIFY(csv.size() > 2);
        QVERIFY2(csv.at(1).contains(QRegularExpression(QStringLiteral(";\\d+,\\d\\d;"))),
                 qPrintable(csv.at(1)));
        QVERIFY2(!csv.at(1).contains(QLatin1Char('.')), qPrintable(csv.at(1)));
    }

    // Checked at the desktop's usual scale and, by a second run, at QT_SCALE_FACTOR=1.5.
    void nothingIsCutOrTouchesAnEdge_data() { windowsOpenCentred_data(); }

    void nothingIsCutOrTouchesAnEdge()
    {
        QFETCH(QString, window);
        ProgramFixture fixture;
        // The long name and the extra files have to be there before the window is made. Day 1 is
        // padded to two digits and gives BOWLING_20050101.BWL, day 12 gives BOWLING_20050112.BWL.
        fixture.day.player(3).Name = QStringLiteral("Wolfgang Müller");
        // More files than the list has rows, in capitals as other systems may write them.
        for (int day = 1; day <= 12; ++day)
            QFile::copy(QStringLiteral(KEGLORIA_TEST_DATA "/Bowling_20030305.BWL"),
                        fixture.dataDirectory() +
                            QStringLiteral("BOWLING_200501%1.BWL").arg(day, 2, 10, QLatin1Char('0')));
        std::unique_ptr<QWidget> w = makeProgramWindow(fixture, window);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // With this variable set to an existing folder, each window is saved there as a PNG named
        // after it. The picture is taken before the check, so there is one for a failing window
        // too.
        const QString shots = qEnvironmentVariable("KEGLORIA_TEST_SHOTS");
        if (!shots.isEmpty())
            w->grab().save(QDir(shots).filePath(window + QStringLiteral(".png")));
        const QStringList faults = layoutFaults(w.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        w->close();
    }

    void namesDialogHeadingIsCentred()
    {
        GameDay day;
        TFormSpielerDialog dialog(day);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* heading = dialog.findChild<QLabel*>(QStringLiteral("LabelWert"));
        QCOMPARE(heading->text(), QStringLiteral("Geben Sie die Spielernamen ein:"));
        // The text has to be centred in the label and the label in the dialog; either alone could
        // leave the heading off the middle. geometry() counts from the label's parent, so the
        // comparison below needs the label to be a direct child of the dialog.
        QVERIFY(heading->alignment() & Qt::AlignHCenter);
        QVERIFY(qAbs(heading->geometry().center().x() - dialog.rect().center().x()) <= 1);
        dialog.close();
    }

    void qtDialogsAndMenusSpeakGerman()
    {
        QFileDialog files(nullptr, QStringLiteral("Als PDF-Datei speichern"));
        // A native dialog belongs to the platform and would not show Qt's own texts. Qt's dialog
        // is made of ordinary child widgets, which can be searched for the label and the buttons.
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
        // createStandardContextMenu() hands the menu over to the caller, so the unique_ptr has to
        // delete it.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList entries;
        // An entry's text may carry an & for the shortcut letter and, after a tab, the key
        // combination: "&Rückgängig\tStrg+Z" is reduced to "Rückgängig".
        for (QAction* action : menu->actions())
            entries << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(entries.contains(QStringLiteral("Rückgängig")), qPrintable(entries.join(QLatin1Char(' '))));
        QVERIFY2(entries.contains(QStringLiteral("Einfügen")), qPrintable(entries.join(QLatin1Char(' '))));
    }
};

// Supplies main(), which creates the QApplication the widgets need and runs the test slots. The
// moc file is included after it because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestPresentation)
#include "tst_presentation.moc"
