#pragma once

#include "GameDay.h"
#include "GameDayFile.h"

#include <QDir>
#include <QFile>
#include <cstdio>

// Weekly game days of sixteen players, the last on the last Wednesday of 2024, so that the
// newest season is a full one. The bytes are encoded once and written without the checked
// writer's fsync: a bench folder of 100,000 files is made in seconds. False, with the reason
// on stderr, when a file fails.
// One game day of sixteen named players with counts of every kind and some absent; the
// benches store it under many dates.
inline GameDay BenchGameDay()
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
    return day;
}

inline bool WriteWeeklyGameDays(const QString& folder, int files)
{
    const GameDay day = BenchGameDay();
    QString error;
    const std::optional<QByteArray> bytes = EncodeGameDayFile(day, QStringLiteral("1.0.0.1"), &error);
    if (!bytes) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    QDate date = QDate(2024, 12, 25).addDays(-7 * qint64(files - 1));
    for (int i = 0; i < files; ++i, date = date.addDays(7)) {
        QFile file(QDir(folder).filePath(GameDayFileName(date)));
        if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.flush()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return false;
        }
    }
    return true;
}

// Other files beside the game days, as a data folder collects them over the years: backups
// and exports whose names do not make a game day.
inline bool WriteOtherFiles(const QString& folder, int files)
{
    for (int i = 0; i < files; ++i) {
        const QString name = i % 2 ? QStringLiteral("Bowling_%1.BWL.bak").arg(i, 8, 10, QLatin1Char('0'))
                                   : QStringLiteral("Saison_%1.csv").arg(i, 6, 10, QLatin1Char('0'));
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return false;
        }
    }
    return true;
}
