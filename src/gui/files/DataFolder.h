#pragma once

#include "files/DataFolderLock.h"

#include <QFutureWatcher>
#include <QObject>

class QWidget;

// The data folder as the program starts with it. What may wait for the disk (removing the
// temporary files that interrupted saves left, taking the folder's lock) runs on the thread
// pool while the main window is made. The lock is decided right after the window's first
// picture, or earlier when something asks whether the folder may be written.
class DataFolder : public QObject
{
    Q_OBJECT
public:
    // Starts at once; `window` is shown afterwards.
    explicit DataFolder(QWidget* window);
    // Not yet decided: the claim is still kept, so that its lock is given back in order.
    ~DataFolder() override;

    // Keeps the claim now, waiting for the disk if need be, and tells `decided`; only once.
    void Decide();

Q_SIGNALS:
    // The lock's refusal: empty when the folder is this program's to write.
    void decided(const QString& refusal);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void decideWhenReady();
    DataFolderClaim takeClaim();

    QFutureWatcher<DataFolderClaim> m_claim;
    bool m_painted = false;
    bool m_decided = false;
};
