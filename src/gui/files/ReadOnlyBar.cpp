/*
 * Shows a coloured strip across the top of its parent window and makes room by moving the window's
 * direct children down and enlarging the window. showLine sets the text, measures the height at
 * the window's present width and hands it to shiftWindow, which applies only the difference to the
 * shift already in force. Hiding hands over 0 and so undoes the shift. Clicks on the two buttons
 * are passed on as signals.
 */
#include "files/ReadOnlyBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ReadOnlyBar::ReadOnlyBar(QWidget* window)
    : QFrame(window), m_label(new QLabel(this)), m_saveElsewhere(new QPushButton(this)),
      m_takeOver(new QPushButton(this))
{
    setObjectName(QStringLiteral("PanelNurLesen"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette attention = palette();
    attention.setColor(QPalette::Window, QColor(0xff, 0xe0, 0x80));
    attention.setColor(QPalette::WindowText, Qt::black);
    setPalette(attention);

    m_label->setObjectName(QStringLiteral("LabelNurLesen"));
    m_label->setTextFormat(Qt::PlainText);
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    // A long computer or user name wraps rather than being cut off.
    m_label->setWordWrap(true);
    m_saveElsewhere->setObjectName(QStringLiteral("ButtonSpeichernUnter"));
    m_saveElsewhere->setText(QStringLiteral("Speichern &unter …"));
    m_saveElsewhere->setToolTip(QStringLiteral("den Spieltag in einem anderen Ordner speichern"));
    m_saveElsewhere->setAutoDefault(false);
    m_takeOver->setObjectName(QStringLiteral("ButtonTrotzdemOeffnen"));
    m_takeOver->setText(QStringLiteral("&Trotzdem öffnen …"));
    m_takeOver->setToolTip(
        QStringLiteral("den Datenordner übernehmen, wenn Kegloria auf dem anderen Rechner nicht mehr läuft"));
    m_takeOver->setAutoDefault(false);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_saveElsewhere);
    layout->addWidget(m_takeOver);
    connect(m_saveElsewhere, &QPushButton::clicked, this, &ReadOnlyBar::saveElsewhereRequested);
    connect(m_takeOver, &QPushButton::clicked, this, &ReadOnlyBar::takeOverRequested);
    hide();
}

void ReadOnlyBar::showLine(const QString& line, bool offerTakeOver)
{
    m_label->setText(line);
    m_label->setToolTip(line);
    // Set before the height is measured: a hidden button takes no room in the layout and leaves
    // the label more width to wrap in.
    m_takeOver->setVisible(offerTakeOver);
    if (line.isEmpty()) {
        hide();
        shiftWindow(0);
        return;
    }
    const int width = parentWidget()->width();
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry(0, 0, width, height);
    shiftWindow(height);
    show();
    raise();
}

void ReadOnlyBar::shiftWindow(int by)
{
    // Going from a height of 30 to 46 moves the controls by 16 more; hiding then moves them back
    // by 46.
    const int delta = by - m_shift;
    if (delta == 0)
        return;
    QWidget* window = parentWidget();
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Child dialogs are windows with a screen position of their own and must stay where they
        // are.
        if (child != this && !child->isWindow())
            child->move(child->x(), child->y() + delta);
    }
    window->setFixedSize(window->width(), window->height() + delta);
    m_shift = by;
}
