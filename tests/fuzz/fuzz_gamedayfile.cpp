// libFuzzer target for reading game-day files: any bytes, any size.
#include "GameDayFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace
{

const QString& scratchPath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("Bowling_20030305.BWL"));
    return path;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Whatever loads must save again and load to the same content.
void checkRoundTrip(const GameDayFileContent& content)
{
    GameDay day;
    ApplyGameDayFileContent(day, content);
    QString error;
    const std::optional<QByteArray> again = EncodeGameDayFile(day, QStringLiteral("1.0.0.1"), &error);
    check(again.has_value() && again->size() == GameDayFileSize);
    const std::optional<GameDayFileContent> back = DecodeGameDayFile(*again);
    check(back.has_value());
    check(back->Participation == content.Participation);
    check(back->Players == content.Players);
    if (content.HasRates)
        check(back->PinRate == content.PinRate && back->StrikeRate == content.StrikeRate &&
              back->FoulRate == content.FoulRate);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    // The file path as the load flow takes it: size check, then the read.
    {
        QFile file(scratchPath());
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(input) == input.size());
    }
    const GameDayReadResult read = ReadGameDayFile(scratchPath());
    check((read.Outcome == GameDayReadResult::Accepted) == (size == std::size_t(GameDayFileSize)));
    if (read.Outcome == GameDayReadResult::Accepted)
        checkRoundTrip(read.Content);

    // Most mutations change the size; the decoder also sees every input cut or padded to 1980.
    QByteArray sized = input.left(GameDayFileSize);
    sized.append(QByteArray(GameDayFileSize - sized.size(), '\0'));
    const std::optional<GameDayFileContent> content = DecodeGameDayFile(sized);
    check(content.has_value());
    checkRoundTrip(*content);
    return 0;
}
