/*
 * Turns a RecoveryState into JSON and back. EncodeRecoveryFile writes whatever the state holds;
 * DecodeRecoveryFile checks each part before it takes it over and gives up at the first one that
 * does not fit, so a caller gets a complete state or none. Both sides share the key names, the
 * order of the rates and the hex form of the throw sheet, and have to be changed together. The
 * remaining functions only supply file names.
 */
#include "RecoveryFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace
{

const QString FormatTag = QStringLiteral("Kegloria-Wiederherstellung");
// The reader accepts exactly this number. Raise it when the layout changes, or older files would
// be read with the wrong meaning.
constexpr int FormatVersion = 1;

// JSON numbers arrive as doubles. 3.5 fails because it becomes 3 and then 3.0 on the way through
// qint64; text, null and a missing key fail at isDouble. The callers' bounds make the narrowing
// conversions that follow lossless.
bool isWhole(const QJsonValue& value, qint64 low, qint64 high)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    return d == double(qint64(d)) && d >= double(low) && d <= double(high);
}

} // namespace

QString RecoveryFileName()
{
    return QStringLiteral("Kegloria-Wiederherstellung.json");
}

QString DeclinedRecoveryFileName()
{
    return QStringLiteral("Kegloria-Wiederherstellung-verworfen.json");
}

QString DamagedRecoveryFileName(const QDateTime& foundAt)
{
    // The time is written without colons, which Windows does not allow in file names.
    return QStringLiteral("Kegloria-Wiederherstellung-beschaedigt-%1.json")
        .arg(foundAt.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QByteArray EncodeRecoveryFile(const RecoveryState& state)
{
    QJsonArray players;
    for (const PlayerSlot& slot : state.Day.Players) {
        // A view of the raw bytes for the hex text: two characters a byte, so the mark 'X' (0x58)
        // is stored as "58" and bytes that are not printable survive as well.
        const QByteArray sheet(reinterpret_cast<const char*>(slot.ThrowSheet.data()),
                               qsizetype(slot.ThrowSheet.size()));
        players.append(QJsonObject{
            {QStringLiteral("name"), slot.Name},
            {QStringLiteral("klasse"), slot.PaymentClass},
            {QStringLiteral("teilnahme"), int(slot.Participation)},
            {QStringLiteral("wurfblatt"), QString::fromLatin1(sheet.toHex())},
            {QStringLiteral("pins"), slot.Pins},
            {QStringLiteral("strikes"), slot.StrikesOfOthers},
            {QStringLiteral("fouls"), slot.Fouls},
        });
    }
    // The four rates go into an array without names. Their order, pin, strike, foul, violation, is
    // the one DecodeRecoveryFile relies on.
    const TariffSet& t = state.Day.Tariffs;
    const QJsonObject root{
        {QStringLiteral("format"), FormatTag},
        {QStringLiteral("version"), FormatVersion},
        {QStringLiteral("geschrieben"), state.WrittenAt.toString(Qt::ISODate)},
        {QStringLiteral("ueberschrift"), state.Heading},
        {QStringLiteral("dateidatum"), state.FileDate.toString(Qt::ISODate)},
        {QStringLiteral("spieltagdatum"), state.Day.GameDayDate},
        {QStringLiteral("variante"), int(state.Day.Variant)},
        {QStringLiteral("tarife"),
         QJsonArray{qint64(t.PinRate), qint64(t.StrikeRate), qint64(t.FoulRate), qint64(t.ViolationFee)}},
        {QStringLiteral("spieler"), players},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<RecoveryState> DecodeRecoveryFile(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != FormatTag ||
        root.value(QStringLiteral("version")).toInt() != FormatVersion)
        return std::nullopt;

    RecoveryState state;
    // The fields are filled in before they are checked; that does no harm, as the state leaves the
    // function only at its last line.
    state.WrittenAt =
        QDateTime::fromString(root.value(QStringLiteral("geschrieben")).toString(), Qt::ISODate);
    state.Heading = root.value(QStringLiteral("ueberschrift")).toString();
    const QString fileDate = root.value(QStringLiteral("dateidatum")).toString();
    state.FileDate = QDate::fromString(fileDate, Qt::ISODate);
    // An empty file date is valid: a game day without a file has a null date, which is written as
    // empty text. A date that is there but cannot be read rejects the file.
    if (!state.WrittenAt.isValid() || (!fileDate.isEmpty() && !state.FileDate.isValid()) ||
        !root.value(QStringLiteral("ueberschrift")).isString() ||
        !root.value(QStringLiteral("spieltagdatum")).isString())
        return std::nullopt;
    state.Day.GameDayDate = root.value(QStringLiteral("spieltagdatum")).toString();

    const QJsonValue variant = root.value(QStringLiteral("variante"));
    // The two enumerators serve as lowest and highest value. A variant added outside this range
    // would be refused until the bounds are moved.
    if (!isWhole(variant, int(RuleVariant::PinDifference), int(RuleVariant::Placement)))
        return std::nullopt;
    state.Day.Variant = RuleVariant(variant.toInt());

    const QJsonArray rates = root.value(QStringLiteral("tarife")).toArray();
    if (rates.size() != 4)
        return std::nullopt;
    // The upper bound is ten million EUR in cents, so sums over the rates stay far inside a
    // qint64.
    for (const QJsonValue& rate : rates)
        if (!isWhole(rate, 0, 1'000'000'000))
            return std::nullopt;
    state.Day.Tariffs = {Cents(rates[0].toInteger()), Cents(rates[1].toInteger()),
                         Cents(rates[2].toInteger()), Cents(rates[3].toInteger())};

    const QJsonArray players = root.value(QStringLiteral("spieler")).toArray();
    if (players.size() != PlayerCount)
        return std::nullopt;
    for (int n = 1; n <= PlayerCount; ++n) {
        // An entry that is no object turns into an empty one and then fails the checks below, as
        // its keys are missing.
        const QJsonObject p = players[n - 1].toObject();
        PlayerSlot& slot = state.Day.player(n);
        const QJsonValue name = p.value(QStringLiteral("name"));
        const QJsonValue paymentClass = p.value(QStringLiteral("klasse"));
        const QByteArray sheet =
            QByteArray::fromHex(p.value(QStringLiteral("wurfblatt")).toString().toLatin1());
        // The sheet must have the exact size because std::copy below takes over all its bytes
        // without a check of its own. Participation is bounded by 255 to fit its single byte.
        if (!name.isString() || !paymentClass.isString() || sheet.size() != ThrowSheetSize ||
            !isWhole(p.value(QStringLiteral("teilnahme")), 0, 255))
            return std::nullopt;
        // toInt gives 0 for a number that does not fit an int, so larger values are refused here
        // rather than read as 0.
        for (const char* key : {"pins", "strikes", "fouls"})
            if (!isWhole(p.value(QLatin1String(key)), 0, std::numeric_limits<int>::max()))
                return std::nullopt;
        slot.Name = name.toString();
        slot.PaymentClass = paymentClass.toString();
        slot.Participation = std::uint8_t(p.value(QStringLiteral("teilnahme")).toInt());
        std::copy(sheet.begin(), sheet.end(), slot.ThrowSheet.begin());
        slot.Pins = p.value(QStringLiteral("pins")).toInt();
        slot.StrikesOfOthers = p.value(QStringLiteral("strikes")).toInt();
        slot.Fouls = p.value(QStringLiteral("fouls")).toInt();
    }
    return state;
}
