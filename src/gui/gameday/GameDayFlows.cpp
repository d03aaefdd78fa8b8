/*
 * Takes the user through saving and loading a game day, from the question to the report of a
 * failure. A save goes from the date dialog to a path in the data folder, encodes the day, asks
 * before it replaces a different file, writes, and then tells the ledger. A load checks name and
 * folder of the chosen file and touches the game day only once the reader has accepted the
 * content. The save results are linked: the bytes of one save let the next one recognise its own
 * file.
 */
#include "gameday/GameDayFlows.h"

#include "files/FileChoice.h"
#include "CheckedFile.h"
#include "files/FormBowlingOpenDaten.h"
#include "cash/LedgerReconcile.h"
#include "files/FormBowlingSaveDaten.h"
#include "GameDay.h"
#include "GameDayFile.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "TextProcedures.h"
#include "VersionInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

namespace
{

const QString NotAGameDayFile = QStringLiteral("Datendatei nicht korrekt !");

// The chosen path must name a game-day file directly in the data folder; the reader
// refuses links itself.
bool liesInDataDirectory(const QString& path)
{
    const QFileInfo info(path);
    if (!IsGameDayFileName(info.fileName()))
        return false;
    // canonicalPath resolves links and "..", so two spellings of the same folder compare equal. It
    // is empty for a folder that does not exist; without the first test two missing folders would
    // count as the same one.
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return !folder.isEmpty() && folder == QDir(DataDirectory()).canonicalPath();
}

// A file of the date that holds another game day (one loaded to look at, say) is not
// replaced by a Return too many.
bool mayReplace(const QString& path, const QDate& date, const QByteArray& bytes,
                const SaveFlowResult* previous, QWidget* parent)
{
    // Nothing there, or nothing to compare: the writer refuses links and reports what it cannot
    // write itself.
    const FileReadResult existing = ReadRegularFile(path, GameDayFileSize);
    // The last case covers saving, correcting a count and saving again for the same date: the new
    // bytes differ from the file, but the file still equals the previous save, so there is no
    // question. If the file has changed since that save, the question comes.
    if (existing.Outcome != FileReadResult::Read || existing.Bytes == bytes ||
        (previous && previous->written && previous->date == date && existing.Bytes == previous->bytes))
        return true;
    const QString question = QStringLiteral("Den Spieltag vom %1 ersetzen?").arg(LongGermanDate(date));
    return ShowMessageWithBeep(MessageKind::CautiousConfirmation, question, parent) == MessageAnswer::Yes;
}

} // namespace

SaveFlowResult RunSaveFlow(QWidget* parent, GameDay& day, const SaveFlowResult* previous)
{
    SaveFlowResult result;
    const QDate date = ChooseSaveDate(day.GameDayDate, parent);
    if (!date.isValid())
        return result;
    const QString path = DataDirectory() + GameDayFileName(date);
    QString error;
    // Encoded before the question, because mayReplace compares these bytes with the file. When
    // encoding fails the question is skipped and the error is shown further down.
    const std::optional<QByteArray> bytes = EncodeGameDayFile(day, VersionInfo().FileVersion, &error);
    // A refusal returns the untouched result, so to the caller it looks the same as a cancelled
    // date dialog.
    if (bytes && !mayReplace(path, date, *bytes, previous, parent))
        return result;
    // From here on the date counts as chosen even if encoding or writing fails; only `written`
    // tells the caller whether the file exists.
    result.dateChosen = true;
    result.date = date;
    result.heading = GameDayHeading(date);
    if (!bytes) {
        ShowMessageWithBeep(MessageKind::Error, error, parent);
        return result;
    }

    // The folder is made at start-up; it may have gone since.
    QDir().mkpath(DataDirectory());
    const FileWriteResult written = WriteFileReplacing(path, *bytes);
    result.written = written.Written;
    if (!result.written) {
        ShowMessageWithBeep(MessageKind::Error, written.Message, parent);
        return result;
    }
    result.bytes = *bytes;
    // Reached only after a successful write, so the ledger is not told of a day whose save failed.
    TellLedgerAboutSavedDay(parent, date, day.Variant);
    return result;
}

bool RunSaveElsewhereFlow(QWidget* parent, GameDay& day)
{
    const QDate date = ChooseSaveDate(day.GameDayDate, parent);
    if (!date.isValid())
        return false;
    const QString suggested =
        QDir(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)).filePath(GameDayFileName(date));
    const QString path = ChooseSaveFileName(parent, QStringLiteral("Spieltag speichern unter"), suggested,
                                            QStringLiteral("Spieltage (*.BWL)"));
    if (KeepPrintable(path).isEmpty())
        return false;
    const QString folder = QDir(QFileInfo(path).absolutePath()).canonicalPath();
    // A folder that does not exist has an empty canonical path and passes this test; the write
    // below then reports any failure.
    if (!folder.isEmpty() && folder == QDir(DataDirectory()).canonicalPath()) {
        ShowMessageWithBeep(MessageKind::Information,
                            QStringLiteral("In den Datenordner kann erst wieder gespeichert werden, wenn er "
                                           "frei ist. Bitte einen anderen Ordner wählen."),
                            parent);
        return false;
    }
    QString error;
    if (WriteGameDayFile(path, day, VersionInfo().FileVersion, &error))
        return true;
    ShowMessageWithBeep(MessageKind::Error, error, parent);
    return false;
}

LoadFlowResult RunLoadFlow(QWidget* parent, GameDay& day)
{
    LoadFlowResult result;
    const QString path = ChooseLoadFile(parent);
    if (KeepPrintable(path).isEmpty())
        return result;
    if (!liesInDataDirectory(path)) {
        ShowMessageWithBeep(MessageKind::Information, NotAGameDayFile, parent);
        return result;
    }

    const GameDayReadResult read = ReadGameDayFile(path);
    if (read.Outcome != GameDayReadResult::Accepted) {
        ShowMessageWithBeep(MessageKind::Information, GameDayReadProblem(read), parent);
        // An access error is followed by the verdict on the file, as cashiers know it.
        if (read.Outcome == GameDayReadResult::OpenFailed)
            ShowMessageWithBeep(MessageKind::Information, NotAGameDayFile, parent);
        return result;
    }

    ApplyGameDayFileContent(day, read.Content);
    // The date comes from the file name, not from the content just applied.
    const QDate date = DateFromGameDayFileName(path);
    day.GameDayDate = GameDayDateText(date);
    result.loaded = true;
    result.heading = GameDayHeading(date);
    return result;
}
