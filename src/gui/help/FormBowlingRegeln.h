#pragma once

#include "Tariffs.h"

#include <QDialog>
#include <memory>

namespace Ui
{
class TFormRegelBox;
}

// The club rules of a variant in an editable memo, with a button to print them.
class TFormRegelBox : public QDialog
{
    Q_OBJECT
public:
    explicit TFormRegelBox(RuleVariant variant, QWidget* parent = nullptr);
    ~TFormRegelBox() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void ButtonDruckRegelnClick();

private:
    void FormActivate();
    void noteFocusWindow(QWindow* window);
    void widenForLongestLine();

    std::unique_ptr<Ui::TFormRegelBox> m_ui;
    RuleVariant m_variant;
    // A box or file dialog opened over this one hands the activation back: the user's
    // edits of the text survive that.
    bool m_returnFromOwnWindow = false;
};

// Shows the rules dialog modally for the variant; returns 1.
int ShowRules(RuleVariant variant, QWidget* parent = nullptr);
