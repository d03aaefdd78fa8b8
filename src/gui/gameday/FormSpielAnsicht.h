#pragma once

#include <QDialog>
#include <memory>

struct GameDay;

namespace Ui
{
class TFormSpielAnsicht;
}

// Read-only view of a player's stored game A, frame by frame with running totals.
class TFormSpielAnsicht : public QDialog
{
    Q_OBJECT
public:
    TFormSpielAnsicht(const GameDay& day, int player, QWidget* parent = nullptr);
    ~TFormSpielAnsicht() override;

private:
    std::unique_ptr<Ui::TFormSpielAnsicht> m_ui;
};

// Shows the stored game of player 1..16; says so when the player has none.
void ShowStoredGame(const GameDay& day, int player, QWidget* parent = nullptr);
