#pragma once

#include <QPixmap>
#include <QSize>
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

// The main window's picture `name` for a place of `shown` points on a screen of `pixelRatio`:
// the copy made at exactly that many pixels ("bowling-84x89.png") where there is one, with the
// pixels Qt would scale the large one to, so that nothing is decoded large and scaled at start;
// the large one ("bowling.png") anywhere else. The button pictures have no copies: at 32x32
// they cost as little to read as at 16x16.
QPixmap ShownPicture(const QString& name, QSize shown, qreal pixelRatio);
