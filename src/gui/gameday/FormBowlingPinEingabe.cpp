/*
 * Runs a modal dialog in which a player's game is typed throw by throw, one mark to a field, and
 * scored whenever a field is left. Typing goes through PinwertChange, which replaces a sign the
 * rules do not allow there. Leaving a field leads from eventFilter or clickIntoField to
 * PinwertExit, which stores the throw, opens or closes neighbouring fields, moves the focus to the
 * next field and rescores. The sheet of marks and the pin values share the index from ThrowIndex
 * and must be changed together. ShowPinEntryDialog fills in the total and the sheet only when the
 * dialog was accepted.
 */
#include "gameday/FormBowlingPinEingabe.h"
#include "ui_FormBowlingPinEingabe.h"

#include "GameDay.h"
#include "widgets/MessageBox.h"
#include "TextProcedures.h"
#include "ThrowRules.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace
{

// Field names are this prefix, one digit for the game, two for the frame and one for the throw:
// "EditPinwert1011" is game 1, frame 1, throw 1. throwField builds such names and frameOf and
// throwOf take them apart, so the form's object names must keep to the pattern.
const QString FieldPrefix = QStringLiteral("EditPinwert");
const QChar Blank = BlankMark;
const QString FieldStyle = QStringLiteral("QLineEdit { padding: 0px; margin: 0px; }");
const QString VoidedFieldStyle =
    QStringLiteral("QLineEdit { padding: 0px; margin: 0px; background: #ffc8c8; }");
const QString VoidedFieldHint = QStringLiteral("Durch die Korrektur ungültig: bitte neu eingeben");

// Glyphs are drawn here rather than shipped as pictures; the disabled look comes from QIcon.
QIcon acceptGlyph()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 128, 0), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    return QIcon(pixmap);
}

QIcon clearGlyph()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0, 70, 170);
    p.setPen(QPen(blue, 2.0, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arc starts
    // at 100 degrees and sweeps 290, leaving a gap of 70 at the upper right, and the arrowhead
    // covers its start.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 100 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(5.0, 0.5);
    head.lineTo(9.5, 3.0);
    head.lineTo(5.0, 6.0);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawPath(head);
    return QIcon(pixmap);
}

} // namespace

TFormPinEingabe::TFormPinEingabe(const GameDay& day, int player, QWidget* parent,
                                 const ThrowSheetBytes* stored)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFormPinEingabe>()), m_pinEntryPlayer(player)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // Designer forms cannot hold pixel font sizes.
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPixelSize(12);
    setFont(formFont);
    QFont smallFont = formFont;
    smallFont.setPixelSize(11);
    for (QLabel* label : {m_ui->LabelAnzahlStrikes, m_ui->LabelAnzahlSpares, m_ui->LabelAnzahlFouls})
        label->setFont(smallFont);
    QPalette yellow = m_ui->PanelBeideSpiele->palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    m_ui->PanelBeideSpiele->setPalette(yellow);
    m_ui->PanelBeideSpiele->setAutoFillBackground(true);
    m_ui->ButtonUebernahme->setIcon(acceptGlyph());
    m_ui->ButtonNeueEingabe->setIcon(clearGlyph());
    for (int game = 1; game <= 2; ++game)
        for (int frame = 1; frame <= 10; ++frame)
            for (int t = 1; t <= ThrowsOfFrame(frame); ++t)
                throwField(game, frame, t)->setFont(smallFont);
    // Comes after the fonts are set, because the layout is computed from their metrics.
    arrangeControls();

    // A name is data: "[*]" in it must not act as the title's modified marker.
    QString name = day.player(player).Name;
    // Qt shows a doubled marker as the plain text "[*]".
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(QStringLiteral("Ergebnis-Eingabe für ") + name);

    for (int game = 1; game <= 2; ++game) {
        for (int frame = 1; frame <= 10; ++frame) {
            for (int t = 1; t <= ThrowsOfFrame(frame); ++t) {
                QLineEdit* edit = throwField(game, frame, t);
                // Marks must stay readable in the narrow field, whatever the style's margins.
                edit->setStyleSheet(FieldStyle);
                edit->setTextMargins(0, 0, 0, 0);
                edit->installEventFilter(this);
                // A click is taken by the dialog itself (clickIntoField), never by the focus
                // handling before it: leaving a field by a click must not store a "0".
                edit->setFocusPolicy(Qt::TabFocus);
                // textChanged also fires when the program itself sets a text, so each setText
                // without a signal blocker runs PinwertChange, which can move the focus and enable
                // the field.
                connect(edit, &QLineEdit::textChanged, this, [this, edit] { PinwertChange(edit); });
            }
        }
    }
    connect(m_ui->ButtonUebernahme, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->ButtonNeueEingabe, &QPushButton::clicked, this, [this] { ButtonNeueEingabeClick(); });

    clearWorkingState();
    m_currentGame = 1;
    m_entrySuppressed = false;
    m_normalFieldWidth = m_ui->EditPinwert1011->width();
    m_strikeFieldWidth = 2 * m_normalFieldWidth;
    // Needs the current game and both field widths, which are set just above.
    if (stored)
        showStoredSheet(*stored);
    m_ui->EditPinwert1011->setFocus();
}

