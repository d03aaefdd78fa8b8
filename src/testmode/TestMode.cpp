/*
 * Turns environment variables into test hooks: a lock folder, an intro video, an event log and an
 * early end. SetUpTestModeFromEnvironment needs an existing QApplication, because the StartUpProbe
 * becomes its child and event filter. Window events, the message hook and WriteTestModeLine all
 * write through that one probe, so their lines stand in the log in the order they happened.
 * Without a probe, WriteTestModeLine does nothing.
 */
#include "TestMode.h"

#include "app/FormBowlingIntro.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "app/SingleInstance.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

namespace
{

// Watches the windows of the process for the tests and the start-up benchmark.
class StartUpProbe : public QObject
{
public:
    StartUpProbe(const QString& logPath, bool quitOnPaint)
        : QObject(qApp), m_log(logPath), m_quitOnPaint(quitOnPaint)
    {
        if (!logPath.isEmpty())
            m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }

    void write(const QString& line)
    {
        if (m_log.isOpen())
            m_log.write((line + QLatin1Char('\n')).toUtf8());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Child widgets are shown and painted too; only top-level windows are logged.
        if (!widget || !widget->isWindow())
            return false;
        const bool isIntro = qobject_cast<TFormIntro*>(widget) != nullptr;
        if (event->type() == QEvent::Show) {
            write(QStringLiteral("shown %1 %2x%3")
                      .arg(widget->objectName())
                      .arg(widget->width())
                      .arg(widget->height()));
        } else if (!m_painted.contains(widget->objectName())) {
            // Remembered by object name, so each name is logged as painted once, while every
            // showing is logged.
            m_painted.append(widget->objectName());
            write(QStringLiteral("painted ") + widget->objectName());
            // The filter runs before the window gets its paint event; queued, the quit waits until
            // that event has been handled.
            if (m_quitOnPaint && !isIntro)
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QFile m_log;
    bool m_quitOnPaint;
    QStringList m_painted;
};

StartUpProbe* theProbe = nullptr;

} // namespace

void WriteTestModeLine(const QString& line)
{
    if (theProbe)
        theProbe->write(line);
}

void SetUpTestModeFromEnvironment()
{
    const QString lockRoot = qEnvironmentVariable("KEGLORIA_TEST_LOCK_ROOT");
    if (!lockRoot.isEmpty())
        SetInstanceLockRootForTesting(lockRoot);
    const QString introVideo = qEnvironmentVariable("KEGLORIA_TEST_INTRO_VIDEO");
    if (!introVideo.isEmpty())
        TFormIntro::SetStartUpVideoForTesting(introVideo);
    const QString logPath = qEnvironmentVariable("KEGLORIA_TEST_MESSAGES");
    const bool quitOnPaint = qEnvironmentVariable("KEGLORIA_TEST_QUIT_ON_PAINT") == QLatin1String("1");
    // The lock folder and the intro video above take effect even when no probe is wanted.
    if (logPath.isEmpty() && !quitOnPaint)
        return;
    auto* probe = new StartUpProbe(logPath, quitOnPaint);
    theProbe = probe;
    qApp->installEventFilter(probe);
    probe->write(QStringLiteral("datadir ") + DataDirectory());
    // With only the quit request set, no message hook is installed.
    if (!logPath.isEmpty()) {
        SetMessageHook([probe](MessageKind kind, const QString& text) {
            probe->write(QStringLiteral("message %1 %2").arg(int(kind)).arg(text));
            if (kind == MessageKind::CautiousConfirmation)
                return MessageAnswer::No;
            return kind == MessageKind::Confirmation || kind == MessageKind::Warning ? MessageAnswer::Yes
                                                                                     : MessageAnswer::Ok;
        });
    }
}
