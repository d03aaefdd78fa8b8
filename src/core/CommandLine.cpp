#include "CommandLine.h"

#include "CheckedFile.h"
#include "GameDayFile.h"
#include "Platform.h"
#include "Season.h"
#include "VersionInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{

// The first failure to write standard output; a table cut short must not end with success.
int outputError = 0;

void print(std::FILE* stream, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    errno = 0;
    const bool written = std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stream) == size_t(utf8.size());
    if ((!written || std::fflush(stream) != 0) && stream == stdout && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
}

void printError(const QString& text)
{
    print(stderr, QStringLiteral("kegloria: ") + text + QLatin1Char('\n'));
}

QString usage(const std::vector<ExtraCommand>& extra)
{
    QString text = QStringLiteral("Aufruf: kegloria [Qt-Optionen]\n"
                                  "        kegloria --export-csv DATEI.BWL\n"
                                  "        kegloria --season-csv JAHR [ORDNER]\n");
    for (const ExtraCommand& command : extra)
        if (!command.Usage.isEmpty())
            text += QStringLiteral("        kegloria ") + command.Usage + QLatin1Char('\n');
    return text + QStringLiteral("        kegloria --help | --version\n");
}

QString help(const std::vector<ExtraCommand>& extra)
{
    QString commands;
    for (const ExtraCommand& command : extra)
        commands += command.Help;
    return usage(extra) +
           QStringLiteral(
               "\n"
               "Ohne Befehl öffnet kegloria das Fenster mit dem Spieltag.\n"
               "\n"
               "Befehle (die Tabelle erscheint auf der Standardausgabe: Semikolon als Trenner,\n"
               "Dezimalkomma, UTF-8):\n"
               "  --export-csv DATEI.BWL      ein gespeicherter Spieltag: Zählwerte, Beträge und\n"
               "                              Summen\n"
               "  --season-csv JAHR [ORDNER]  die Saison eines Jahres aus den Spieltagen im ORDNER\n"
               "                              (ohne ORDNER: im Datenverzeichnis)\n") +
           commands +
           QStringLiteral(
               "  -h, --help                  zeigt diese Hilfe\n"
               "  -v, --version               zeigt die Version\n"
               "\n"
               "Qt-Optionen wie -platform NAME, -style NAME oder -reverse gelten für das Fenster.\n"
               "\n"
               "Umgebung: KEGLORIA_DEV=1 startet im Entwicklungsmodus (ohne Intro).\n"
               "\n"
               "Rückgabewert: 0 bei Erfolg, 1 wenn etwas nicht gelesen oder geschrieben werden\n"
               "konnte, 2 bei einem falschen Aufruf.\n");
}

// How many arguments from `at` on form one of Qt's own options (they start the window as
// usual); 0 when none does. The parser reads Qt's spellings (one dash or two, the value next or
// after "="); it is never asked to print anything, as its texts are English.
int qtOptionLength(const QStringList& args, int at)
{
    // Qt lists its options nowhere for a program to ask.
    const QCommandLineOption withValue(
        {QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
         QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("geometry"),
         QStringLiteral("qwindowicon"), QStringLiteral("icon"), QStringLiteral("qwindowtitle"),
         QStringLiteral("title"), QStringLiteral("session"), QStringLiteral("display"),
         QStringLiteral("name"), QStringLiteral("style"), QStringLiteral("stylesheet"),
         QStringLiteral("qmljsdebugger"), QStringLiteral("dialogs"), QStringLiteral("fontengine")},
        QString(), QStringLiteral("value"));
    const QCommandLineOption switches({QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                       QStringLiteral("testability"), QStringLiteral("nograb"),
                                       QStringLiteral("dograb"), QStringLiteral("sync")});
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({withValue, switches});
    if (parser.parse({QString(), args.at(at)}))
        return parser.optionNames().isEmpty() ? 0 : 1;
    // Not understood alone: something else, or a name whose value is the next argument (Qt
    // skips a name without any value, at the end).
    if (!parser.unknownOptionNames().isEmpty() || !parser.isSet(withValue))
        return 0;
    return at + 1 < args.size() ? 2 : 1;
}

// Qt's warnings are English and meant for developers; the command line speaks German.
void dropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

int exportGameDay(const QString& path)
{
    if (path.isEmpty()) {
        printError(QStringLiteral("--export-csv: Es ist keine Datei angegeben."));
        return ExitUsage;
    }
    const GameDayReadResult read = ReadGameDayFile(path);
    if (read.Outcome != GameDayReadResult::Accepted) {
        printError(path + QStringLiteral(": ") + GameDayReadProblem(read));
        return ExitFailure;
    }
    GameDay day;
    ApplyGameDayFileContent(day, read.Content);
    print(stdout, GameDayCsv(day));
    return ExitOk;
}

