#pragma once

#include <QList>

class QPushButton;
class QWidget;

// Forms keep their designed sizes as the least and grow where the desktop's font needs more.

// The width a push button needs for its text and icon, without the style's least width.
int ButtonContentWidth(const QPushButton* button);

// Puts the buttons side by side across [left, right) at `top`, `gap` apart, each at least as
// wide as its content; the room left over is shared out equally. Returns the row's right end.
int PlaceButtonRow(const QList<QPushButton*>& buttons, int left, int right, int top, int height, int gap);

// The least width of a row of buttons placed by PlaceButtonRow.
int ButtonRowWidth(const QList<QPushButton*>& buttons, int gap);
