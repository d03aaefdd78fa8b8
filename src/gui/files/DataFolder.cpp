#include "files/DataFolder.h"

#include "CheckedFile.h"
#include "Platform.h"

#include <QEvent>
#include <QWidget>
#include <QtConcurrent>

DataFolder::DataFolder(QWidget* window) : QObject(window)
{
    window->installEventFilter(this);
    connect(&m_claim, &QFutureWatcherBase::finished, this, &DataFolder::decideWhenReady);
    SetPendingDataFolder(this);
    const QString folder = DataDirectory();
    const bool made = MakeDataDirectory();
    m_claim.setFuture(QtConcurrent::run([folder, made] {
        // Temporary files of saves that were killed before their end.
        RemoveLeftoverTemporaries(folder);
        // Another computer may have the folder open.
        return made ? ClaimDataFolder(folder) : DataFolderClaim();
    }));
}

DataFolder::~DataFolder()
{
    if (!m_decided) {
        SetPendingDataFolder(nullptr);
        KeepDataFolderClaim(takeClaim());
    }
}

void DataFolder::Decide()
{
    if (m_decided)
        return;
    m_decided = true;
    SetPendingDataFolder(nullptr);
    Q_EMIT decided(KeepDataFolderClaim(takeClaim()));
}

bool DataFolder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // Queued: the picture is finished and on the screen first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_painted = true;
                decideWhenReady();
            },
            Qt::QueuedConnection);
    }
    return false;
}

void DataFolder::decideWhenReady()
{
    // The window is not kept waiting for a slow disk: the claim's end decides then.
    if (m_painted && m_claim.isFinished())
        Decide();
}

DataFolderClaim DataFolder::takeClaim()
{
    m_claim.waitForFinished();
    QFuture<DataFolderClaim> claim = m_claim.future();
    return claim.resultCount() > 0 ? claim.takeResult() : DataFolderClaim();
}
