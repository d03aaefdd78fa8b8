/*
 * Measures push buttons by text, icon and style margins and lays them out in one row.
 * ButtonRowWidth adds up the same content widths that PlaceButtonRow falls back on, so a span of
 * at least that width holds the whole row.
 */
#include "files/FormGeometry.h"

#include <QPushButton>
#include <QStyle>

#include <algorithm>

int ButtonContentWidth(const QPushButton* button)
{
    // As QPushButton::sizeHint() measures it, before the style widens short buttons.
    const QStyle* style = button->style();
    return button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() +
           (button->icon().isNull() ? 0 : button->iconSize().width() + 4) +
           style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
}

int ButtonRowWidth(const QList<QPushButton*>& buttons, int gap)
{
    int width = gap * (int(buttons.size()) - 1);
    for (const QPushButton* button : buttons)
        width += ButtonContentWidth(button);
    return width;
}

int PlaceButtonRow(const QList<QPushButton*>& buttons, int left, int right, int top, int height, int gap)
{
    // The list must hold at least one button, because the count is a divisor below.
    const int count = int(buttons.size());
    int widest = 0;
    for (const QPushButton* button : buttons)
        widest = std::max(widest, ButtonContentWidth(button));
    // Equal buttons where the room allows, else each as wide as it needs and the rest shared.
    const int equal = (right - left - gap * (count - 1)) / count;
    const int spare = std::max(0, right - left - ButtonRowWidth(buttons, gap));
    int x = left;
    for (int i = 0; i < count; ++i) {
        // With 0 to 320, gap 10 and contents 60, 80 and 130, an equal share is 100, too little for
        // 130; the spare 30 gives widths 70, 90 and 140.
        const int width = widest <= equal ? equal : ButtonContentWidth(buttons[i]) + spare / count;
        buttons[i]->setGeometry(x, top, width, height);
        x += width + gap;
    }
    return x - gap;
}
