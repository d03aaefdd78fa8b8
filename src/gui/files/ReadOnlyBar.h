#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// The line over the main window's grid while the data folder can only be read ("Nur lesen:
// geöffnet von … auf … seit …"), so that nobody types a whole evening before noticing. It
// offers "Speichern unter …" and, for a folder held by another computer, "Trotzdem öffnen …".
class ReadOnlyBar : public QFrame
{
    Q_OBJECT
public:
    explicit ReadOnlyBar(QWidget* window);

    // Shows the line, or hides it when `line` is empty; the window's other controls move down
    // by its height while it is shown, and the window grows by as much.
    void showLine(const QString& line, bool offerTakeOver);

Q_SIGNALS:
    void saveElsewhereRequested();
    void takeOverRequested();

private:
    void shiftWindow(int by);

    QLabel* m_label;
    QPushButton* m_saveElsewhere;
    QPushButton* m_takeOver;
    // How far the window's controls are moved down now.
    int m_shift = 0;
};
