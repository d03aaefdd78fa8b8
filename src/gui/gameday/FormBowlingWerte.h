#pragma once

#include "Money.h"
#include "Tariffs.h"

#include <QDialog>
#include <memory>

struct GameDay;

namespace Ui
{
class TFormWerteDialog;
}

// Changes one rate in steps of two cents between 0,02 and 0,50 EUR.
class TFormWerteDialog : public QDialog
{
    Q_OBJECT
public:
    TFormWerteDialog(GameDay& day, RateKind valueKind, QWidget* parent = nullptr);
    ~TFormWerteDialog() override;

    Cents editedValue() const { return m_editedValue; }

public Q_SLOTS:
    void SpinButtonWerteUpClick();
    void SpinButtonWerteDownClick();
    // "OK": stores the value into the rate of the kind.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormActivate();
    void showValue();
    Cents* rateOfKind();

    std::unique_ptr<Ui::TFormWerteDialog> m_ui;
    GameDay& m_day;
    RateKind m_valueKind;
    Cents m_editedValue = 0;
};

// Shows the dialog modally; the value when closed with "OK", else 0.
Cents ShowValueChangeDialog(GameDay& day, RateKind valueKind, QWidget* parent = nullptr);
