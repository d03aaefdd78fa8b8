#pragma once

#include "Season.h"

#include <QDialog>
#include <memory>

namespace Ui
{
class TFormSaison;
}

// The season at a glance: presence and payments per player, cash per game day.
class TFormSaison : public QDialog
{
    Q_OBJECT
public:
    TFormSaison(const QString& folder, RuleVariant variant, QWidget* parent = nullptr);
    ~TFormSaison() override;

    const Season& CurrentSeason() const { return m_season; }

private Q_SLOTS:
    void YearChanged(int index);
    void ButtonSaisonCsvClick();
    void ButtonSaisonDruckClick();

private:
    void ShowSeason();

    std::unique_ptr<Ui::TFormSaison> m_ui;
    QString m_folder;
    RuleVariant m_variant;
    Season m_season;
};

// Opens the season overview for the game-day files of the folder.
void ShowSeason(const QString& folder, RuleVariant variant, QWidget* parent = nullptr);

// The season as a printable HTML table (names escaped).
QString SeasonHtml(const Season& season);
