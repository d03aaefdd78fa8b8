#pragma once

// The program's manners in every window, Qt's own dialogs and message boxes included:
// Qt's German texts whatever the system language, hints after 100 ms, every window
// centred on its screen with the keyboard focus always marked. Once, at start-up.
void SetUpUserInterface();

// Qt's German translations (file dialogs, edit menus); false when they are not installed.
bool LoadQtGermanTranslations();
