#pragma once

#include <QDate>
#include <QDialog>
#include <memory>

namespace Ui
{
class TFormSaveFile;
}

// Asks for the date under which the game day is saved.
class TFormSaveFile : public QDialog
{
    Q_OBJECT
public:
    // initialDateText: the game day's date ("dd.MM.yyyy") or empty for today.
    explicit TFormSaveFile(const QString& initialDateText, QWidget* parent = nullptr);
    ~TFormSaveFile() override;

    // Always the date the calendar shows.
    QDate chosenDate() const { return m_chosenDate; }

public Q_SLOTS:
    void SpinButtonMonateUpClick();
    void SpinButtonMonateDownClick();
    void SpinButtonJahreUpClick();
    void SpinButtonJahreDownClick();
    void KalenderSpieltagChange();

private:
    void arrangeControls();
    void FormCreate(const QString& initialDateText);
    // Moves the calendar to the same day in another month or year; a day the month
    // does not have is refused and nothing changes.
    void stepTo(int year, int month);
    void showMonthAndYear();

    std::unique_ptr<Ui::TFormSaveFile> m_ui;
    QDate m_chosenDate;
};

// Shows the dialog modally; the chosen date when confirmed with "Speichern", else an
// invalid date.
QDate ChooseSaveDate(const QString& initialDateText, QWidget* parent = nullptr);
