#include "FormKegloria.h"

#include "GameDay.h"

TFormBowling::TFormBowling(GameDay& day, QWidget* parent) : QWidget(parent), m_day(day)
{
    setObjectName(QStringLiteral("FormBowling"));
}
