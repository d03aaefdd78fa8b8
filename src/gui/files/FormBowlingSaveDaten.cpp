/*
 * Lets the user pick the day a game day is saved under, using a calendar with separate arrows for
 * month and year. The calendar's selected date is the one source: the arrows compute a new date
 * from it, and the month and year fields only display it. m_chosenDate follows each change and is
 * what ChooseSaveDate() hands back after confirmation. The initial date is set before the
 * calendar's change signal is connected, so the start-up code fills m_chosenDate and the two
 * fields itself.
 */
#include "files/FormBowlingSaveDaten.h"
#include "ui_FormBowlingSaveDaten.h"

#include "files/FormGeometry.h"
#include "GameDayFile.h"
#include "widgets/MessageBox.h"
#include "TextProcedures.h"

#include <QCalendarWidget>
#include <QFont>
#include <QStyle>
#include <algorithm>

namespace
{

// Only the year arrows are held to this span. The calendar itself and the month arrows also work
// in years outside it.
constexpr int FirstStepYear = 2000;
constexpr int LastStepYear = 2100;
// The calendar takes any date whose file name has eight digits.
const QDate FirstDate(1, 1, 1);
const QDate LastDate(9999, 12, 31);

// setSelectedDate leaves the date that digits typed into the calendar start from on today, so a
// typed day fell into today's month and year; a range of that one day moves both.
void selectDate(QCalendarWidget* calendar, const QDate& date)
{
    // A range of one day leaves the calendar no other day to select, so the selection and the
    // shown page both move there.
    calendar->setDateRange(date, date);
    // Opens the range again; without this the user could pick no day but this one.
    calendar->setDateRange(FirstDate, LastDate);
}

} // namespace

TFormSaveFile::TFormSaveFile(const QString& initialDateText, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFormSaveFile>())
{
    m_ui->setupUi(this);
    // Fixed dialog frame with a title but no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_ui->ButtonOKDatei->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_ui->ButtonAbbruchDatei->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_ui->KalenderSpieltag->setDateRange(FirstDate, LastDate);
    // Six weeks and the weekday row must fit the calendar's small fixed area.
    QFont calendarFont = m_ui->KalenderSpieltag->font();
    calendarFont.setPointSizeF(calendarFont.pointSizeF() * 0.75);
    m_ui->KalenderSpieltag->setFont(calendarFont);
    // Comes after the font change, because the layout asks the calendar for its minimum size,
    // which depends on the font.
    arrangeControls();

    connect(m_ui->SpinButtonMonateUp, &QToolButton::clicked, this, &TFormSaveFile::SpinButtonMonateUpClick);
    connect(m_ui->SpinButtonMonateDown, &QToolButton::clicked, this,
            &TFormSaveFile::SpinButtonMonateDownClick);
    connect(m_ui->SpinButtonJahreUp, &QToolButton::clicked, this, &TFormSaveFile::SpinButtonJahreUpClick);
    connect(m_ui->SpinButtonJahreDown, &QToolButton::clicked, this, &TFormSaveFile::SpinButtonJahreDownClick);
    connect(m_ui->ButtonOKDatei, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->ButtonAbbruchDatei, &QPushButton::clicked, this, &QDialog::reject);

    // Runs before selectionChanged is connected below, so setting the first date does not call
    // KalenderSpieltagChange().
    FormCreate(initialDateText);

    m_ui->KalenderSpieltag->setLocale(QLocale(QLocale::German, QLocale::Germany));
    connect(m_ui->KalenderSpieltag, &QCalendarWidget::selectionChanged, this,
            &TFormSaveFile::KalenderSpieltagChange);
    // Enter or a double click on a day confirms, as the default button would.
    connect(m_ui->KalenderSpieltag, &QCalendarWidget::activated, this, &QDialog::accept);
}

TFormSaveFile::~TFormSaveFile() = default;

