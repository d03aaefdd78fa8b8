#pragma once

#include <QString>

// Test and measuring mode of the test build (kegloria-testmode), never of the installed
// program. Set up only when asked for by the environment:
// KEGLORIA_TEST_MESSAGES=<file> answers message boxes with their default button and
// writes one line per event into the file ("message <kind> <text>", "shown <window>
// <width>x<height>", "painted <window>", "to front <window>" when a later start asked for it,
// and "datadir <folder>" at once);
// KEGLORIA_TEST_QUIT_ON_PAINT=1 ends the program after its main window's first paint;
// KEGLORIA_TEST_LOCK_ROOT=<folder> puts the single-instance lock's places below that folder;
// KEGLORIA_TEST_INTRO_VIDEO=<file> plays that video in the intro instead of the built-in one.
void SetUpTestModeFromEnvironment();

// One more line for the log of KEGLORIA_TEST_MESSAGES ("to front <window>").
void WriteTestModeLine(const QString& line);
