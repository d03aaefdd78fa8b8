#pragma once

#include "gameday/GameDayFlows.h"

#include <QDate>
#include <QWidget>
#include <memory>

struct CashBoxResult;
struct PinEntryOutcome;
struct GameDay;
class GameDayModel;
class GameDayRecovery;
class QUndoStack;
struct RecoveryState;
class QCheckBox;
class QTableView;
class ReadOnlyBar;
struct WindowPicture;

namespace Ui
{
class TFormBowling;
}

// The main window: the whole game day, its cash box and the buttons to the dialogs.
class TFormBowling : public QWidget
{
    Q_OBJECT
public:
    explicit TFormBowling(GameDay& day, QWidget* parent = nullptr);
    ~TFormBowling() override;

    GameDay& gameDay() { return m_day; }

    // Shows the whole game day from the model again (names, counts, participation,
    // hints) and recomputes once. For flows that replace the game day, e.g. loading.
    void ShowGameDay();
    // Runs the cash computation once and shows every derived cell and panel.
    void Recompute();
    // How often the cash computation has run since the window was created.
    int recomputeCount() const;
    const CashBoxResult& cashBox() const;
    bool hintsShown() const { return m_hintsShown; }
    // The game day has changes that are not in a file yet.
    bool hasUnsavedChanges() const;
    // Every change of the game day is a step here; its clean state is the saved one.
    QUndoStack* undoStack() const { return m_undo; }

    // The results printout: the window on white without its command buttons, the help box and
    // the variant buttons, no cell marked; the keyboard stays on the result grid.
    WindowPicture resultsPicture();

    // The data folder's lock was taken, or refused with `refusal`: then saving is switched off,
    // the line over the grid says so and the cashier is told why. Then a game day left unsaved by
    // a crash is offered.
    void DataFolderTaken(const QString& refusal);
    // Where the game day is kept for the case of a crash.
    QString recoveryFilePath() const;

Q_SIGNALS:
    void recomputed();

public Q_SLOTS:
    void ButtonNamenClick();
    void ButtonLadenClick();
    void ButtonSpeichernClick();
    void ButtonDruckClick();
    void ButtonEndeClick();
    void ButtonRegelnClick();
    void ButtonInfoClick();
    void ButtonSaisonClick();
    void ButtonKasseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Over the window's free area: the payment-class hint goes away.
    void mouseMoveEvent(QMouseEvent* event) override;
    // Unsaved changes are offered for saving before the window closes.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    // The picture with the pixels of the window's screen: again when it moves to another.
    void setBowlingPicture();
    void setUpGrids();
    void arrangeControls();
    void createDataDirectory();
    // The lock decided: saving, the read-only line and the messages follow it.
    void showDataFolderState(const QString& refusal);
    void offerRecovery();

    void showCashBox();
    void headerRightClick(int column);
    void openPinEntry(int player);
    // The player's stored game in the pin entry, to change single throws.
    void correctGame(int player);
    void acceptPinEntry(int player, const PinEntryOutcome& outcome);
    void showStoredGame(int player);
    void CheckBoxFehlClick(QCheckBox* box, bool checked);
    void CheckBoxHilfeZeigenClick(bool checked);
    void RadioButtonClick();
    void countRefused(const QString& message);

    QCheckBox* participationBox(int player) const;
    void setParticipationBoxes();
    void markChanged();
    // The game day, heading and file date as they are now.
    RecoveryState shownState() const;
    void showState(const RecoveryState& state);
    // Offers to save unsaved changes; false when the user wants to go back.
    bool mayDiscardChanges();
    // Saves through the date dialog; true when the file was written.
    bool saveGameDay();
    // False when nothing can be saved into the data folder; the reason has been shown unless the
    // folder is only held by another copy (m_saveRefusal), where callers offer saving elsewhere.
    bool maySave();

    // The data folder's lock as it is now: saving switched on or off, the read-only line.
    void applyDataFolderState(const QString& refusal);
    // At each save and every few seconds: the folder may have become free, or been taken over.
    void checkDataFolder();
    // While the folder can only be read: the reason, and the day saved elsewhere if wanted.
    bool offerSaveElsewhere();
    bool saveGameDayElsewhere();
    // "Trotzdem öffnen …", after the warning.
    void takeOverDataFolder();

    std::unique_ptr<Ui::TFormBowling> m_ui;
    GameDay& m_day;
    GameDayModel* m_model;
    GameDayRecovery* m_recovery;
    bool m_recoveryOffered = false;
    bool m_suppressParticipationEvents = false;
    bool m_hintsShown = true;
    QUndoStack* m_undo;
    // The game day as of the last step: the next step's "before".
    std::unique_ptr<RecoveryState> m_lastStep;
    // The date of the file that holds the game day as shown (loaded or saved): payments are
    // kept under it.
    QDate m_fileDate;
    // This window's last save: saving there again replaces it without a question.
    SaveFlowResult m_lastSave;
    // Why saving is switched off, when another copy has the data folder open or no lock can be
    // made in it.
    QString m_saveRefusal;
    // The folder itself could not be made or written at start-up; that has been told.
    bool m_folderUnwritable = false;
    ReadOnlyBar* m_readOnlyBar = nullptr;
};

// The message of a data folder that exists but cannot be written: it names the folder, and
// says what still works and what the cashier can do.
QString ReadOnlyDataFolderMessage(const QString& folder);

// What the keys do in the result grid, told in the status line when the keyboard comes in.
QString ResultGridKeysText();
