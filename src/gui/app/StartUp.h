#pragma once

#include <QString>

#include <functional>

class QWidget;

// Names, version, icon and the manners of every window (see UserInterface.h); before any window.
void SetUpApplication();

// Everything before the main window: the single-instance test, then, unless in development
// mode, the intro with its video and the half-second look at its last picture. False when
// another instance runs: the program then ends without a window.
bool StartUp();

// What the main window's first picture does not need and what may wait for the disk, on a
// thread of its own while the window is made: removes the temporary files that an interrupted
// save left in the data folder and takes the folder's lock (see DataFolderLock.h). Once the
// window has painted and the lock is decided, `taken` gets the lock's refusal (empty when the
// folder is this program's to write) on the main thread. Call before the window is shown.
void TakeDataFolderBeside(QWidget* window, std::function<void(const QString& refusal)> taken);
