#pragma once

#include "Accounts.h"

#include <QDialog>

class QTableWidget;
class QLabel;

// "Mitgliedskonto": every due and payment of one member with the running balance, the
// statement a treasurer hands to a member; printable and as CSV.
class TFormMitgliedskonto : public QDialog
{
    Q_OBJECT
public:
    TFormMitgliedskonto(const QString& folder, const MemberAccount& account, const std::vector<BookDay>& days,
                        QWidget* parent = nullptr);

private:
    void ButtonMitgliedskontoCsvClick();
    void ButtonMitgliedskontoDruckClick();

    QString m_folder;
    MemberAccount m_account;
    std::vector<BookDay> m_days;
    QTableWidget* m_table = nullptr;
};

// The statement as the printout shows it.
QString MemberAccountHtml(const MemberAccount& account, const std::vector<BookDay>& days);

void ShowMemberAccount(const QString& folder, const MemberAccount& account, const std::vector<BookDay>& days,
                       QWidget* parent = nullptr);
