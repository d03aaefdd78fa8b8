#pragma once

#include "GameDay.h"
#include "GameDayFile.h"

#include <QDir>
#include <cstdio>

// Weekly game days of sixteen players, the last on the last Wednesday of 2024, so that the
// newest season is a full one. False, with the reason on stderr, when a file fails.
inline bool WriteWeeklyGameDays(const QString& folder, int files)
{
    GameDay day;
    for (int n = 1; n <= PlayerCount; ++n) {
        day.player(n).Name = QStringLiteral("Spielerin %1").arg(n);
        day.player(n).Pins = 100 + 11 * n;
        day.player(n).StrikesOfOthers = n % 7;
        day.player(n).Fouls = n % 3;
        day.player(n).Participation = n % 5 ? 1 : 0;
        day.player(n).ThrowSheet.fill(ThrowFillByte);
    }
    QDate date = QDate(2024, 12, 25).addDays(-7 * (files - 1));
    QString error;
    for (int i = 0; i < files; ++i, date = date.addDays(7)) {
        if (!WriteGameDayFile(QDir(folder).filePath(GameDayFileName(date)), day, QStringLiteral("1.0.0.1"),
                              &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}
