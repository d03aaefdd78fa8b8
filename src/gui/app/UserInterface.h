#pragma once

#include <QPixmap>
#include <QString>

// The program's manners in every window, Qt's own dialogs and message boxes included:
// Qt's German texts whatever the system language, hints after 100 ms, every window
// centred on its screen with the keyboard focus always marked. Once, at start-up.
void SetUpUserInterface();

// Qt's German translations (file dialogs, edit menus); false when they are not installed.
bool LoadQtGermanTranslations();

// A picture of the program's resources, read as the PNG it is. Read by its name alone (a
// QIcon or QPixmap from a file name), Qt loads every image format plugin to ask about it.
QPixmap ResourcePicture(const QString& path);