// The designed places and sizes, grown where the font needs more room.
void TFormSaveFile::arrangeControls()
{
    const QFontMetrics fm(font());
    // Measured over all twelve names, so the field fits whichever month is stepped to; the
    // dialog's size is fixed afterwards.
    int monthWidth = 0;
    for (int month = 1; month <= 12; ++month)
        monthWidth = std::max(monthWidth, fm.horizontalAdvance(MonthName(month)) + 10);
    const int yearWidth = std::max(36, fm.horizontalAdvance(QStringLiteral("2026")) + 10);
    const int spinWidth = 15;
    // Month field, its arrows, a gap of 9, year field, its arrows. With a year width of 36
    // everything but the month takes 15 + 9 + 36 + 15 = 75.
    const int rowWidth = monthWidth + spinWidth + 9 + yearWidth + spinWidth;
    const QList<QPushButton*> buttons{m_ui->ButtonOKDatei, m_ui->ButtonAbbruchDatei};
    const QSize calendar = m_ui->KalenderSpieltag->minimumSizeHint().expandedTo(QSize(172, 124));
    // The widest part decides, each with a margin of 4 on both sides. In a dialog 180 wide the
    // month field gets 180 - 8 - 75 = 97, its arrows end at 4 + 97 + 15 = 116, and the year starts
    // at 125, after the gap of 9.
    const int width = std::max({180, rowWidth + 8, ButtonRowWidth(buttons, 4) + 8, calendar.width() + 8});

    QLabel* heading = m_ui->LabelDatei;
    heading->setGeometry(4, 4, width - 8, std::max(29, heading->heightForWidth(width - 8)));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A heading at 4 with
    // height 29 has its bottom at 32, so this row starts at 36.
    const int rowTop = heading->geometry().bottom() + 1 + 3;
    const int rowHeight = std::max(21, fm.height() + 6);
    // The month takes what the year and the arrows leave of the row.
    const int monthEdit = width - 8 - (spinWidth + 9 + yearWidth + spinWidth);
    m_ui->EditMonatsname->setGeometry(4, rowTop, monthEdit, rowHeight);
    m_ui->SpinButtonMonate->setGeometry(4 + monthEdit, rowTop, spinWidth, rowHeight);
    m_ui->EditJahr->setGeometry(width - 4 - spinWidth - yearWidth, rowTop, yearWidth, rowHeight);
    m_ui->SpinButtonJahre->setGeometry(width - 4 - spinWidth, rowTop, spinWidth, rowHeight);
    m_ui->KalenderSpieltag->setGeometry(4, rowTop + rowHeight + 5, width - 8, calendar.height());
    const int captionTop = m_ui->KalenderSpieltag->geometry().bottom() + 1 + 6;
    const int captionHeight = std::max(15, fm.height());
    m_ui->LabelKalender->setGeometry(4, captionTop, width - 8, captionHeight);
    const int buttonTop = captionTop + captionHeight + 2;
    const int buttonHeight = std::max(24, fm.height() + 8);
    PlaceButtonRow(buttons, 4, width - 4, buttonTop, buttonHeight, 4);
    setFixedSize(width, buttonTop + buttonHeight + 4);
}

void TFormSaveFile::FormCreate(const QString& initialDateText)
{
    // Empty or unreadable text gives an invalid date, which today's date replaces.
    QDate date = GameDayDateFromText(initialDateText);
    if (!date.isValid())
        date = QDate::currentDate();
    m_chosenDate = date;
    selectDate(m_ui->KalenderSpieltag, date);
    m_ui->KalenderSpieltag->setVisible(true);
    showMonthAndYear();
    m_ui->EditMonatsname->setVisible(true);
    m_ui->EditJahr->setVisible(true);
    m_ui->SpinButtonMonate->setVisible(true);
    m_ui->SpinButtonJahre->setVisible(true);
    m_ui->LabelKalender->setText(QStringLiteral("Bowling-Spieltag speichern"));
    m_ui->KalenderSpieltag->setFocus();
}

void TFormSaveFile::showMonthAndYear()
{
    const QDate shown = m_ui->KalenderSpieltag->selectedDate();
    m_ui->EditMonatsname->setText(MonthName(shown.month()));
    m_ui->EditJahr->setText(QString::number(shown.year()));
}

void TFormSaveFile::stepTo(int year, int month)
{
    const QDate current = m_ui->KalenderSpieltag->selectedDate();
    const QDate target(year, month, current.day());
    // QDate does not adjust a day that the month lacks: from 31 January one month up is 31
    // February, which is invalid. The return leaves calendar, fields and m_chosenDate as they
    // were.
    if (!target.isValid()) {
        ShowMessageWithBeep(MessageKind::Error, QStringLiteral("Ungültiges Argument für Datumskodierung"),
                            this);
        return;
    }
    selectDate(m_ui->KalenderSpieltag, target);
    m_chosenDate = m_ui->KalenderSpieltag->selectedDate();
    showMonthAndYear();
}

void TFormSaveFile::SpinButtonMonateUpClick()
{
    const QDate current = m_ui->KalenderSpieltag->selectedDate();
    // The month wraps within the same year: from 15.12.2025 this goes to 15.01.2025. Only the year
    // arrows change the year.
    stepTo(current.year(), current.month() == 12 ? 1 : current.month() + 1);
}

void TFormSaveFile::SpinButtonMonateDownClick()
{
    const QDate current = m_ui->KalenderSpieltag->selectedDate();
    stepTo(current.year(), current.month() == 1 ? 12 : current.month() - 1);
}

void TFormSaveFile::SpinButtonJahreUpClick()
{
    const QDate current = m_ui->KalenderSpieltag->selectedDate();
    // At 2100 the year stays, so stepTo() gets the date already selected and nothing moves.
    stepTo(std::min(current.year() + 1, LastStepYear), current.month());
}

void TFormSaveFile::SpinButtonJahreDownClick()
{
    const QDate current = m_ui->KalenderSpieltag->selectedDate();
    stepTo(std::max(current.year() - 1, FirstStepYear), current.month());
}

void TFormSaveFile::KalenderSpieltagChange()
{
    // Runs for clicks and keys in the calendar, and also when selectDate() changes the date after
    // construction.
    m_chosenDate = m_ui->KalenderSpieltag->selectedDate();
    // The keyboard can move the calendar into another month.
    showMonthAndYear();
}

QDate ChooseSaveDate(const QString& initialDateText, QWidget* parent)
{
    TFormSaveFile dialog(initialDateText, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.chosenDate() : QDate();
}
