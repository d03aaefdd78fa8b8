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
// all game days, and the way to the cash book. Without a game day only the open amounts.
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

private:
    // Reads payments and open amounts again and shows them, keeping the player chosen.
    void ShowPayments(int row);
    void PlayerRowChanged(int row);
    const PaymentLine* currentLine() const;
    void enableChanges();

    std::unique_ptr<Ui::TFormKasse> m_ui;
    QString m_folder;
    QDate m_gameDay;
    RuleVariant m_variant;
    QString m_writeRefusal;
    LedgerDatabase m_db;
    std::optional<GameDayPayments> m_payments;
};

// The "Kasse" of the main window, for the game day saved under that date (none when invalid).
void ShowCashBox(const QString& folder, const QDate& gameDay, RuleVariant variant, QWidget* parent = nullptr);
