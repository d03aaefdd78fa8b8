/*
 * Round trips a filled-in recovery state through EncodeRecoveryFile and DecodeRecoveryFile, then
 * feeds the decoder damaged bytes it has to refuse. The sample state is the base of both halves:
 * the first test compares it as text before and after, and the second derives its bad files from
 * the encoded sample by cutting or replacing text. The replaced fragments are literal values of
 * the sample, so a change to the sample has to be carried over to the damaged rows.
 */
#include "GameDayFile.h"
#include "RecoveryFile.h"
#include "SheetBuilder.h"

#include <QTest>

namespace
{

// Everything a recovery file must bring back, side by side.
QString describe(const RecoveryState& s)
{
    QStringList parts{s.Heading,
                      s.FileDate.toString(Qt::ISODate),
                      s.WrittenAt.toString(Qt::ISODate),
                      s.Day.GameDayDate,
                      QString::number(int(s.Day.Variant)),
                      QStringLiteral("%1/%2/%3/%4")
                          .arg(s.Day.Tariffs.PinRate)
                          .arg(s.Day.Tariffs.StrikeRate)
                          .arg(s.Day.Tariffs.FoulRate)
                          .arg(s.Day.Tariffs.ViolationFee)};
    // The sheet goes in as hex because its 60 bytes, 30 for each of two games, need not be
    // printable. A null name and an empty one look the same in this text.
    for (const PlayerSlot& p : s.Day.Players)
        parts << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                     .arg(p.Name, p.PaymentClass)
                     .arg(p.Participation)
                     .arg(p.Pins)
                     .arg(p.StrikesOfOthers)
                     .arg(p.Fouls)
                     .arg(QString::fromLatin1(
                         QByteArray(reinterpret_cast<const char*>(p.ThrowSheet.data()), 60).toHex()));
    return parts.join(QLatin1Char('\n'));
}

// Players 1 to 8 each stray in their own way: quotes and umlauts, no name, a line break, half
// payment, absence, a sheet with its 180 pins, 65535 strikes, 3 fouls. The fixed WrittenAt keeps
// two encodings of the sample comparable.
RecoveryState sampleState()
{
    RecoveryState s;
    s.Heading = QStringLiteral("Bowling-Ergebnisse vom 5. März 2003");
    s.FileDate = QDate(2003, 3, 5);
    s.WrittenAt = QDateTime(QDate(2026, 12, 16), QTime(21, 43, 7));
    s.Day.GameDayDate = QStringLiteral("05.03.2003");
    s.Day.Variant = RuleVariant::Placement;
    s.Day.Tariffs = {3, 7, 12, 10};
    s.Day.player(1).Name = QStringLiteral("Jürgen \"K\" Ö");
    s.Day.player(2).Name = QString();
    s.Day.player(3).Name = QStringLiteral("Zeile\nzwei");
    s.Day.player(4).PaymentClass = PaymentClassHalf;
    s.Day.player(5).Participation = 0;
    s.Day.player(6).ThrowSheet = SheetFromFrames("X 7/ 9- X X 8- F9 X 7/ XX9");
    s.Day.player(6).Pins = 180;
    s.Day.player(7).StrikesOfOthers = 65535;
    s.Day.player(8).Fouls = 3;
    return s;
}

} // namespace

class TestRecoveryFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyFieldComesBack()
    {
        const RecoveryState state = sampleState();
        const std::optional<RecoveryState> back = DecodeRecoveryFile(EncodeRecoveryFile(state));
        QVERIFY(back);
        QCOMPARE(describe(*back), describe(state));
        // The game-day file written from either is the same, byte for byte.
        QString error;
        RecoveryState fileable = state;
        fileable.Day.player(3).Name = QStringLiteral("Meier");
        RecoveryState fileableBack = *DecodeRecoveryFile(EncodeRecoveryFile(fileable));
        const std::optional<QByteArray> bytes =
            EncodeGameDayFile(fileable.Day, QStringLiteral("1.0.0.0"), &error);
        // Checked before the comparison, since two empty optionals would compare equal and hide a
        // failed encoding.
        QVERIFY2(bytes, qPrintable(error));
        QCOMPARE(EncodeGameDayFile(fileableBack.Day, QStringLiteral("1.0.0.0"), &error), bytes);
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = EncodeRecoveryFile(sampleState());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut off half way") << good.left(good.size() / 2);
        QTest::newRow("zeros, as after a power cut") << QByteArray(good.size(), '\0');
        QTest::newRow("a game-day file") << QByteArray(GameDayFileSize, ' ');
        // replace() changes its object, so the rows from here on work on a copy of the const
        // bytes.
        QTest::newRow("other format") << QByteArray(good).replace("Kegloria-Wiederherstellung", "Anderes");
        QTest::newRow("later version") << QByteArray(good).replace("\"version\": 1", "\"version\": 2");
        // Ten hex digits shrink to two, so a match costs the sheet four bytes and it falls short
        // of 60.
        QTest::newRow("sheet too short") << QByteArray(good).replace("581414372f", "58");
        QTest::newRow("negative count") << QByteArray(good).replace("\"fouls\": 3", "\"fouls\": -3");
        QTest::newRow("fractional count") << QByteArray(good).replace("\"pins\": 180", "\"pins\": 18.5");
        QTest::newRow("unknown variant") << QByteArray(good).replace("\"variante\": 2", "\"variante\": 7");
        QTest::newRow("no time") << QByteArray(good).replace("2026-12-16T21:43:07", "gestern");
    }

    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        // replace() leaves the bytes alone when its pattern is missing. This line catches a row
        // that damaged nothing, before the refusal is tested.
        QVERIFY(bytes != EncodeRecoveryFile(sampleState()));
        QVERIFY(!DecodeRecoveryFile(bytes));
    }
};

QTEST_GUILESS_MAIN(TestRecoveryFile)
#include "tst_recoveryfile.moc"
