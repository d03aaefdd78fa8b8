#pragma once

#include <QDialog>
#include <memory>

namespace Ui
{
class TFormInfo;
}

// About the program: its name, version and what it does.
class TFormInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TFormInfo(QWidget* parent = nullptr);
    ~TFormInfo() override;

private:
    // Where the game days are, and where they will be from the next start when another
    // folder was chosen.
    void ShowDataFolder();

    std::unique_ptr<Ui::TFormInfo> m_ui;
};

void ShowProgramInfo(QWidget* parent = nullptr);
