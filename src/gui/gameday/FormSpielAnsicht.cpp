/*
 * Builds a dialog that shows one player's stored throws as a two-row table, the marks above and
 * the totals below, with a line of counters. ShowStoredGame is the way in: it turns away a player
 * without throws, else runs the dialog modally. The constructor does the rest: it takes pin
 * values, totals and counters from the throw sheet, fills the table and then fixes its size.
 * Nothing is written back to the game day.
 */
#include "gameday/FormSpielAnsicht.h"

#include "GameDay.h"
#include "widgets/KeyboardViews.h"
#include "widgets/MessageBox.h"
#include "Scoring.h"
#include "ThrowRules.h"
#include "ui_FormSpielAnsicht.h"

#include <QHeaderView>
#include <QLayout>
#include <QPushButton>

namespace
{

// An entry that is no throw mark gives an empty text, so an unplayed throw stays blank instead of
// showing a raw byte.
QString markText(std::uint8_t mark)
{
    return IsThrowMark(mark) ? QString(QChar(QLatin1Char(char(mark)))) : QString();
}

} // namespace

TFormSpielAnsicht::TFormSpielAnsicht(const GameDay& day, int player, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFormSpielAnsicht>())
{
    m_ui->setupUi(this);
    m_ui->ButtonBoxSpielAnsicht->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    const PlayerSlot& slot = day.player(player);
    setWindowTitle(QStringLiteral("Gespeichertes Spiel von ") + slot.Name);
    m_ui->LabelSpielAnsicht->setText(QStringLiteral("Spiel A von ") + slot.Name);

    const ThrowSheetBytes& sheet = slot.ThrowSheet;
    const PinValueBytes values = PinValuesFromSheet(sheet);
    const auto totals = FrameTotals(sheet, values, 1);
    const GameCounters counters = ScoreGame(sheet, values, 1);

    // The highest frame with at least one mark, 0 for an empty sheet. Marks in frames 1 to 4 give
    // 4: totals appear up to column 4, and frames 5 to 10 stay blank.
    int lastFrame = 0;
    for (int f = 1; f <= 10; ++f)
        for (int t = 1; t <= ThrowsOfFrame(f); ++t)
            if (IsThrowMark(sheet[ThrowIndex(1, f, t)]))
                lastFrame = f;

    QTableWidget* table = m_ui->TableSpielA;
    MakeBrowseOnly(table);
    table->setColumnCount(10);
    table->setRowCount(2);
    table->setVerticalHeaderLabels({QStringLiteral("Würfe"), QStringLiteral("Summe")});
    for (int f = 1; f <= 10; ++f) {
        table->setHorizontalHeaderItem(f - 1, new QTableWidgetItem(QString::number(f)));
        QStringList marks;
        const std::uint8_t first = sheet[ThrowIndex(1, f, 1)];
        marks << markText(first);
        // A strike in frames 1 to 9 closes the frame.
        if (f == 10 || first != 'X')
            marks << markText(sheet[ThrowIndex(1, f, 2)]);
        if (f == 10)
            marks << markText(sheet[ThrowIndex(1, f, 3)]);
        // A missing later throw still adds a separator: "7" and an empty text join to "7 ".
        // Trimming keeps the mark centred.
        auto* throws = new QTableWidgetItem(marks.join(QLatin1Char(' ')).trimmed());
        throws->setTextAlignment(Qt::AlignCenter);
        table->setItem(0, f - 1, throws);
        auto* total = new QTableWidgetItem(f <= lastFrame ? QString::number(totals[f - 1]) : QString());
        total->setTextAlignment(Qt::AlignCenter);
        table->setItem(1, f - 1, total);
    }
    // All ten frames in view, without scrolling. Sized here rather than when shown, so that the
    // dialog opens in its final size, centred.
    table->horizontalHeader()->setMinimumSectionSize(44);
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    const int frame = 2 * table->frameWidth();
    // Must follow the two resize calls, since length() adds up the section sizes they set.
    table->setFixedSize(
        table->verticalHeader()->sizeHint().width() + table->horizontalHeader()->length() + frame,
        table->horizontalHeader()->sizeHint().height() + table->verticalHeader()->length() + frame);

    m_ui->LabelSpielSumme->setText(QStringLiteral("Pins gesamt: %1   %2 Strikes, %3 Spares, %4 Fouls")
                                       .arg(counters.GamePins)
                                       .arg(counters.GameStrikes)
                                       .arg(counters.GameSpares)
                                       .arg(counters.GameFouls));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
TFormSpielAnsicht::~TFormSpielAnsicht() = default;

void ShowStoredGame(const GameDay& day, int player, QWidget* parent)
{
    if (!HasThrows(day, player)) {
        ShowMessageWithBeep(MessageKind::Information,
                            QStringLiteral("Für ") + day.player(player).Name +
                                QStringLiteral(" ist kein Spiel gespeichert."),
                            parent);
        return;
    }
    TFormSpielAnsicht dialog(day, player, parent);
    dialog.exec();
}
