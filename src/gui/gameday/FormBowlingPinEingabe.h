#pragma once

#include "Scoring.h"
#include "ThrowSheet.h"

#include <QDialog>
#include <array>
#include <memory>

class QLineEdit;
struct GameDay;

namespace Ui
{
class TFormPinEingabe;
}

// Entry of one player's game, frame by frame, scored while it is typed.
class TFormPinEingabe : public QDialog
{
    Q_OBJECT
public:
    // With `stored`, the dialog opens on that sheet to correct it; otherwise blank.
    TFormPinEingabe(const GameDay& day, int player, QWidget* parent = nullptr,
                    const ThrowSheetBytes* stored = nullptr);
    ~TFormPinEingabe() override;

    const ThrowSheetBytes& throwSheet() const { return m_throwSheet; }
    // Pins of both games.
    int pinTotal() const;

    // The seven lines of the F1 help, separated by carriage returns.
    static QString helpText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The close box and Alt+F4 ask before typed throws are thrown away.
    void closeEvent(QCloseEvent* event) override;

private:
    void arrangeControls();
    void formActivate();
    void clearWorkingState();
    // The fields, values and scores of a stored sheet.
    void showStoredSheet(const ThrowSheetBytes& stored);
    void ButtonNeueEingabeClick();

    void PinwertChange(QLineEdit* edit);
    void PinwertExit(QLineEdit* edit);
    // A click into a throw field: see the definition.
    void clickIntoField(QLineEdit* clicked);

    QLineEdit* throwField(int game, int frame, int throwNo) const;
    static int frameOf(const QLineEdit* edit);
    static int throwOf(const QLineEdit* edit);
    bool isThrowField(QObject* object) const;
    // The mark the input rules make of a character typed at this place now.
    QChar allowedMark(QChar typed, int frame, int throwNo) const;
    void storeThrow(int frame, int throwNo, char mark);
    void voidThrow(int frame, int throwNo);
    void recheckFollowingThrow(int frame, int throwNo);
    void clearVoidedMarking(QLineEdit* edit);
    void gameComplete();
    // Some field of the game holds a throw, stored or still being typed.
    bool hasTypedThrows() const;
    void scoreGame();
    // The pins panels and count labels from both games' counters.
    void showScore();

    std::unique_ptr<Ui::TFormPinEingabe> m_ui;
    int m_pinEntryPlayer;
    int m_currentGame = 1;
    int m_normalFieldWidth = 18;
    int m_strikeFieldWidth = 36;
    bool m_entrySuppressed = false;
    // Focus moves made while a field is being left are not themselves exits.
    bool m_exitRunning = false;

    ThrowSheetBytes m_throwSheet{};
    PinValueBytes m_pinValues{};
    std::array<GameCounters, 2> m_counters{};
};

// Opens the modal dialog for player 1..16 (caption uses the player's name from the game day),
// returns PinEntryResult::Accepted + pins + the 60-byte working sheet when accepted with
// "Übernehmen", PinEntryResult::Closed and 0 pins when closed by the close box (Sheet then
// unspecified).
// With `stored`, the dialog opens on that sheet for a correction.
PinEntryOutcome ShowPinEntryDialog(const GameDay& day, int player, QWidget* parent = nullptr,
                                   const ThrowSheetBytes* stored = nullptr);
