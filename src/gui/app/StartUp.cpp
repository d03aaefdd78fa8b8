#include "app/StartUp.h"

#include "CheckedFile.h"
#include "files/DataFolderLock.h"
#include "app/FormBowlingIntro.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "app/SingleInstance.h"
#include "app/UserInterface.h"
#include "VersionInfo.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QWidget>

#include <thread>

namespace
{

constexpr int LastPictureMilliseconds = 500;

// Hands the data folder's claim over to the main thread right after the main window's first
// picture, or earlier when something asks whether the folder may be written.
class DataFolderTaking : public QObject
{
public:
    DataFolderTaking(QWidget* window, std::function<void(const QString&)> taken)
        : QObject(window), m_taken(std::move(taken))
    {
        window->installEventFilter(this);
        SetDataFolderClaimPending([this] { handOver(); });
        const QString folder = DataDirectory();
        const bool made = MakeDataDirectory();
        m_worker = std::thread([this, folder, made] {
            // Temporary files of saves that were killed before their end.
            RemoveLeftoverTemporaries(folder);
            // Another computer may have the folder open.
            m_claim = made ? ClaimDataFolder(folder) : DataFolderClaim();
        });
    }

    ~DataFolderTaking() override
    {
        // Ended before the first picture: the lock is still kept, so that it is given back in order.
        if (!m_handedOver) {
            SetDataFolderClaimPending(nullptr);
            KeepDataFolderClaim(settledClaim());
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the picture is finished and on the screen first.
            QMetaObject::invokeMethod(this, &DataFolderTaking::handOver, Qt::QueuedConnection);
        }
        return false;
    }

private:
    // Waits for the worker only when the disk has been slower than the window.
    DataFolderClaim settledClaim()
    {
        if (m_worker.joinable())
            m_worker.join();
        return std::move(m_claim);
    }

    void handOver()
    {
        if (m_handedOver)
            return;
        m_handedOver = true;
        SetDataFolderClaimPending(nullptr);
        m_taken(KeepDataFolderClaim(settledClaim()));
    }

    std::function<void(const QString&)> m_taken;
    std::thread m_worker;
    // The worker's alone until it has been joined.
    DataFolderClaim m_claim;
    bool m_handedOver = false;
};

} // namespace

void SetUpApplication()
{
    // The application name also names the user's data folder of an installed copy. No
    // display name: X11 would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("kegloria"));
    QApplication::setApplicationVersion(VersionInfo().FileVersion);
    QGuiApplication::setDesktopFileName(QStringLiteral("kegloria"));
    Q_INIT_RESOURCE(mainwindow);
    QApplication::setWindowIcon(QIcon(ResourcePicture(QStringLiteral(":/mainwindow/kegloria-64.png"))));
    SetUpUserInterface();
}

bool StartUp()
{
    if (!IsFirstInstance(ProgramTitle()))
        return false;
    if (IsDevEnvironmentRunning())
        return true;

    TFormIntro intro;
    intro.show();
    QApplication::processEvents();
    if (intro.PlayIntroVideo())
        WaitMilliseconds(LastPictureMilliseconds);
    intro.hide();
    return true;
}

void TakeDataFolderBeside(QWidget* window, std::function<void(const QString& refusal)> taken)
{
    new DataFolderTaking(window, std::move(taken));
}
