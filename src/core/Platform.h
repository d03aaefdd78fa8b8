#pragma once

#include <QString>

// Folder of the game-day files, with a trailing separator: "DATEN/" beside the
// program when its folder can be written, else in the user's application data.
QString DataDirectory();
// Tests point the data folder elsewhere; an empty path restores the rule above.
void SetDataDirectoryForTesting(const QString& path);

// Development mode: the environment variable KEGLORIA_DEV is "1".
bool IsDevEnvironmentRunning();

// Waits while the event loop keeps running (painting, input, timers).
void WaitMilliseconds(int milliseconds);