// Replaces the cleared state with a saved sheet. The pin values are derived from the marks, and
// only the current game's fields are filled, but both games are scored because pinTotal adds the
// two.
void TFormPinEingabe::showStoredSheet(const ThrowSheetBytes& stored)
{
    m_throwSheet = stored;
    m_pinValues = PinValuesFromSheet(stored);
    for (int frame = 1; frame <= 10; ++frame) {
        for (int t = 1; t <= ThrowsOfFrame(frame); ++t) {
            QLineEdit* edit = throwField(m_currentGame, frame, t);
            const std::uint8_t mark = stored[ThrowIndex(m_currentGame, frame, t)];
            // The marks are shown as stored; the input rules apply to what is typed from now on.
            const QSignalBlocker quiet(edit);
            edit->setText(IsThrowMark(mark) ? QString(QLatin1Char(char(mark))) : QString(Blank));
        }
        // Only frames 1 to 9 merge into one wide field after a strike; in the tenth further throws
        // follow, so its fields keep their width.
        const bool strike = frame < 10 && stored[ThrowIndex(m_currentGame, frame, 1)] == 'X';
        QLineEdit* first = throwField(m_currentGame, frame, 1);
        first->resize(strike ? m_strikeFieldWidth : m_normalFieldWidth, first->height());
        if (strike) {
            first->raise();
            throwField(m_currentGame, frame, 2)->setText(QString(Blank));
            throwField(m_currentGame, frame, 2)->setEnabled(false);
        }
    }
    const char tenth1 = char(stored[ThrowIndex(m_currentGame, 10, 1)]);
    const char tenth2 = char(stored[ThrowIndex(m_currentGame, 10, 2)]);
    // The third throw of the tenth frame is open after a strike or a spare: "X" then "5" or "7"
    // then "/" enables it, "7" then "2" does not.
    throwField(m_currentGame, 10, 3)->setEnabled(tenth1 == 'X' || tenth2 == '/' || tenth2 == 'X');
    for (int game = 1; game <= 2; ++game)
        m_counters[game - 1] = ScoreGame(m_throwSheet, m_pinValues, game);
    showScore();
    // Lets the stored game be accepted or cleared at once, and lets clickIntoField enter any
    // enabled field, since it takes the enabled accept button as the sign of a complete game.
    gameComplete();
}

TFormPinEingabe::~TFormPinEingabe() = default;

