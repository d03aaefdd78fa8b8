/*
 * Shows a modal message box with a sound and returns the code of the pressed button. The kind is
 * first brought into the known range, then an installed hook may answer in place of the box;
 * otherwise the kind picks icon, caption, sound and buttons. The hook lives in one static variable
 * that SetMessageHook replaces and ShowMessageWithBeep reads on each call.
 */
#include "MessageBox.h"

#include "StartUp.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

#ifdef KEGLORIA_HAVE_CANBERRA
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

void playSound(const char* soundId)
{
#ifdef KEGLORIA_HAVE_CANBERRA
    // Created at the first message and kept for later ones; a failed creation is remembered, so it
    // is tried once only and the beep below takes over.
    static ca_context* context = nullptr;
    static bool unusable = false;
    if (!context && !unusable)
        unusable = ca_context_create(&context) != CA_SUCCESS;
    if (context && ca_context_play(context, 0, CA_PROP_EVENT_ID, soundId, nullptr) == CA_SUCCESS)
        return;
#else
    Q_UNUSED(soundId);
#endif
    QApplication::beep();
}

} // namespace

int ShowMessageWithBeep(MessageKind kind, const QString& text, QWidget* parent)
{
    // Done before the hook is asked, so that the hook too sees only known kinds. Relies on
    // MessageInformation being the lowest value and MessagePlain the highest.
    if (kind < MessageInformation || kind > MessagePlain)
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
    const bool question = kind == MessageConfirmation || kind == MessageWarning;
    if (question) {
        choices = {{"&Ja", QMessageBox::YesRole, AnswerYes}, {"&Nein", QMessageBox::NoRole, AnswerNo}};
        if (kind == MessageWarning)
            choices.push_back({"Abbrechen", QMessageBox::RejectRole, AnswerCancel});
    } else {
        choices = {{"OK", QMessageBox::AcceptRole, AnswerOk}};
    }
    // Order matters: the front button becomes the default and, for questions, the back one answers
    // Escape: Nein for a confirmation, Abbrechen for a warning.
    std::vector<std::pair<QPushButton*, int>> buttons;
    for (const Choice& c : choices)
        buttons.emplace_back(box.addButton(QString::fromUtf8(c.caption), c.role), c.code);
    box.setDefaultButton(buttons.front().first);
    if (question)
        box.setEscapeButton(buttons.back().first);

    // exec() blocks until the box is closed, so the sound has to start before it.
    playSound(style.soundId);
    // Covers a wait cursor that a caller may have set; the restore after exec() brings it back.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();

    for (const auto& [button, code] : buttons)
        if (box.clickedButton() == button)
            return code;
    // Closed without a button (only possible where Escape has no button).
    return kind == MessageWarning ? AnswerCancel : (kind == MessageConfirmation ? AnswerNo : AnswerOk);
}

void SetMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}
