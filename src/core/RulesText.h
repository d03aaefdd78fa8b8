#pragma once

#include "Money.h"
#include "Tariffs.h"

#include <QString>
#include <QStringList>

// "    %5.2f  EUR." with the default locale's decimal separator.
QString RuleAmountLong(Cents value);
// "%5.2f  EUR " with the default locale's decimal separator.
QString RuleAmountShort(Cents value);

// The club rules, one entry per memo line, built from the variant's standard rates
// (never from the rates in force).
QStringList RulesLines(RuleVariant variant);
