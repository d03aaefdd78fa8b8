#pragma once

#include "Accounts.h"
#include "Season.h"

#include <QDialog>
#include <map>
#include <memory>
#include <optional>

class QPagedPaintDevice;
class QTextDocument;
class TSeasonCharts;

namespace Ui
{
class TFormSaison;
}

// The season at a glance: presence and payments per player, cash per game day, the files
// not counted, and charts. The folder is listed once when the overview opens.
class TFormSaison : public QDialog
{
    Q_OBJECT
public:
    TFormSaison(const QString& folder, RuleVariant variant, QWidget* parent = nullptr);
    ~TFormSaison() override;

    const Season& CurrentSeason() const { return m_season; }

private Q_SLOTS:
    void YearChanged(int index);
    void PlayerRowChanged(int row);
    void ButtonSaisonCsvClick();
    void ButtonSaisonDruckClick();

private:
    void ShowSeason();

    std::unique_ptr<Ui::TFormSaison> m_ui;
    // Before the folder is listed: the charts' module loads meanwhile.
    struct ChartsPreload {
        ChartsPreload();
    } m_chartsPreload;
    SeasonFolderFiles m_files;
    RuleVariant m_variant;
    TSeasonCharts* m_charts = nullptr;
    Season m_season;
    // The members' accounts, for what was paid for each season's game days.
    std::optional<LedgerAccounts> m_accounts;
};

// Opens the season overview for the game-day files of the folder.
void ShowSeason(const QString& folder, RuleVariant variant, QWidget* parent = nullptr);

// The season as a printable HTML table (names escaped), with the files not counted.
QString SeasonHtml(const Season& season);

// Lays the season's printout out for the page of `device`: across the page when the table
// needs it, smaller type when even that is too narrow, the charts no wider than the page.
void LayOutSeasonPrintout(QTextDocument& document, const Season& season, QPagedPaintDevice& device);

// The season's table and charts on the pages of `device`.
bool PrintSeasonTo(QPagedPaintDevice& device, const Season& season);