// The frames keep their columns; rows and the bottom strip grow with the font's line height
// and text widths, the designed sizes being the least.
void TFormPinEingabe::arrangeControls()
{
    const QFontMetrics headFont(m_ui->LabelFrame1->font());
    const QFontMetrics smallFont(m_ui->LabelAnzahlFouls->font());
    const QFontMetrics totalFont(m_ui->LabelBeideSpiele->font());
    const int labelHeight = std::max(16, headFont.height());
    const int fieldHeight = std::max(22, smallFont.height() + 4);
    // With the least heights, 16 for the heads and 22 for the fields, the rows start at 18 and 44
    // and the bottom strip at 72.
    const int rowTop[] = {2 + labelHeight, 2 + labelHeight + fieldHeight + 4};

    for (int frame = 1; frame <= 10; ++frame) {
        QLabel* head = findChild<QLabel*>(QStringLiteral("LabelFrame%1").arg(frame));
        head->setGeometry(head->x(), 2, head->width(), labelHeight);
        for (int game = 1; game <= 2; ++game)
            for (int t = 1; t <= ThrowsOfFrame(frame); ++t) {
                QLineEdit* edit = throwField(game, frame, t);
                edit->setGeometry(edit->x(), rowTop[game - 1], edit->width(), fieldHeight);
            }
    }
    m_ui->LabelSpielA->setGeometry(2, rowTop[0], m_ui->LabelSpielA->width(), fieldHeight);
    m_ui->LabelSpielB->setGeometry(2, rowTop[1], m_ui->LabelSpielB->width(), fieldHeight);

    const int stripTop = rowTop[1] + fieldHeight + 6;
    int x = m_ui->ButtonNeueEingabe->x();
    for (QPushButton* button : {m_ui->ButtonNeueEingabe, m_ui->ButtonUebernahme}) {
        const QSize hint = button->sizeHint();
        button->setGeometry(x, stripTop, std::max(100, hint.width()), std::max(26, hint.height()));
        // QRect::right() is the last column inside the button, so 1 is added to reach its edge and
        // 6 for the gap.
        x = button->geometry().right() + 1 + 6;
    }
    const int countLeft = std::max(240, x + 8);
    // Measured with a sample text, as the counts change while the game is typed and the layout is
    // not computed again.
    const int countWidth = std::max(100, smallFont.horizontalAdvance(QStringLiteral("99 Strikes")) + 4);
    const int countHeight = std::max(12, smallFont.height());
    int y = stripTop - 4;
    for (QLabel* count : {m_ui->LabelAnzahlStrikes, m_ui->LabelAnzahlSpares, m_ui->LabelAnzahlFouls}) {
        count->setGeometry(countLeft, y, countWidth, countHeight);
        y += countHeight;
    }

    const int totalWidth = std::max(64, totalFont.horizontalAdvance(m_ui->LabelBeideSpiele->text()) + 4);
    // The panels move right when the counts and the caption of the total need more room, so that
    // the caption always fits between them.
    const int panelLeft = std::max(428, countLeft + countWidth + 6 + totalWidth + 4);
    const int panelWidth = m_ui->PanelSpielA->width();
    m_ui->LabelPinsSpiel->setGeometry(panelLeft, 2, panelWidth, labelHeight);
    m_ui->PanelSpielA->setGeometry(panelLeft, rowTop[0], panelWidth, fieldHeight);
    m_ui->PanelSpielB->setGeometry(panelLeft, rowTop[1], panelWidth, fieldHeight);
    m_ui->PanelBeideSpiele->setGeometry(panelLeft, stripTop + 4, panelWidth, fieldHeight);
    m_ui->LabelBeideSpiele->setGeometry(panelLeft - 4 - totalWidth, stripTop + 4, totalWidth, fieldHeight);

    const int bottom = std::max(
        {m_ui->ButtonNeueEingabe->geometry().bottom(), y - 1, m_ui->PanelBeideSpiele->geometry().bottom()});
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(std::max(468, panelLeft + panelWidth + 2), std::max(105, bottom + 1 + 3));
}

int TFormPinEingabe::pinTotal() const
{
    return m_counters[0].GamePins + m_counters[1].GamePins;
}

