/*
 * Steps one rate of the game day up or down and writes it back on OK. The kind passed to the
 * constructor selects the tariff through rateOfKind; FormActivate copies it into m_editedValue,
 * and the spin buttons and arrow keys change that copy alone. accept stores the copy through the
 * same lookup, so cancelling leaves the tariff untouched.
 */
#include "gameday/FormBowlingWerte.h"

#include "GameDay.h"
#include "Tariffs.h"
#include "ui_FormBowlingWerte.h"

#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>

namespace
{

constexpr Cents Step = 2;
constexpr Cents LowerLimit = 2;
constexpr Cents UpperLimit = 50;

} // namespace

TFormWerteDialog::TFormWerteDialog(GameDay& day, RateKind valueKind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_ui(std::make_unique<Ui::TFormWerteDialog>()), m_day(day), m_valueKind(valueKind)
{
    m_ui->setupUi(this);
    connect(m_ui->SpinButtonWerteUp, &QToolButton::clicked, this, &TFormWerteDialog::SpinButtonWerteUpClick);
    connect(m_ui->SpinButtonWerteDown, &QToolButton::clicked, this,
            &TFormWerteDialog::SpinButtonWerteDownClick);
    connect(m_ui->ButtonOKWert, &QPushButton::clicked, this, &TFormWerteDialog::accept);
    connect(m_ui->ButtonAbbruchWert, &QPushButton::clicked, this, &TFormWerteDialog::reject);
    m_ui->EditWert->installEventFilter(this);

    // Sizes for the font in use; the classic sizes are the least.
    const QFontMetrics fm(font());
    const int width = std::max(166, fm.horizontalAdvance(QStringLiteral("Geben Sie einen neuen Wert")) + 16);
    QLabel* label = m_ui->LabelWert;
    label->setFixedWidth(width - 8);
    label->setGeometry(4, 4, width - 8, std::max(26, label->heightForWidth(width - 8)));
    const int editWidth = std::max(64, fm.horizontalAdvance(MoneyText(50, MoneyStyle::Grid)) + 12);
    const int editHeight = std::max(21, m_ui->EditWert->sizeHint().height());
    const int rowTop = label->geometry().bottom() + 1 + 6;
    const int spinWidth = std::max(15, fm.height());
    // Centres the field and the spin button, 1 apart, as one group: a width of 166 with 64 and 15
    // gives a left edge of 43.
    const int editLeft = (width - editWidth - spinWidth - 1) / 2;
    m_ui->EditWert->setGeometry(editLeft, rowTop, editWidth, editHeight);
    m_ui->SpinButtonWerte->setGeometry(editLeft + editWidth + 1, rowTop, spinWidth, editHeight);
    const int buttonHeight = std::max(24, m_ui->ButtonOKWert->sizeHint().height());
    const int buttonTop = rowTop + editHeight + 11;
    // The 12 are three margins of 4: left, between and right. At 166 each button is 77 wide, and
    // the second runs from 85 to 162.
    const int buttonWidth = (width - 12) / 2;
    m_ui->ButtonOKWert->setGeometry(4, buttonTop, buttonWidth, buttonHeight);
    m_ui->ButtonAbbruchWert->setGeometry(8 + buttonWidth, buttonTop, buttonWidth, buttonHeight);
    setFixedSize(width, buttonTop + buttonHeight + 5);

    FormActivate();
}

TFormWerteDialog::~TFormWerteDialog() = default;

// Returns a pointer into the game day, so writing through it changes the tariff at once. Kinds
// without a rate give null, which callers have to check.
Cents* TFormWerteDialog::rateOfKind()
{
    switch (m_valueKind) {
    case RateKind::Pins:
        return &m_day.Tariffs.PinRate;
    case RateKind::Strikes:
        return &m_day.Tariffs.StrikeRate;
    case RateKind::Fouls:
        return &m_day.Tariffs.FoulRate;
    case RateKind::Verstoss:
        return &m_day.Tariffs.ViolationFee;
    case RateKind::Name:
    case RateKind::Betrag:
        break;
    }
    return nullptr;
}

void TFormWerteDialog::FormActivate()
{
    const int title = int(m_valueKind);
    // The kind doubles as an index into ColumnTitles; the range check keeps a kind without a title
    // from reading past the end.
    if (title >= 0 && title < int(ColumnTitles.size()))
        setWindowTitle(windowTitle() + ColumnTitles[size_t(title)]);
    const Cents* rate = rateOfKind();
    // The stored rate is taken as it is; the limits take effect only when a step crosses them.
    m_editedValue = rate ? *rate : LowerLimit;
    if (title >= int(RateKind::Pins) && title <= int(RateKind::Verstoss)) {
        showValue();
        m_ui->EditWert->setFocus();
    }
}

void TFormWerteDialog::showValue()
{
    m_ui->EditWert->setText(MoneyText(m_editedValue, MoneyStyle::Grid));
}

// A step past the limit lands on it: 49 becomes 51 and is cut to 50.
void TFormWerteDialog::SpinButtonWerteUpClick()
{
    m_editedValue += Step;
    if (m_editedValue > UpperLimit)
        m_editedValue = UpperLimit;
    showValue();
}

// Odd rates keep their own steps until the limit: 5 goes to 3, and then to 2 instead of 1.
void TFormWerteDialog::SpinButtonWerteDownClick()
{
    m_editedValue -= Step;
    if (m_editedValue < LowerLimit)
        m_editedValue = LowerLimit;
    showValue();
}

void TFormWerteDialog::accept()
{
    if (Cents* rate = rateOfKind())
        *rate = m_editedValue;
    QDialog::accept();
}

bool TFormWerteDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow keys step as the spin button does.
    if (watched == m_ui->EditWert && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up) {
            SpinButtonWerteUpClick();
            // Consumed, so the line edit does not act on the key as well.
            return true;
        }
        if (key == Qt::Key_Down) {
            SpinButtonWerteDownClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

Cents ShowValueChangeDialog(GameDay& day, RateKind valueKind, QWidget* parent)
{
    TFormWerteDialog dialog(day, valueKind, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.editedValue() : 0;
}
