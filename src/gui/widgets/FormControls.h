#pragma once

#include <QList>

class QAbstractButton;
class QDateTimeEdit;

// A date field wide enough for every date of its format. Qt sizes a date field with a calendar
// as a spin box but draws it as a combo box, whose arrow takes more room: the last digits
// would be cut.
void FitDateField(QDateTimeEdit* edit);

// Radio buttons that exclude each other are one stop of Tab, at the checked one, from the
// first time Tab comes there; the arrow keys choose among them.
void TabToCheckedButton(const QList<QAbstractButton*>& group);
