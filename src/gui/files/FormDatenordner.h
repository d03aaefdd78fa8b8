#pragma once

#include <QDialog>
#include <memory>

namespace Ui
{
class TFormDatenordner;
}

// Chooses the data folder, for instance one that several computers share. The choice is a
// setting of this computer's user and holds from the next start on: the running program stays
// with the folder it has open and locked.
class TFormDatenordner : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDatenordner(QWidget* parent = nullptr);
    ~TFormDatenordner() override;

private Q_SLOTS:
    void ButtonDatenordnerWaehlenClick();
    void ButtonDatenordnerStandardClick();
    void ButtonDatenordnerOKClick();

private:
    std::unique_ptr<Ui::TFormDatenordner> m_ui;
};

void ShowDataFolderSetting(QWidget* parent = nullptr);
