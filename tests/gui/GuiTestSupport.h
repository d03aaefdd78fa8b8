#pragma once

#include "files/FileChoice.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

// Runs `act` on the next modal dialog once it is there and active; a dialog that a failed
// step left open is closed, so that no test hangs.
inline void onNextDialog(std::function<void(QWidget*)> act, int triesLeft = 500)
{
    QTimer::singleShot(triesLeft == 500 ? 0 : 10, [act, triesLeft] {
        QPointer<QWidget> dialog = QApplication::activeModalWidget();
        if (!dialog && triesLeft > 0) {
            // A popup menu's own event loop may still be ending before the dialog opens.
            onNextDialog(act, triesLeft - 1);
            return;
        }
        QVERIFY(dialog);
        [&] {
            // Opened from a mouse press, the offscreen platform leaves it inactive.
            QApplication::setActiveWindow(dialog);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            act(dialog);
        }();
        if (dialog && dialog->isVisible())
            dialog->close();
    });
}

// The German locale and the test paths that the GUI tests work under.
inline void setUpGermanTestEnvironment()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QStandardPaths::setTestModeEnabled(true);
}

// An English desktop until the returned guard ends, then the German test locale again: what
// the windows show must stay German.
[[nodiscard]] inline auto onAnEnglishDesktop()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); });
}

// "Error: text": a message as the tests record it, its kind by name.
inline QString MessageRecord(MessageKind kind, const QString& text)
{
    const char* name = "Information";
    switch (kind) {
    case MessageKind::Information:
        break;
    case MessageKind::Confirmation:
        name = "Confirmation";
        break;
    case MessageKind::Warning:
        name = "Warning";
        break;
    case MessageKind::Error:
        name = "Error";
        break;
    case MessageKind::Plain:
        name = "Plain";
        break;
    case MessageKind::CautiousConfirmation:
        name = "CautiousConfirmation";
        break;
    }
    return QLatin1String(name) + QStringLiteral(": ") + text;
}

// Message boxes are answered with "OK" and their texts collected instead of shown.
inline void collectMessages(QStringList& texts)
{
    texts.clear();
    SetMessageHook([&texts](MessageKind, const QString& text) {
        texts << text;
        return MessageAnswer::Ok;
    });
}

inline void clickChild(QWidget* parent, const char* name)
{
    auto* button = parent->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

inline QTableWidget* gridOf(QWidget* w, const char* name)
{
    return w->findChild<QTableWidget*>(QLatin1String(name));
}

// A grid over a model, such as the main window's.
inline QTableView* viewOf(QWidget* w, const char* name)
{
    return w->findChild<QTableView*>(QLatin1String(name));
}

inline QString cellText(QWidget* w, const char* gridName, int row, int column)
{
    const QAbstractItemModel* model = viewOf(w, gridName)->model();
    return model->index(row, column).data().toString();
}

// Makes the cell current as a click or an arrow key does.
inline void setCurrentCell(QAbstractItemView* view, int row, int column)
{
    view->setCurrentIndex(view->model()->index(row, column));
}

// Every message goes into `messages` instead of a box and is answered with OK.
inline void recordMessages(QStringList& messages)
{
    messages.clear();
    SetMessageHook([&messages](MessageKind, const QString& text) {
        messages << text;
        return MessageAnswer::Ok;
    });
}
