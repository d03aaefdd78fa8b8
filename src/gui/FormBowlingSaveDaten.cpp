/*
 * Lets the user pick the date under which a game day is saved and hands that date back; no file is
 * written here. The calendar's selected date is the leading state: the month and year buttons work
 * out a new year or month from it and go through stepTo, while clicks and keys in the calendar
 * arrive through its selection signal. Both ways copy the selection to m_chosenDate and refresh
 * the month and year fields, so the three agree when the dialog is accepted.
 */
#include "FormBowlingSaveDaten.h"
#include "ui_FormBowlingSaveDaten.h"

#include "GameDayFile.h"
#include "MessageBox.h"
#include "TextProcedures.h"

#include <QFont>
#include <QStyle>
#include <algorithm>

namespace
{

// These limits hold only for the year buttons; the calendar itself accepts years 1 to 9999.
constexpr int FirstStepYear = 2000;
constexpr int LastStepYear = 2100;

} // namespace

TFormSaveFile::TFormSaveFile(const QString& initialDateText, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFormSaveFile>())
{
    m_ui->setupUi(this);
    // Fixed dialog frame with a title but no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    m_ui->ButtonOKDatei->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_ui->ButtonAbbruchDatei->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // The calendar takes any date whose file name has eight digits.
    m_ui->KalenderSpieltag->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    // Six weeks and the weekday row must fit the calendar's small fixed area.
    QFont calendarFont = m_ui->KalenderSpieltag->font();
    calendarFont.setPointSizeF(calendarFont.pointSizeF() * 0.75);
    m_ui->KalenderSpieltag->setFont(calendarFont);

    connect(m_ui->SpinButtonMonateUp, &QToolButton::clicked, this, &TFormSaveFile::SpinButtonMonateUpClick);
    connect(m_ui->SpinButtonMonateDown, &QToolButton::clicked, this,
            &TFormSaveFile::SpinButtonMonateDownClick);
    connect(m_ui->SpinButtonJahreUp, &QToolButton::clicked, this, &TFormSaveFile::SpinButtonJahreUpClick);
    connect(m_ui->SpinButtonJahreDown, &QToolButton::clicked, this, &TFormSaveFile::SpinButtonJahreDownClick);
    connect(m_ui->ButtonOKDatei, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->ButtonAbbruchDatei, &QPushButton::clicked, this, &QDialog::reject);

    // Runs before the selection signal is connected, so the first date does not pass through
    // KalenderSpieltagChange; FormCreate therefore sets m_chosenDate and the fields itself.
    FormCreate(initialDateText);

    connect(m_ui->KalenderSpieltag, &QCalendarWidget::selectionChanged, this,
            &TFormSaveFile::KalenderSpieltagChange);
    // Enter or a double click on a day confirms, as the default button would.
    connect(m_ui->KalenderSpieltag, &QCalendarWidget::activated, this, &QDialog::accept);
}

TFormSaveFile::~TFormSaveFile() = default;

void TFormSaveFile::FormCreate(const QString& initialDateText)
{
    // A text that gives no valid date falls back to today, so the dialog never starts without a
    // date.
    QDate date = GameDayDateFromText(initialDateText);
    if (!date.isValid())
        date = QDate::currentDate();
    m_chosenDate = date;
    m_ui->KalenderSpieltag->setSelectedDate(date);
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

// Keeps the day of the month and changes only year and month. A day the target month lacks is
// refused with a message and the selection stays: from 31 January, month up asks for 31 February
// and changes nothing.
void TFormSaveFile::stepTo(int year, int month)
{
    const QDate current = m_ui->KalenderSpieltag->selectedDate();
    const QDate target(year, month, current.day());
    if (!target.isValid()) {
        ShowMessageWithBeep(3, QStringLiteral("Ungültiges Argument für Datumskodierung"), this);
        return;
    }
    m_ui->KalenderSpieltag->setSelectedDate(target);
    m_chosenDate = m_ui->KalenderSpieltag->selectedDate();
    showMonthAndYear();
}

void TFormSaveFile::SpinButtonMonateUpClick()
{
    const QDate current = m_ui->KalenderSpieltag->selectedDate();
    // The month wraps within the same year: up from 15 December 2024 gives 15 January 2024.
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
    // At the limit the button leaves the date as it is: 2100 + 1 is cut back to 2100.
    stepTo(std::min(current.year() + 1, LastStepYear), current.month());
}

void TFormSaveFile::SpinButtonJahreDownClick()
{
    const QDate current = m_ui->KalenderSpieltag->selectedDate();
    stepTo(std::max(current.year() - 1, FirstStepYear), current.month());
}

void TFormSaveFile::KalenderSpieltagChange()
{
    m_chosenDate = m_ui->KalenderSpieltag->selectedDate();
    // The keyboard can move the calendar into another month.
    showMonthAndYear();
}

// A cancelled dialog returns a null QDate, which callers can tell from a choice with isValid().
QDate ChooseSaveDate(const QString& initialDateText, QWidget* parent)
{
    TFormSaveFile dialog(initialDateText, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.chosenDate() : QDate();
}
