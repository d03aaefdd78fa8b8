#pragma once

#include "CashBook.h"
#include "LedgerDatabase.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui
{
class TFormKassenbuch;
}

// The cash book of a year: the opening balance (typed in the book's first year, the closing
// balance of the year before otherwise), the income of every game day, the entries the cashier
// types, the running and the closing balance; the year closing, printout and CSV.
class TFormKassenbuch : public QDialog
{
    Q_OBJECT
public:
    TFormKassenbuch(const QString& folder, int year, QWidget* parent = nullptr);
    ~TFormKassenbuch() override;

    // The year shown; nothing when it could not be read.
    const std::optional<CashBookYear>& Book() const { return m_book; }

private Q_SLOTS:
    void YearChanged(int index);
    void ButtonKassenbuchAnfangClick();
    void ButtonKassenbuchEintragenClick();
    void ButtonKassenbuchLoeschenClick();
    void ButtonKassenbuchAbschlussClick();
    void ButtonKassenbuchOeffnenClick();
    void ButtonKassenbuchDruckClick();
    void ButtonKassenbuchCsvClick();

private:
    void ShowBook();
    // "Eintrag löschen" for the row that is current, as it looks.
    void UpdateDeleteButton();
    // Adds the year to the choice, in order, keeping the one chosen.
    void addYear(int y);
    int year() const;
    // Shows a failed change; true when it succeeded.
    bool done(bool succeeded, const QString& error);

    std::unique_ptr<Ui::TFormKassenbuch> m_ui;
    QString m_folder;
    QString m_writeRefusal;
    LedgerDatabase m_db;
    std::optional<CashBookYear> m_book;
};

// Opens the cash book of the folder on the given year.
void ShowCashBook(const QString& folder, int year, QWidget* parent = nullptr);

// The year's book as a printable HTML table (texts escaped).
QString CashBookHtml(const CashBookYear& book);