QString TFormPinEingabe::helpText()
{
    const auto line = [](const char* mark, int blanks, const char* meaning) {
        return QString::fromUtf8(mark) + QString(blanks, Blank) + QString::fromUtf8(meaning);
    };
    return QStringList{QStringLiteral("Folgende Eingaben sind erlaubt:"),
                       QString(),
                       line("-", 14, "für 0 Pins (Kugel bleibt auf der Bahn)"),
                       line("1...9", 8, "für 1 bis 9 Pins"),
                       line("/", 13, "für einen Spare (alle 10 im 2. Set)"),
                       // "*" is no strike here: it turns into a blank like any other sign.
                       line("X", 13, "für einen Strike (alle 10 im 1. Set)"),
                       line("F", 13, "für ein Foul (z.B. übergetreten)")}
        .join(QLatin1Char('\r'));
}

// Showing and activating both run formActivate, so the second game's row is hidden by the time the
// dialog can be used.
void TFormPinEingabe::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    formActivate();
}

void TFormPinEingabe::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange also arrives when the window loses activation; only gaining it counts here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        formActivate();
}

void TFormPinEingabe::keyPressEvent(QKeyEvent* event)
{
    // Only the close box ends the dialog without taking the game over; a stray Escape
    // must not throw away a game typed so far.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormPinEingabe::closeEvent(QCloseEvent* event)
{
    // The question is asked only when there is something to lose, and any answer but Yes keeps the
    // dialog open.
    if (hasTypedThrows() &&
        ShowMessageWithBeep(MessageKind::CautiousConfirmation, QStringLiteral("Eingabe verwerfen?"), this) !=
            MessageAnswer::Yes) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Looks at both the sheet and the fields: a mark in the field being edited reaches the sheet only
// when that field is left, while an emptied field may still have its mark in the sheet. Marks from
// a stored sheet count as well, so closing asks even if nothing was changed.
bool TFormPinEingabe::hasTypedThrows() const
{
    for (int frame = 1; frame <= 10; ++frame)
        for (int t = 1; t <= ThrowsOfFrame(frame); ++t)
            if (IsThrowMark(m_throwSheet[ThrowIndex(m_currentGame, frame, t)]) ||
                !KeepPrintable(throwField(m_currentGame, frame, t)->text()).isEmpty())
                return true;
    return false;
}

// Hides the row of the second game. Its fields still exist, so throwField finds them and
// arrangeControls can place them.
void TFormPinEingabe::formActivate()
{
    m_ui->LabelSpielB->hide();
    for (int frame = 1; frame <= 10; ++frame)
        for (int t = 1; t <= ThrowsOfFrame(frame); ++t)
            throwField(2, frame, t)->hide();
}

// Resets marks, pin values, counts and score texts, but not the fields, which the caller has to
// blank. Disabling the accept button also marks the game as open again for clickIntoField.
void TFormPinEingabe::clearWorkingState()
{
    m_pinValues.fill(0);
    m_throwSheet.fill(ThrowFillByte);
    m_counters = {};
    m_ui->ButtonUebernahme->setEnabled(false);
    m_ui->ButtonNeueEingabe->setEnabled(false);
    showScore();
}

void TFormPinEingabe::ButtonNeueEingabeClick()
{
    // Blanking a field runs PinwertChange, which moves the focus there; the field left by that
    // would go through PinwertExit and store a throw into the sheet just cleared. The flag stops
    // this and is lifted only after the last change of focus below.
    m_entrySuppressed = true;
    clearWorkingState();
    m_currentGame = 1;
    for (int frame = 1; frame <= 10; ++frame) {
        for (int t = 1; t <= ThrowsOfFrame(frame); ++t) {
            QLineEdit* edit = throwField(m_currentGame, frame, t);
            // Takes back the double width that a strike gave the first field of its frame.
            edit->resize(m_normalFieldWidth, edit->height());
            edit->setText(QString(Blank));
            clearVoidedMarking(edit);
        }
    }
    m_currentGame = 1;
    m_ui->EditPinwert1011->setFocus();
    m_entrySuppressed = false;
}

QLineEdit* TFormPinEingabe::throwField(int game, int frame, int throwNo) const
{
    // Adding 1000 supplies the leading zero: frame 1, throw 1 gives 1011 and so "011"; frame 10,
    // throw 3 gives 1103 and so "103", which in game 1 makes "EditPinwert1103".
    const QString name =
        FieldPrefix + QString::number(game) + QString::number(1000 + 10 * frame + throwNo).right(3);
    QLineEdit* edit = findChild<QLineEdit*>(name);
    Q_ASSERT(edit);
    return edit;
}

int TFormPinEingabe::frameOf(const QLineEdit* edit)
{
    // Skips the prefix and the game digit: "EditPinwert1103" yields "10".
    return edit->objectName().mid(FieldPrefix.size() + 1, 2).toInt();
}

int TFormPinEingabe::throwOf(const QLineEdit* edit)
{
    // Skips the prefix, the game digit and the two frame digits: "EditPinwert1103" yields 3.
    return edit->objectName().mid(FieldPrefix.size() + 3, 1).toInt();
}

// Must hold before a widget is cast to a line edit in eventFilter or its name is taken apart by
// frameOf and throwOf.
bool TFormPinEingabe::isThrowField(QObject* object) const
{
    return object->parent() == this && object->objectName().startsWith(FieldPrefix) &&
           qobject_cast<QLineEdit*>(object);
}

QChar TFormPinEingabe::allowedMark(QChar typed, int frame, int throwNo) const
{
    // The rules are given the pins of the frame's first throw, so that throw must be stored before
    // a later field of the frame is judged.
    return AllowedMark(typed, frame, throwNo, m_pinValues[ThrowIndex(m_currentGame, frame, 1)]);
}

void TFormPinEingabe::PinwertChange(QLineEdit* edit)
{
    const QString text = edit->text();
    // A deleted only character leaves the field empty; leaving it counts as "0".
    if (text.isEmpty())
        return;
    const int frame = frameOf(edit);
    // Only the first character counts. As the caret stands in front of an existing mark, typing 7
    // before a 5 gives "75", and the new 7 is the one that is judged and kept.
    const QString mark(allowedMark(text.at(0), frame, throwOf(edit)));
    if (text != mark) {
        // This raises textChanged again; the nested call ends the replacing once the text equals
        // its allowed mark.
        edit->setText(mark);
        // A replaced text puts the caret in front, so the next key replaces the mark.
        edit->setCursorPosition(0);
    }
    if (frame < 10) {
        edit->setFocus();
        edit->setCursorPosition(0);
    } else {
        // Any new text in the tenth frame enables its field, blanks included. Code that blanks the
        // third throw must therefore disable it afterwards, not before.
        edit->setEnabled(true);
        edit->setFocus();
    }
}

void TFormPinEingabe::storeThrow(int frame, int throwNo, char mark)
{
    const int i = ThrowIndex(m_currentGame, frame, throwNo);
    // A mark's value can depend on the throw before it, which lies one index lower and must
    // already hold its pins. A first throw gets 0, as the index below it belongs to another frame.
    const int previous = throwNo > 1 ? m_pinValues[i - 1] : 0;
    m_throwSheet[i] = std::uint8_t(mark);
    m_pinValues[i] = std::uint8_t(PinValueOfMark(mark, throwNo, previous));
}

// A throw that a correction has made impossible must not keep scoring its old pins.
void TFormPinEingabe::voidThrow(int frame, int throwNo)
{
    const int i = ThrowIndex(m_currentGame, frame, throwNo);
    m_throwSheet[i] = ThrowFillByte;
    m_pinValues[i] = 0;
}

// After a first throw is corrected, the throw after it may no longer fit (8 then 5):
// it gets the mark the input rules would give it now, and the sheet follows the field.
void TFormPinEingabe::recheckFollowingThrow(int frame, int throwNo)
{
    QLineEdit* edit = throwField(m_currentGame, frame, throwNo);
    const QString text = edit->text();
    if (KeepPrintable(text).isEmpty())
        return;
    // Judged against the corrected first throw, which PinwertExit has stored before calling this.
    const QChar mark = allowedMark(text.at(0), frame, throwNo);
    if (mark == text.at(0))
        return;
    edit->setText(QString(mark));
    if (mark == Blank) {
        voidThrow(frame, throwNo);
        // Cleared by a change before it: shown, so that it is typed again.
        edit->setStyleSheet(VoidedFieldStyle);
        edit->setToolTip(VoidedFieldHint);
    } else {
        // The rules turned the mark into another valid one, so the sheet and the pins take that
        // over instead of being voided.
        storeThrow(frame, throwNo, char(mark.toLatin1()));
    }
}

void TFormPinEingabe::clearVoidedMarking(QLineEdit* edit)
{
    // The tool tip doubles as the flag for a voided field; any other tool tip put on a throw field
    // would be wiped here.
    if (edit->toolTip().isEmpty())
        return;
    edit->setStyleSheet(FieldStyle);
    edit->setToolTip(QString());
}

// Once enabled, both buttons stay so through later corrections, until clearWorkingState disables
// them.
void TFormPinEingabe::gameComplete()
{
    m_ui->ButtonUebernahme->setEnabled(true);
    m_ui->ButtonNeueEingabe->setEnabled(true);
}

// Takes over the throw in the field being left. The callers hold m_exitRunning set meanwhile,
// because the changes of text and focus made here cause further FocusOut events that must not
// store other fields.
void TFormPinEingabe::PinwertExit(QLineEdit* edit)
{
    if (m_entrySuppressed)
        return;
    const int game = m_currentGame;
    const int frame = frameOf(edit);
    const int throwNo = throwOf(edit);
    const char mark = MarkOfLeftField(edit->text());
    storeThrow(frame, throwNo, mark);
    clearVoidedMarking(edit);

    // The tenth frame's first mark is read after the store above, so it is up to date even if that
    // very field was just left.
    const ThrowStep step = StepAfterThrow(frame, throwNo, mark, char(m_throwSheet[ThrowIndex(game, 10, 1)]));
    edit->resize(step.ClosesFrame ? m_strikeFieldWidth : m_normalFieldWidth, edit->height());
    if (frame < 10 && throwNo == 1) {
        QLineEdit* second = throwField(game, frame, 2);
        // A first throw that ends the frame leaves no second: if "4" and "3" are corrected to "X",
        // the "3" is blanked, its field disabled and its pins removed, so that they no longer
        // score. Any other mark opens the second field again and checks what stands in it.
        if (step.ClosesFrame) {
            edit->raise();
            second->setText(QString(Blank));
            second->setEnabled(false);
            voidThrow(frame, 2);
        } else {
            second->setEnabled(true);
            recheckFollowingThrow(frame, 2);
        }
    } else if (frame == 10 && throwNo == 1) {
        recheckFollowingThrow(10, 2);
    } else if (step.ClosesThirdThrow) {
        QLineEdit* third = throwField(game, 10, 3);
        // Blanked before it is disabled, because PinwertChange enables a tenth-frame field
        // whenever its text changes.
        third->setText(QString(Blank));
        third->setEnabled(false);
        voidThrow(10, 3);
    }

    QWidget* next = nullptr;
    if (step.gameComplete()) {
        gameComplete();
        next = m_ui->ButtonUebernahme;
    } else {
        next = throwField(game, step.Frame, step.Throw);
        // A disabled field would not take the focus, so it is enabled first.
        next->setEnabled(true);
    }
    // Comes after all changes of text, since PinwertChange may have drawn the focus to a field
    // that was blanked or rechecked. This also overrides the field that Tab or Return moved to.
    next->setFocus();

    // Scored last, when the throws voided or changed above are already in the sheet.
    scoreGame();
}

// A click selects the mark of the field it lands in, so the next key replaces it wherever the
// caret would have been. While the game is open only a field already entered may be clicked
// into; any other click leaves the focus where the next throw is due. A field left by the
// click is stored as by Tab, unless nothing was typed into it: a click is no "0".
void TFormPinEingabe::clickIntoField(QLineEdit* clicked)
{
    auto* current = qobject_cast<QLineEdit*>(focusWidget());
    if (current && !isThrowField(current))
        current = nullptr;
    if (clicked != current) {
        // PinwertExit is called directly here, so the FocusOut events caused by the moves of focus
        // must not run it a second time.
        const QScopedValueRollback<bool> running(m_exitRunning, true);
        if (current &&
            (!KeepPrintable(current->text()).isEmpty() ||
             IsThrowMark(m_throwSheet[ThrowIndex(m_currentGame, frameOf(current), throwOf(current))])))
            PinwertExit(current);
        // Read after the exit above, which may have completed the game, or disabled or emptied the
        // clicked field: leaving a first throw as a strike closes the second field even if the
        // click was meant for it.
        const bool complete = m_ui->ButtonUebernahme->isEnabled();
        const bool entered =
            IsThrowMark(m_throwSheet[ThrowIndex(m_currentGame, frameOf(clicked), throwOf(clicked))]);
        if (clicked->isEnabled() && (complete || entered))
            clicked->setFocus(Qt::MouseFocusReason);
    }
    // Asks for the focus anew, because it may have stayed, gone to the clicked field or gone to
    // the field PinwertExit chose; on a button there is nothing to select.
    if (auto* now = qobject_cast<QLineEdit*>(focusWidget()); now && isThrowField(now))
        now->selectAll();
}

void TFormPinEingabe::showScore()
{
    const ScoreTexts texts = ResultTexts(m_counters[0], m_counters[1]);
    m_ui->PanelSpielA->setText(texts.PinsA);
    m_ui->PanelSpielB->setText(texts.PinsB);
    m_ui->PanelBeideSpiele->setText(texts.PinsBoth);
    m_ui->LabelAnzahlStrikes->setText(texts.Strikes);
    m_ui->LabelAnzahlSpares->setText(texts.Spares);
    m_ui->LabelAnzahlFouls->setText(texts.Fouls);
}

void TFormPinEingabe::scoreGame()
{
    // Only the current game is counted anew; the other game's counts stay as they are and still
    // enter the total.
    m_counters[m_currentGame - 1] = ScoreGame(m_throwSheet, m_pinValues, m_currentGame);
    showScore();
}

bool TFormPinEingabe::eventFilter(QObject* watched, QEvent* event)
{
    if (!isThrowField(watched))
        return QDialog::eventFilter(watched, event);
    auto* edit = static_cast<QLineEdit*>(watched);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The field's own keys win over any application shortcut.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which is
        // handled below.
        if (key == Qt::Key_F1 || key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Works like Tab: the resulting FocusOut runs PinwertExit, which then picks the field
            // that is really due. Returning true keeps the key from the dialog, where Return could
            // press a default button.
            focusNextChild();
            return true;
        }
        if (key == Qt::Key_F1) {
            ShowMessageWithBeep(MessageKind::Information, helpText(), this);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The event ends here, so the line edit neither places its caret nor starts a
            // selection of its own.
            clickIntoField(edit);
            return true;
        }
        break;
    case QEvent::FocusIn: {
        // Entering a field by key or by the dialog selects its mark, so the next key replaces it;
        // a click selects it itself.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason)
            edit->selectAll();
        break;
    }
    case QEvent::FocusOut: {
        // Another window or a popup taking the focus is no exit from the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // While an exit is running, the focus moves it causes are its own doing and store nothing.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_exitRunning)
            break;
        const QScopedValueRollback<bool> running(m_exitRunning, true);
        PinwertExit(edit);
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

PinEntryOutcome ShowPinEntryDialog(const GameDay& day, int player, QWidget* parent,
                                   const ThrowSheetBytes* stored)
{
    PinEntryOutcome outcome;
    // Players are numbered from 1 to PlayerCount. For any other number no dialog appears and the
    // caller gets the untouched default outcome, the same as when the dialog is closed without
    // being accepted.
    if (player < 1 || player > PlayerCount)
        return outcome;
    auto dialog = std::make_unique<TFormPinEingabe>(day, player, parent, stored);
    if (dialog->exec() == QDialog::Accepted) {
        outcome.ResultCode = PinEntryResult::Accepted;
        outcome.Pins = dialog->pinTotal();
        outcome.Sheet = dialog->throwSheet();
    }
    return outcome;
}
