#include "CommandLine.h"

#include "GameDayFile.h"
#include "Platform.h"
#include "Season.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace
{

void print(std::FILE* stream, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stream);
    std::fflush(stream);
}

void printError(const QString& text)
{
    print(stderr, QStringLiteral("kegloria: ") + text + QLatin1Char('\n'));
}

const QString usage = QStringLiteral("Aufruf: kegloria --export-csv DATEI.BWL\n"
                                     "        kegloria --season-csv JAHR [ORDNER]\n");

int exportGameDay(const QString& path)
{
    const GameDayReadResult read = ReadGameDayFile(path);
    if (read.Outcome == GameDayReadResult::OpenFailed) {
        printError(path +
                   QStringLiteral(": Zugriffsfehler auf Bowlingdaten (Fehler %1)").arg(read.ErrorCode));
        return 1;
    }
    if (read.Outcome != GameDayReadResult::Accepted) {
        printError(path + QStringLiteral(": Datendatei nicht korrekt !"));
        return 1;
    }
    GameDay day;
    ApplyGameDayFileContent(day, read.Content);
    print(stdout, GameDayCsv(day));
    return 0;
}

int exportSeason(const QString& yearText, const QString& folder)
{
    bool ok = false;
    const int year = yearText.toInt(&ok);
    if (!ok || year < 1 || year > 9999) {
        printError(QStringLiteral("'%1' ist kein gültiges Jahr").arg(yearText));
        return 2;
    }
    if (!QFileInfo(folder).isDir()) {
        printError(folder + QStringLiteral(": Verzeichnis nicht gefunden"));
        return 1;
    }
    const Season season = LoadSeason(folder, year, RuleVariant::PinDifference);
    // The table of every day that could be counted; what was left out is named, and the
    // exit code tells a script that the table is not the whole folder.
    print(stdout, SeasonCsv(season));
    for (const SeasonProblem& p : season.Problems)
        printError(QDir(folder).absoluteFilePath(p.FileName) + QStringLiteral(": ") + p.Message);
    return season.Problems.empty() ? 0 : 1;
}

} // namespace

std::optional<int> RunCommandLine(int argc, char* argv[])
{
    if (argc < 2)
        return std::nullopt;
    const QString command = QString::fromLocal8Bit(argv[1]);
    if (!command.startsWith(QLatin1String("--")))
        return std::nullopt;

    QCoreApplication app(argc, argv);
    // The same name as the windowed program: an installed copy finds the same data folder.
    QCoreApplication::setApplicationName(QStringLiteral("kegloria"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.at(0) == QLatin1String("--export-csv") && args.size() == 2)
        return exportGameDay(args.at(1));
    if (args.at(0) == QLatin1String("--season-csv") && (args.size() == 2 || args.size() == 3))
        return exportSeason(args.at(1), args.size() == 3 ? args.at(2) : DataDirectory());
    print(stderr, usage);
    return 2;
}
