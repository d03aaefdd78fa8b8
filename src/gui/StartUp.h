#pragma once

#include <QString>

// "Kegloria": the application title and the key of the single-instance lock.
QString ProgramTitle();

// Names, version, icon and the manners of every window (see UserInterface.h); before any window.
void SetUpApplication();

// Everything before the main window: the single-instance test, then, unless in
// development mode, the intro with its video and the half-second look at its last
// picture. False when another instance runs: the program then ends without a window.
bool StartUp();

// Test and measuring mode, set up only when asked for by the environment:
// KEGLORIA_TEST_MESSAGES=<file> answers message boxes with their default button and
// writes one line per event into the file ("message <kind> <text>", "shown <window>
// <width>x<height>", "painted <window>", and "datadir <folder>" at once);
// KEGLORIA_TEST_QUIT_ON_PAINT=1 ends the program after its main window's first paint.
void SetUpTestModeFromEnvironment();
