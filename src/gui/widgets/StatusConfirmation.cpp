/*
 * Keeps one message label per top-level window and shows short texts in it that vanish by
 * themselves. Each text starts a single-shot timer; when that runs out, an animation takes the
 * label's opacity from 1 to 0 and then hides it. The label is found again by its object name, so
 * nothing outside the window has to remember it, and it is deleted with the window.
 */
#include "widgets/StatusConfirmation.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>

namespace
{

constexpr int DefaultHoldMs = 4000;
constexpr int DefaultFadeMs = 1200;
int holdMs = DefaultHoldMs;
int fadeMs = DefaultFadeMs;

// The lookup casts a direct child label of this name to StatusLine, so no other label placed
// directly in a window may carry the name.
const QString LabelName = QStringLiteral("LabelStatusMeldung");

// Runs the line's fade; a new text restarts it.
class StatusLine : public QLabel
{
public:
    explicit StatusLine(QWidget* window) : QLabel(window)
    {
        setObjectName(LabelName);
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::ToolTipBase);
        setForegroundRole(QPalette::ToolTipText);
        setFrameShape(QFrame::StyledPanel);
        setMargin(3);
        // It only tells: clicks go to what lies below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        m_opacity = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_opacity);
        m_hold.setSingleShot(true);
        QObject::connect(&m_hold, &QTimer::timeout, this, [this] { m_fade.start(); });
        m_fade.setTargetObject(m_opacity);
        m_fade.setPropertyName("opacity");
        m_fade.setStartValue(1.0);
        m_fade.setEndValue(0.0);
        QObject::connect(&m_fade, &QPropertyAnimation::finished, this, &QWidget::hide);
    }

    void tell(const QString& text)
    {
        // A stopped animation does not emit finished(), so an interrupted fade cannot hide the new
        // text. The opacity must be set back by hand, as it stays where the fade stopped.
        m_fade.stop();
        m_opacity->setOpacity(1.0);
        setText(text);
        QWidget* window = parentWidget();
        const int width = window->width() - 8;
        // Needs the new text in place, since the height depends on how it wraps at this width.
        const int height = heightForWidth(width);
        setGeometry(4, window->height() - height - 4, width, height);
        show();
        raise();
        // The times are read at each message, so a change by a test acts from the next one on.
        m_fade.setDuration(fadeMs);
        m_hold.start(holdMs);
    }

private:
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QTimer m_hold;
    QPropertyAnimation m_fade;
};

} // namespace

void ShowStatusConfirmation(QWidget* window, const QString& text)
{
    if (!window)
        return;
    window = window->window();
    auto* line = static_cast<StatusLine*>(StatusConfirmationLabel(window));
    if (!line)
        line = new StatusLine(window);
    line->tell(text);
}

void ConfirmExport(QWidget* window, const QString& path)
{
    ShowStatusConfirmation(window, QStringLiteral("Gespeichert: ") + QDir::toNativeSeparators(path));
}

QLabel* StatusConfirmationLabel(QWidget* window)
{
    return window ? window->window()->findChild<QLabel*>(LabelName, Qt::FindDirectChildrenOnly) : nullptr;
}

void SetStatusConfirmationTimesForTesting(int hold, int fade)
{
    // Zero and negative values both bring back the default.
    holdMs = hold > 0 ? hold : DefaultHoldMs;
    fadeMs = fade > 0 ? fade : DefaultFadeMs;
}
