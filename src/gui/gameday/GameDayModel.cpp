/*
 * Presents the game day and its computed cash box to a view and writes typed counts back. Names
 * and counts are read live from the game day, money from m_result, which holds the last run of
 * ComputeCashBox. A typed count goes through setData into the player's slot, then through
 * countsChanged, which caps the pins, to recompute, which refreshes the view. Code that changes
 * the game day directly must call recompute or countsChanged afterwards, or the money columns keep
 * their old amounts.
 */
#include "gameday/GameDayModel.h"

#include "Counts.h"
#include "GameDay.h"
#include "Money.h"
#include "Tariffs.h"

#include <QLoggingCategory>

// QT_LOGGING_RULES="kegloria.cashbox.debug=true" shows every run of the cash computation.
Q_LOGGING_CATEGORY(lcCashBox, "kegloria.cashbox", QtWarningMsg)

namespace
{

// A count column and its money column share one title; the name column falls to the default and
// stays empty.
QString columnTitle(int column)
{
    switch (column) {
    case GameDayModel::PinsColumn:
    case GameDayModel::PinMoneyColumn:
        return ColumnTitles[size_t(RateKind::Pins)];
    case GameDayModel::StrikesColumn:
    case GameDayModel::StrikeMoneyColumn:
        return ColumnTitles[size_t(RateKind::Strikes)];
    case GameDayModel::FoulsColumn:
    case GameDayModel::FoulMoneyColumn:
        return ColumnTitles[size_t(RateKind::Fouls)];
    case GameDayModel::AmountDueColumn:
        return ColumnTitles[size_t(RateKind::Betrag)];
    default:
        return QString();
    }
}

bool isCountColumn(int column)
{
    // Relies on the pins, strikes and fouls columns standing next to each other in the Column
    // enum; a column inserted between them would become editable too.
    return column >= GameDayModel::PinsColumn && column <= GameDayModel::FoulsColumn;
}

} // namespace

GameDayModel::GameDayModel(GameDay& day, QObject* parent) : QAbstractTableModel(parent), m_day(day) {}

void GameDayModel::recompute()
{
    // dataChanged is emitted while the flag is set, so a receiver that calls recompute again
    // returns here instead of recursing. recomputed is emitted after the flag is cleared, so its
    // receivers may start a new run.
    if (m_computationRunning)
        return;
    m_computationRunning = true;
    m_result = ComputeCashBox(m_day);
    ++m_recomputeCount;
    qCDebug(lcCashBox) << "cash box computed" << m_recomputeCount;
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    m_computationRunning = false;
    Q_EMIT recomputed();
}

void GameDayModel::countsChanged()
{
    // Capped first, so that the money is computed from the capped pins: 320 becomes 300 and is
    // charged as 300.
    CapPins(m_day);
    recompute();
}

int GameDayModel::rowCount(const QModelIndex& parent) const
{
    // A table has no children below its cells, hence 0 for a valid parent. The extra row is the
    // title row.
    return parent.isValid() ? 0 : 1 + PlayerCount;
}

int GameDayModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

int* GameDayModel::countOf(int player, int column) const
{
    // The pointer leads into the game day itself, so writing through it changes the player's count
    // at once. A null pointer means "not a count column"; data and setData both depend on that.
    PlayerSlot& slot = m_day.player(player);
    switch (column) {
    case PinsColumn:
        return &slot.Pins;
    case StrikesColumn:
        return &slot.StrikesOfOthers;
    case FoulsColumn:
        return &slot.Fouls;
    default:
        return nullptr;
    }
}

QVariant GameDayModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int row = index.row();
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        if (row == TitleRow)
            return int(Qt::AlignCenter);
        return int(column == NameColumn ? Qt::AlignLeft | Qt::AlignVCenter
                                        : Qt::AlignRight | Qt::AlignVCenter);
    }
    if (row == TitleRow)
        return role == Qt::DisplayRole ? QVariant(columnTitle(column)) : QVariant();

    // Row and player number agree because the titles take row 0.
    const int n = row;
    if (column == NameColumn) {
        switch (role) {
        case Qt::DisplayRole:
            return m_day.player(n).Name;
        case PaymentClassTextRole:
            return PaymentClassText(m_day.player(n).PaymentClass);
        case HasThrowsRole:
            return HasThrows(m_day, n);
        default:
            return {};
        }
    }
    if (const int* count = countOf(n, column)) {
        // No hint: it would cover the rows below; the keys are told in the status line.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QString::number(*count);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    // The money arrays start at 0: player 1 is entry 0, player 16 entry 15.
    switch (column) {
    case PinMoneyColumn:
        return MoneyText(m_result.PinMoney[size_t(n - 1)], MoneyStyle::Grid);
    case StrikeMoneyColumn:
        return MoneyText(m_result.StrikeMoney[size_t(n - 1)], MoneyStyle::Grid);
    case FoulMoneyColumn:
        return MoneyText(m_result.FoulMoney[size_t(n - 1)], MoneyStyle::Grid);
    case AmountDueColumn:
        return MoneyText(m_result.AmountDue[size_t(n - 1)], MoneyStyle::Grid);
    default:
        return {};
    }
}

Qt::ItemFlags GameDayModel::flags(const QModelIndex& index) const
{
    // The root has no flags of its own (Qt's contract for item models).
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    if (index.row() == TitleRow)
        return Qt::ItemIsEnabled;
    // Name cells can be current (the keyboard opens the pin entry there), never edited.
    if (index.column() == NameColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isCountColumn(index.column()))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

bool GameDayModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid) || index.row() == TitleRow)
        return false;
    int* count = countOf(index.row(), index.column());
    // Names and money are turned down silently; countRefused is kept for a text typed into a count
    // cell.
    if (!count)
        return false;
    const CountParse typed = ParseCount(value.toString());
    if (!typed.Value) {
        Q_EMIT countRefused(typed.Refusal);
        return false;
    }
    *count = *typed.Value;
    // Emitted before the cash box is recomputed: a receiver sees the new count, but cashBox()
    // still holds the old amounts.
    Q_EMIT countTyped();
    countsChanged();
    return true;
}
