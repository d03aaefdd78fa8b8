#pragma once

#include "GameDay.h"

#include <QString>
#include <QStringList>

// Builds a throw sheet from frames written with their marks, e.g. "X 7/ 9- X X 8- F9 X 7/ XX9":
// one token per frame of game A (or B), positions without a throw hold the fill byte.
inline ThrowSheetBytes SheetFromFrames(const QString& frames, int game = 1)
{
    ThrowSheetBytes sheet;
    sheet.fill(ThrowFillByte);
    const QStringList tokens = frames.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int f = 1; f <= tokens.size() && f <= 10; ++f) {
        const QString& token = tokens.at(f - 1);
        for (int t = 1; t <= token.size() && t <= 3; ++t)
            sheet[ThrowIndex(game, f, t)] = std::uint8_t(token.at(t - 1).toLatin1());
    }
    return sheet;
}
