#pragma once

#include <QString>

// True when no other instance of the program runs; this instance then holds the lock
// until it ends. Otherwise shows "Das Programm <title> ist bereits gestartet !" and
// returns false. A lock left behind by a crashed instance is taken over.
bool IsFirstInstance(const QString& programTitle);

// Gives the lock back: later starts no longer see this instance.
void ReleaseInstanceLock();

// Where the lock of the given program title lives: the user's runtime folder, or the
// temporary folder (then with a name per user).
QString InstanceLockPath(const QString& programTitle);
