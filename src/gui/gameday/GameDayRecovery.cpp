/*
 * Keeps a copy of the unsaved game day on disk and offers it back at the next start. scheduleWrite
 * notes a change and starts the timer; flush then fetches the state through m_source and writes
 * it, so several changes in a row end in one write. folders() sets the order for writing, removing
 * and searching, so setDataFolderUsable decides which places later calls touch.
 */
#include "gameday/GameDayRecovery.h"

#include "CheckedFile.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "TextProcedures.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace
{

// A recovery file is small; anything far larger is no recovery file.
constexpr qint64 MaxRecoveryFileSize = 1 << 20;

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

GameDayRecovery::GameDayRecovery(StateSource source, QObject* parent)
    : QObject(parent), m_source(std::move(source))
{
    // A zero timer runs after the events already waiting, the repaint of the change among them.
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &GameDayRecovery::flush);
}

void GameDayRecovery::setDataFolderUsable(bool usable)
{
    m_dataFolderUsable = usable;
}

QString GameDayRecovery::userFolder()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QStringList GameDayRecovery::folders() const
{
    QStringList list;
    if (m_dataFolderUsable)
        list << withSlash(DataDirectory());
    // Added in every case, so the list is never empty and path() can take its first entry.
    list << userFolder();
    return list;
}

QString GameDayRecovery::path() const
{
    return folders().constFirst() + RecoveryFileName();
}

void GameDayRecovery::scheduleWrite()
{
    m_pending = true;
    m_timer.start();
}

void GameDayRecovery::flush()
{
    m_timer.stop();
    if (m_pending)
        write();
}

void GameDayRecovery::write()
{
    // Cleared before the state is fetched, so that a change noted during the write sets it again
    // and gets a write of its own. A failed write is not repeated until the next change.
    m_pending = false;
    RecoveryState state = m_source();
    state.WrittenAt = QDateTime::currentDateTime();
    const QByteArray bytes = EncodeRecoveryFile(state);
    FileWriteResult written;
    // The later folder is tried only when the write to the earlier one failed.
    for (const QString& folder : folders()) {
        QDir().mkpath(folder);
        written = WriteFileReplacing(folder + RecoveryFileName(), bytes);
        if (written.Written)
            return;
    }
    // Told once: the cashier keeps typing, and a box at every key would stop the evening.
    if (m_failureTold)
        return;
    // Set before the box opens, so that another failure while it is open brings no second one. It
    // stays set for the life of the object.
    m_failureTold = true;
    ShowMessageWithBeep(MessageKind::Error,
                        written.Message + QStringLiteral("\r\rDie Eingaben werden nicht für den Fall eines "
                                                         "Absturzes gesichert. Bitte speichern Sie den "
                                                         "Spieltag bald."));
}

void GameDayRecovery::saved()
{
    // Only a save also removes the declined file; ended() by itself leaves it on disk.
    ended();
    for (const QString& folder : folders())
        QFile::remove(folder + DeclinedRecoveryFileName());
}

void GameDayRecovery::ended()
{
    // Without this a waiting write would create the file again right after its removal.
    m_timer.stop();
    m_pending = false;
    for (const QString& folder : folders())
        QFile::remove(folder + RecoveryFileName());
}

std::optional<RecoveryState> GameDayRecovery::offerLeftFile(QWidget* parent)
{
    for (const QString& folder : folders()) {
        const QString path = folder + RecoveryFileName();
        if (!QFile::exists(path))
            continue;
        const FileReadResult read = ReadRegularFile(path, MaxRecoveryFileSize);
        std::optional<RecoveryState> state;
        // A file that cannot be read, is larger than 1 << 20 = 1048576 bytes or does not decode
        // leaves the state empty, and is treated as damaged.
        if (read.Outcome == FileReadResult::Read && read.Bytes.size() <= MaxRecoveryFileSize)
            state = DecodeRecoveryFile(read.Bytes);
        if (!state) {
            const QString kept = folder + DamagedRecoveryFileName(QDateTime::currentDateTime());
            // When the rename fails the file stays where it was, and the message names the old
            // path instead.
            const bool moved = QFile::rename(path, kept);
            ShowMessageWithBeep(
                MessageKind::Error,
                QStringLiteral("Die Wiederherstellungsdatei %1 ist beschädigt und kann nicht "
                               "gelesen werden. Ein nicht gespeicherter Spieltag kann daraus "
                               "nicht wiederhergestellt werden.\r\rDie Datei bleibt als %2 "
                               "erhalten.")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(moved ? kept : path)),
                parent);
            continue;
        }
        const QString question =
            QStringLiteral("Ein nicht gespeicherter Spieltag vom %1 wurde gefunden. Wiederherstellen?")
                .arg(LongGermanDate(state->WrittenAt.date()) +
                     state->WrittenAt.toString(QStringLiteral(", HH:mm 'Uhr'")));
        // After a yes the file stays in place, so a crash before the next write loses nothing.
        // Folders further down the list are not searched then.
        if (ShowMessageWithBeep(MessageKind::Confirmation, question, parent) == MessageAnswer::Yes)
            return state;
        // Kept until the next save, should the answer have been a mistake.
        const QString aside = folder + DeclinedRecoveryFileName();
        // QFile::rename does not overwrite, so an older declined file has to go first.
        QFile::remove(aside);
        QFile::rename(path, aside);
    }
    return std::nullopt;
}
