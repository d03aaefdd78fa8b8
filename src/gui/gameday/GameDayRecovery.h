#pragma once

#include "RecoveryFile.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

class QWidget;

// The recovery file of the game day in the main window: written after every change, removed
// by a save or a normal end, offered again at the next start after a crash. It lies in the
// data folder while that folder is this program's to write, else in the user's own data
// folder, so that it never touches a folder another computer holds.
class GameDayRecovery : public QObject
{
    Q_OBJECT
public:
    using StateSource = std::function<RecoveryState()>;
    GameDayRecovery(StateSource source, QObject* parent = nullptr);

    void setDataFolderUsable(bool usable);
    // After a change: written as soon as the change is on the screen.
    void scheduleWrite();
    // Written at once, if a change is waiting.
    void flush();
    // A save or a normal end: the game day is in a file or let go on purpose.
    void saved();
    void ended();

    // Where the file is written now.
    QString path() const;
    // The user's own folder, for a data folder that cannot be used.
    static QString userFolder();

    // A file left by an earlier run: asks whether to restore it. Returns the state to restore;
    // a declined file is set aside until the next save, a damaged one is kept under a name of
    // its own and reported.
    std::optional<RecoveryState> offerLeftFile(QWidget* parent);

private:
    void write();
    QStringList folders() const;

    StateSource m_source;
    QTimer m_timer;
    bool m_dataFolderUsable = true;
    bool m_pending = false;
    bool m_failureTold = false;
};
