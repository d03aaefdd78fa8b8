#pragma once

#include <QWidget>

struct GameDay;

// The main window. (Placeholder until the window is built.)
class TFormBowling : public QWidget {
    Q_OBJECT
public:
    explicit TFormBowling(GameDay& day, QWidget* parent = nullptr);

private:
    GameDay& m_day;
};
