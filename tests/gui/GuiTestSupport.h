#pragma once

#include "TestEnvironment.h"
#include "files/FileChoice.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QLocale>
#include <QScopeGuard>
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

// A control by its name; a missing one is named in the test's output.
template <typename T> T* child(QWidget* parent, const char* name)
{
    T* widget = parent->findChild<T*>(QLatin1String(name));
    if (!widget)
        qWarning("no child %s", name);
    return widget;
}

// The text of a label, such as the main window's panels.
inline QString panel(QWidget* parent, const char* name)
{
    return parent->findChild<QLabel*>(QLatin1String(name))->text();
}

// Where a click into a cell lands, in the view's viewport.
inline QPoint cellCenter(QTableView* view, int row, int column)
{
    return view->visualRect(view->model()->index(row, column)).center();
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
