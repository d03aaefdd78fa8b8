#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>

// Game-day files built byte by byte from the record layout, standing for files written
// elsewhere in this format.
struct GameDayBytes {
    QByteArray bytes = QByteArray(1980, '\0');

    GameDayBytes(int pinRate = 2, int strikeRate = 5, int foulRate = 10)
    {
        for (int n = 0; n < 16; ++n)
            bytes[13 + n] = 1;
        bytes[110] = 4;
        bytes.replace(111, 4, "KOEF");
        put16(110 + 18, pinRate);
        put16(110 + 20, strikeRate);
        put16(110 + 22, foulRate);
        for (int n = 1; n <= 16; ++n)
            player(n, QByteArray(), 1, 0, 0, 0);
    }

    void put16(int offset, int value)
    {
        bytes[offset] = char(value & 0xff);
        bytes[offset + 1] = char((value >> 8) & 0xff);
    }

    // name in Windows-1252 bytes
    GameDayBytes& player(int n, const QByteArray& name, int paymentClass, int pins, int strikes, int fouls,
                         int participation = 1)
    {
        const int r = 110 * (n + 1);
        bytes.replace(r, 110, QByteArray(110, '\0'));
        bytes[r] = char(name.size());
        bytes.replace(r + 1, name.size(), name);
        bytes[r + 16] = char(paymentClass);
        put16(r + 18, pins);
        put16(r + 20, strikes);
        put16(r + 22, fouls);
        bytes[13 + n - 1] = char(participation);
        return *this;
    }

    // The 60 throw-sheet bytes of player n; a shorter sheet is padded with zeros.
    GameDayBytes& sheet(int n, const QByteArray& throws)
    {
        bytes.replace(110 * (n + 1) + 24, 60, throws.leftJustified(60, '\0', true));
        return *this;
    }

    bool writeTo(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};
