#pragma once

#include "CashBox.h"

#include <QAbstractTableModel>

struct GameDay;

// The game day and its cash box as one table: row 0 holds the titles, row n player n. The
// columns are the name, the three counts (typed counts go into the game day through setData),
// the money per category and the amount due. The cash box is computed once per change.
class GameDayModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        NameColumn,
        PinsColumn,
        StrikesColumn,
        FoulsColumn,
        PinMoneyColumn,
        StrikeMoneyColumn,
        FoulMoneyColumn,
        AmountDueColumn,
        ColumnCount,
    };
    // On a name: "voller Beitrag" or "halber Beitrag", and whether the player has throws stored.
    enum Role {
        PaymentClassTextRole = Qt::UserRole + 1,
        HasThrowsRole,
    };
    static constexpr int TitleRow = 0;

    explicit GameDayModel(GameDay& day, QObject* parent = nullptr);

    GameDay& gameDay() { return m_day; }
    const CashBoxResult& cashBox() const { return m_result; }
    // How often the cash computation has run.
    int recomputeCount() const { return m_recomputeCount; }

    // Computes the cash box once and shows everything anew.
    void recompute();
    // After counts changed (a load, an accepted sheet): pins above 300 become 300, then recompute.
    void countsChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A typed count: taken when it is one, else refused (countRefused) and nothing changes.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void recomputed();
    // A typed count went into the game day.
    void countTyped();
    // A typed text that is no count, with the message to show.
    void countRefused(const QString& message);

private:
    int* countOf(int player, int column) const;

    GameDay& m_day;
    CashBoxResult m_result;
    int m_recomputeCount = 0;
    bool m_computationRunning = false;
};
