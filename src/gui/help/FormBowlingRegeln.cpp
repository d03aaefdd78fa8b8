#include "help/FormBowlingRegeln.h"
#include "ui_FormBowlingRegeln.h"

#include "print/Printing.h"
#include "RulesText.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QWindow>
#include <QtMath>

namespace
{

QPixmap paintedPrinterGlyph()
{
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor outline(60, 60, 60);
    // Paper coming in at the back.
    p.setPen(QPen(outline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    // Body.
    p.setBrush(QColor(170, 170, 175));
    QPainterPath body;
    body.addRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
    p.drawPath(body);
    // Printed sheet at the front.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    p.setPen(QPen(QColor(40, 90, 200), 1));
    p.drawLine(QPointF(6, 12.5), QPointF(10, 12.5));
    // Power light.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 180, 75));
    p.drawEllipse(QPointF(12.5, 8.5), 0.9, 0.9);
    return glyph;
}

QIcon printerIcon()
{
    return QIcon::fromTheme(QStringLiteral("document-print"), QIcon(paintedPrinterGlyph()));
}

} // namespace

TFormRegelBox::TFormRegelBox(RuleVariant variant, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFormRegelBox>()), m_variant(variant)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    widenForLongestLine();
    setFixedSize(size());
    m_ui->ButtonDruckRegeln->setIcon(printerIcon());
    m_ui->ButtonOKRegeln->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(m_ui->ButtonDruckRegeln, &QPushButton::clicked, this, &TFormRegelBox::ButtonDruckRegelnClick);
    connect(m_ui->ButtonOKRegeln, &QPushButton::clicked, this, &QDialog::accept);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TFormRegelBox::noteFocusWindow);
}

TFormRegelBox::~TFormRegelBox() = default;

void TFormRegelBox::widenForLongestLine()
{
    // The desktop's font is wider than the one the layout was made for: the memo grows until
    // every rules line fits on one row, so the text reads as it prints.
    QPlainTextEdit* memo = m_ui->MemoRegeln;
    const QFontMetrics metrics(memo->font());
    int longest = 0;
    for (const QString& line : RulesLines(m_variant))
        longest = qMax(longest, metrics.horizontalAdvance(line));
    const int needed = longest + 2 * memo->frameWidth() + memo->verticalScrollBar()->sizeHint().width() +
                       2 * qCeil(memo->document()->documentMargin()) + metrics.averageCharWidth();
    const int extra = qMax(0, needed - memo->width());
    memo->resize(memo->width() + extra, memo->height());
    m_ui->ButtonOKRegeln->move(m_ui->ButtonOKRegeln->x() + extra, m_ui->ButtonOKRegeln->y());
    resize(width() + extra, height());
}

void TFormRegelBox::noteFocusWindow(QWindow* window)
{
    if (window && window == windowHandle())
        return;
    bool own = false;
    for (QWindow* w = window ? window->transientParent() : nullptr; w && !own; w = w->transientParent())
        own = w == windowHandle();
    m_returnFromOwnWindow = own;
}

bool TFormRegelBox::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        if (!m_returnFromOwnWindow)
            FormActivate();
        m_returnFromOwnWindow = false;
    }
    return QDialog::event(event);
}

void TFormRegelBox::showEvent(QShowEvent* event)
{
    // The text is there from the first paint on, before the window manager activates the dialog.
    FormActivate();
    QDialog::showEvent(event);
}

void TFormRegelBox::FormActivate()
{
    QPlainTextEdit* memo = m_ui->MemoRegeln;
    memo->setPlainText(RulesLines(m_variant).join(QLatin1Char('\n')));
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::Start);
    memo->setTextCursor(cursor);
    memo->ensureCursorVisible();
}

void TFormRegelBox::ButtonDruckRegelnClick()
{
    // Neither button can be pressed while the rules print, also while a box asks about a PDF.
    m_ui->ButtonOKRegeln->setEnabled(false);
    m_ui->ButtonDruckRegeln->setEnabled(false);
    const auto enableAgain = qScopeGuard([this] {
        m_ui->ButtonOKRegeln->setEnabled(true);
        m_ui->ButtonDruckRegeln->setEnabled(true);
    });
    // The memo's lines as the user sees them now, whatever happens to the memo while a box is open.
    QStringList lines;
    const QTextDocument* text = m_ui->MemoRegeln->document();
    if (!text->isEmpty())
        for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
            lines << block.text();
    PrintRules(this, windowTitle(), lines);
}

int ShowRules(RuleVariant variant, QWidget* parent)
{
    TFormRegelBox dialog(variant, parent);
    dialog.exec();
    return 1;
}
