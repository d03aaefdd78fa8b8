#pragma once

#include "LedgerDatabase.h"
#include "Payments.h"
#include "Tariffs.h"

#include <QDate>
#include <QDialog>
#include <memory>
#include <optional>

namespace Ui
{
class TFormKasse;
}

// The club's cash at a glance: the players of the saved game day with what each must pay that
// day, has paid and still owes from earlier days; then the open amounts of every member over
// all game days, and the way to the cash book. Payments are dated entries: part payments add
// up, a payment goes to the oldest open dues unless it is for the day, and one taken back stays
// in the history. Without a game day only the members, whose old debts can be paid there too.
class TFormKasse : public QDialog
{
    Q_OBJECT
public:
    TFormKasse(const QString& folder, const QDate& gameDay, RuleVariant variant, QWidget* parent = nullptr);
    ~TFormKasse() override;

    // The payments shown; nothing when there is no game day or it could not be read.
    const std::optional<GameDayPayments>& Payments() const { return m_payments; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void ButtonKasseBezahltClick();
    void ButtonKasseEintragenClick();
    void ButtonKasseZuruecknehmenClick();
    void ButtonKassenbuchClick();
    void ButtonKasseBeginnenClick();
    void ButtonKasseKontoClick();

private:
    // Reads payments and open amounts again and shows them, keeping the player chosen.
    void ShowPayments(int row);
    void PlayerRowChanged(int row);
    void MemberRowChanged(int row);
    const PaymentLine* currentLine() const;
    // The member a payment goes to: the chosen player of the day, or the chosen member below
    // when that list was used last. 0 and the name for a name not yet a member.
    std::pair<qint64, QString> currentMember() const;
    void enableChanges();
    void recordPayment(PaymentInput payment);

    std::unique_ptr<Ui::TFormKasse> m_ui;
    QString m_folder;
    QDate m_gameDay;
    RuleVariant m_variant;
    QString m_writeRefusal;
    LedgerDatabase m_db;
    std::optional<GameDayPayments> m_payments;
    std::optional<LedgerAccounts> m_accounts;
    // The list of all members was used last.
    bool m_memberChosenBelow = false;
};

// The "Kasse" of the main window, for the game day saved under that date (none when invalid).
void ShowKasse(const QString& folder, const QDate& gameDay, RuleVariant variant, QWidget* parent = nullptr);
