#include "widgets/MessageBox.h"

#include "VersionInfo.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

#ifdef KEGLORIA_HAVE_CANBERRA
#include <QLibrary>
#include <canberra.h>
#endif

namespace
{

MessageHook& messageHook()
{
    static MessageHook hook;
    return hook;
}

struct KindStyle {
    QMessageBox::Icon icon;
    const char* caption; // nullptr: the application title
    const char* soundId;
};

KindStyle styleOf(MessageKind kind)
{
    switch (kind) {
    case MessageConfirmation:
    case MessageCautiousConfirmation:
        return {QMessageBox::Question, "Bestätigen", "dialog-question"};
    case MessageWarning:
        return {QMessageBox::Warning, "Warnung", "dialog-warning"};
    case MessageError:
        return {QMessageBox::Critical, "Fehler", "dialog-error"};
    case MessagePlain:
        return {QMessageBox::NoIcon, nullptr, "bell"};
    case MessageInformation:
        break;
    }
    return {QMessageBox::Information, "Information", "dialog-information"};
}

#ifdef KEGLORIA_HAVE_CANBERRA
// The sound library and its audio stack are loaded at the first sound, not at start-up.
class EventSounds
{
public:
    bool play(const char* soundId)
    {
        if (!m_context && !m_unusable)
            m_unusable = !open();
        return m_context && m_play(m_context, 0, CA_PROP_EVENT_ID, soundId, nullptr) == CA_SUCCESS;
    }

private:
    bool open()
    {
        QLibrary library(QStringLiteral("canberra"), 0);
        const auto create =
            reinterpret_cast<decltype(&ca_context_create)>(library.resolve("ca_context_create"));
        m_play = reinterpret_cast<decltype(&ca_context_play)>(library.resolve("ca_context_play"));
        return create && m_play && create(&m_context) == CA_SUCCESS;
    }

    ca_context* m_context = nullptr;
    decltype(&ca_context_play) m_play = nullptr;
    bool m_unusable = false;
};
#endif

void playSound(const char* soundId)
{
#ifdef KEGLORIA_HAVE_CANBERRA
    static EventSounds sounds;
    if (sounds.play(soundId))
        return;
#else
    Q_UNUSED(soundId);
#endif
    QApplication::beep();
}

} // namespace

int ShowMessageWithBeep(MessageKind kind, const QString& text, QWidget* parent)
{
    if (kind < MessageInformation || kind > MessageCautiousConfirmation)
        kind = MessageInformation;
    if (messageHook())
        return messageHook()(kind, text);

    const KindStyle style = styleOf(kind);
    QMessageBox box(parent);
    box.setIcon(style.icon);
    box.setWindowTitle(style.caption ? QString::fromUtf8(style.caption) : ProgramTitle());
    box.setTextFormat(Qt::PlainText);
    // Lines are separated by carriage returns in the program's texts.
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);

    struct Choice {
        const char* caption;
        QMessageBox::ButtonRole role;
        int code;
    };
    std::vector<Choice> choices;
    const bool question =
        kind == MessageConfirmation || kind == MessageWarning || kind == MessageCautiousConfirmation;
    if (question) {
        choices = {{"&Ja", QMessageBox::YesRole, AnswerYes}, {"&Nein", QMessageBox::NoRole, AnswerNo}};
        if (kind == MessageWarning)
            choices.push_back({"Abbrechen", QMessageBox::RejectRole, AnswerCancel});
    } else {
        choices = {{"OK", QMessageBox::AcceptRole, AnswerOk}};
    }
    std::vector<std::pair<QPushButton*, int>> buttons;
    for (const Choice& c : choices)
        buttons.emplace_back(box.addButton(QString::fromUtf8(c.caption), c.role), c.code);
    box.setDefaultButton(kind == MessageCautiousConfirmation ? buttons.back().first : buttons.front().first);
    if (question)
        box.setEscapeButton(buttons.back().first);

    playSound(style.soundId);
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();

    for (const auto& [button, code] : buttons)
        if (box.clickedButton() == button)
            return code;
    // Closed without a button (only possible where Escape has no button).
    if (kind == MessageWarning)
        return AnswerCancel;
    return question ? AnswerNo : AnswerOk;
}

void SetMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}
