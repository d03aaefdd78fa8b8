#pragma once

// Names, version, icon and the manners of every window (see UserInterface.h); before any window.
void SetUpApplication();

// Everything before the main window: the single-instance test, then, unless in development
// mode, the intro with its video and the half-second look at its last picture. False when
// another instance runs: the program then ends without a window.
bool StartUp();