int exportSeason(const QString& yearText, const QString& folder)
{
    const std::optional<int> year = CommandYear(yearText);
    if (!year)
        return ExitUsage;
    if (!CommandFolderExists(folder))
        return ExitFailure;
    const Season season = LoadSeason(folder, *year, RuleVariant::PinDifference);
    // The table of every day that could be counted; what was left out is named, and the
    // exit code tells a script that the table is not the whole folder.
    print(stdout, SeasonCsv(season));
    PrintLeftOutFiles(folder, season.Problems);
    return season.Problems.empty() ? ExitOk : ExitFailure;
}

// The command's exit code, or a failure when standard output could not take the table.
int finishOutput(int exitCode)
{
    errno = 0;
    if (std::fflush(stdout) != 0 && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
    if (outputError == 0)
        return exitCode;
    printError(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden: %1 (Fehler %2).")
                   .arg(SystemErrorText(outputError))
                   .arg(outputError));
    return exitCode == ExitOk ? ExitFailure : exitCode;
}

int runCommand(int argc, char* argv[], const QStringList& args, const std::vector<ExtraCommand>& extra)
{
    const QString& command = args.at(0);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("-?")) {
        print(stdout, help(extra));
        return ExitOk;
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        print(stdout, QStringLiteral("kegloria ") + VersionInfo().FileVersion + QLatin1Char('\n'));
        return ExitOk;
    }
    const auto other =
        std::find_if(extra.begin(), extra.end(), [&](const ExtraCommand& c) { return command == c.Name; });
    // A command given by the program's other parts takes the place of the built-in one.
    const bool builtIn = other == extra.end();
    const bool exportCommand = builtIn && command == QLatin1String("--export-csv") && args.size() == 2;
    const bool seasonCommand =
        builtIn && command == QLatin1String("--season-csv") && (args.size() == 2 || args.size() == 3);
    const bool otherCommand = other != extra.end() && args.size() - 1 >= other->MinArguments &&
                              args.size() - 1 <= other->MaxArguments;
    if (!exportCommand && !seasonCommand && !otherCommand) {
        const bool known = command == QLatin1String("--export-csv") ||
                           command == QLatin1String("--season-csv") || other != extra.end();
        printError(known ? QStringLiteral("%1: falsche Zahl von Argumenten").arg(command)
                         : QStringLiteral("unbekannte Option oder unerwartetes Argument „%1“").arg(command));
        print(stderr, usage(extra) + QStringLiteral("Mehr mit „kegloria --help“.\n"));
        return ExitUsage;
    }

    QCoreApplication app(argc, argv);
    // The same name as the windowed program: an installed copy finds the same data folder.
    QCoreApplication::setApplicationName(QStringLiteral("kegloria"));
    int exitCode;
    if (exportCommand)
        exitCode = exportGameDay(args.at(1));
    else if (otherCommand)
        exitCode = other->Run(args.mid(1));
    else
        exitCode = exportSeason(args.at(1), args.size() == 3 ? args.at(2) : DataDirectory());
    // An argument the command cannot take (a year that is none) is a wrong call too.
    if (exitCode == ExitUsage)
        print(stderr, usage(extra) + QStringLiteral("Mehr mit „kegloria --help“.\n"));
    return exitCode;
}

} // namespace

void PrintCommandOutput(const QString& text)
{
    print(stdout, text);
}

void PrintCommandError(const QString& message)
{
    printError(message);
}

std::optional<int> CommandYear(const QString& text)
{
    bool ok = false;
    const int year = text.toInt(&ok);
    if (ok && year >= 1 && year <= 9999)
        return year;
    printError(QStringLiteral("'%1' ist kein gültiges Jahr").arg(text));
    return std::nullopt;
}

bool CommandFolderExists(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    printError(folder + QStringLiteral(": Verzeichnis nicht gefunden"));
    return false;
}

void PrintLeftOutFiles(const QString& folder, const std::vector<SeasonProblem>& problems)
{
    for (const SeasonProblem& p : problems)
        printError(QDir(folder).absoluteFilePath(p.FileName) + QStringLiteral(": ") + p.Message);
}

std::optional<int> RunCommandLine(int argc, char* argv[], const std::vector<ExtraCommand>& extra)
{
    QStringList all;
    for (int i = 1; i < argc; ++i)
        all << QString::fromLocal8Bit(argv[i]);
    // What is left once Qt's own options are set aside decides between window and command.
    QStringList args;
    for (int i = 0; i < all.size();) {
        const int qtLength = qtOptionLength(all, i);
        if (qtLength == 0)
            args << all.at(i);
        i += qtLength > 0 ? qtLength : 1;
    }
    if (args.isEmpty())
        return std::nullopt;
    qInstallMessageHandler(dropQtMessages);
    return finishOutput(runCommand(argc, argv, args, extra));
}
