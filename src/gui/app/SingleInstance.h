#pragma once

#include <QString>
#include <functional>

class QWidget;

// True when no other instance of the program runs. Otherwise asks the running one to bring
// its window to the front, shows "Das Programm <title> ist bereits gestartet !" and returns
// false. A normal start then holds the lock until it
// ends; a lock left behind by a crashed instance is taken over. A development copy only
// looks at the lock and never takes it: it neither blocks a later start nor is refused by
// another development copy.
bool IsFirstInstance(const QString& programTitle);

// Where the lock of the given program title lives: the user's runtime folder
// /run/user/<uid> where the system has one, else /tmp with the user's number in the name.
// Fixed places, whatever the environment (XDG_RUNTIME_DIR, TMPDIR) of a start says, so
// that every start of the user finds the same lock.
QString InstanceLockPath(const QString& programTitle);

// The test build moves those places below a folder of its own.
void SetInstanceLockRootForTesting(const QString& root);

// The running program's end of that request: `bringToFront` runs for each later start that
// finds it running. Only the start that holds the lock listens; a development copy never.
void ListenForLaterStarts(std::function<void()> bringToFront);

// Shows the window normal-sized on top of the others and gives it the keyboard.
void BringWindowToFront(QWidget* window);
