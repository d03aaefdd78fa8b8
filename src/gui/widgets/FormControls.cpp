/*
 * Reserves room for the longest date a field can show and keeps a group of exclusive buttons to
 * one Tab stop. The date width is found by measuring a sample text, asking the style how much of
 * the size hint is left for text, and adding what is missing to the minimum width. The button
 * group is kept right by signals, so it needs just one call after the buttons exist.
 */
#include "widgets/FormControls.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>

#include <algorithm>

void FitDateField(QDateTimeEdit* edit)
{
    const QFontMetrics fm = edit->fontMetrics();
    // Every digit as wide as the widest one: no date of the format is wider.
    QChar widestDigit = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (fm.horizontalAdvance(QLatin1Char(d)) > fm.horizontalAdvance(widestDigit))
            widestDigit = QLatin1Char(d);
    // Day, month, hour, minute and second all have two digits here, so a format without leading
    // zeros is measured at full length: "d.M.yyyy" gives "31.12.2026", ten characters.
    QString widest =
        edit->locale().toString(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), edit->displayFormat());
    for (QChar& c : widest)
        if (c.isDigit())
            c = widestDigit;
    // The text field's own margins and the cursor, as QLineEdit draws them.
    const int needed = fm.horizontalAdvance(widest) + 6;

    const QSize hint = edit->sizeHint();
    QRect field;
    if (edit->calendarPopup()) {
        QStyleOptionComboBox option;
        option.initFrom(edit);
        option.editable = true;
        option.rect = QRect(QPoint(0, 0), hint);
        field =
            edit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, edit);
    } else {
        QStyleOptionSpinBox option;
        option.initFrom(edit);
        option.buttonSymbols = edit->buttonSymbols();
        option.frame = edit->hasFrame();
        option.rect = QRect(QPoint(0, 0), hint);
        field = edit->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, edit);
    }
    // With a hint of 110, a text field of 74 and 90 needed, the minimum becomes 126; a field of 95
    // leaves it at 110.
    edit->setMinimumWidth(hint.width() + std::max(0, needed - field.width()));
}

void TabToCheckedButton(const QList<QAbstractButton*>& group)
{
    // The list is captured by value because the lambda runs on later toggles, long after the
    // caller's list may be gone.
    const auto update = [group] {
        // With none checked yet, Tab comes to the first.
        const bool anyChecked =
            std::any_of(group.begin(), group.end(), [](auto* b) { return b->isChecked(); });
        for (QAbstractButton* button : group)
            button->setFocusPolicy(button->isChecked() || (!anyChecked && button == group.constFirst())
                                       ? Qt::StrongFocus
                                       : Qt::ClickFocus);
    };
    for (QAbstractButton* button : group)
        QObject::connect(button, &QAbstractButton::toggled, button, update);
    update();
}
