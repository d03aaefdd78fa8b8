#pragma once

#include <QDialog>
#include <memory>

struct GameDay;
class QTableWidget;

namespace Ui
{
class TFormSpielerDialog;
}

// Names and payment classes of the 16 players, in two grids of eight.
class TFormSpielerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSpielerDialog(GameDay& day, QWidget* parent = nullptr);
    ~TFormSpielerDialog() override;

    // Grid and row of player 1..16.
    QTableWidget* gridOf(int player) const;
    static int rowOf(int player);

public Q_SLOTS:
    // "OK": writes names and payment classes back, unless a name cannot be stored.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void togglePayment(QTableWidget* grid, int row);
    void ButtonNamenUebernehmenClick();
    // A name or payment in the grids differs from the game day's.
    bool gridsChanged() const;

    std::unique_ptr<Ui::TFormSpielerDialog> m_ui;
    GameDay& m_day;
};

// Shows the dialog modally; true when it was closed with "OK" (the slots are then written).
bool ShowPlayerNamesDialog(GameDay& day, QWidget* parent = nullptr);
