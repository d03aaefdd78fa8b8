/*
 * Shows modal message boxes with a sound and turns the pressed button into an answer. The kind of
 * message selects icon, caption and sound from one table and the buttons from another; the box
 * then runs in its own event loop until it is closed. An installed hook takes the place of all
 * this and answers at once. Sounds go through libcanberra where it is built in and otherwise, or
 * when it fails, through the application beep.
 */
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

// A function-local static is built on first use, so the hook can be set or asked for at any time
// without depending on the order of static initialisation.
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

// Information leaves the switch and shares the final return, which also gives the function a
// result for values outside the list.
KindStyle styleOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Confirmation:
    case MessageKind::CautiousConfirmation:
        return {QMessageBox::Question, "Bestätigen", "dialog-question"};
    case MessageKind::Warning:
        return {QMessageBox::Warning, "Warnung", "dialog-warning"};
    case MessageKind::Error:
        return {QMessageBox::Critical, "Fehler", "dialog-error"};
    case MessageKind::Plain:
        return {QMessageBox::NoIcon, nullptr, "bell"};
    case MessageKind::Information:
        break;
    }
    return {QMessageBox::Information, "Information", "dialog-information"};
}

#ifdef KEGLORIA_HAVE_CANBERRA
// The sound library and its audio stack are loaded at the first sound, not at start-up.
class EventSounds
{
public:
    // Returns false when the sound could not be started, so that the caller can beep instead. A
    // failed open() is remembered in m_unusable and not tried again at each message.
    bool play(const char* soundId)
    {
        if (!m_context && !m_unusable)
            m_unusable = !open();
        return m_context && m_play(m_context, 0, CA_PROP_EVENT_ID, soundId, nullptr) == CA_SUCCESS;
    }

private:
    bool open()
    {
        // QLibrary does not unload in its destructor, so the resolved functions stay valid after
        // this local object is gone.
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

MessageAnswer ShowMessageWithBeep(MessageKind kind, const QString& text, QWidget* parent)
{
    if (kind < MessageKind::Information || kind > MessageKind::CautiousConfirmation)
        kind = MessageKind::Information;
    // The kind is already put in range here, so a hook sees the same kind the box would use.
    if (messageHook())
        return messageHook()(kind, text);

    const KindStyle style = styleOf(kind);
    QMessageBox box(parent);
    box.setIcon(style.icon);
    box.setWindowTitle(style.caption ? QString::fromUtf8(style.caption) : ProgramTitle());
    // Qt would otherwise guess the format and could render a text that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    // Lines are separated by carriage returns in the program's texts.
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);

    struct Choice {
        const char* caption;
        QMessageBox::ButtonRole role;
        MessageAnswer answer;
    };
    std::vector<Choice> choices;
    const bool question = kind == MessageKind::Confirmation || kind == MessageKind::Warning ||
                          kind == MessageKind::CautiousConfirmation;
    if (question) {
        choices = {{"&Ja", QMessageBox::YesRole, MessageAnswer::Yes},
                   {"&Nein", QMessageBox::NoRole, MessageAnswer::No}};
        if (kind == MessageKind::Warning)
            choices.push_back({"Abbrechen", QMessageBox::RejectRole, MessageAnswer::Cancel});
    } else {
        choices = {{"OK", QMessageBox::AcceptRole, MessageAnswer::Ok}};
    }
    // The box may arrange its buttons in the platform's order, so answers are matched by pointer
    // and not by position.
    std::vector<std::pair<QPushButton*, MessageAnswer>> buttons;
    for (const Choice& c : choices)
        buttons.emplace_back(box.addButton(QString::fromUtf8(c.caption), c.role), c.answer);
    // The last button is "Nein" for a cautious question, because only a warning adds "Abbrechen"
    // behind it.
    box.setDefaultButton(kind == MessageKind::CautiousConfirmation ? buttons.back().first
                                                                   : buttons.front().first);
    // Escape and the window's close button thus give "Nein", or "Abbrechen" for a warning.
    if (question)
        box.setEscapeButton(buttons.back().first);

    playSound(style.soundId);
    // A caller may have set a wait cursor; the arrow is stacked on it for the time of the box and
    // taken off again after it.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();

    for (const auto& [button, answer] : buttons)
        if (box.clickedButton() == button)
            return answer;
    // Closed without a button (only possible where Escape has no button).
    if (kind == MessageKind::Warning)
        return MessageAnswer::Cancel;
    return question ? MessageAnswer::No : MessageAnswer::Ok;
}

void SetMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}
