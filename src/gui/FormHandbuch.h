#pragma once

#include <QDialog>
#include <memory>

namespace Ui
{
class TFormHandbuch;
}

// The program's manual: our own HTML from the resources, with a table of contents.
class TFormHandbuch : public QDialog
{
    Q_OBJECT
public:
    explicit TFormHandbuch(QWidget* parent = nullptr);
    ~TFormHandbuch() override;

private:
    void linkClicked(const QUrl& url);

    std::unique_ptr<Ui::TFormHandbuch> m_ui;
};

void ShowManual(QWidget* parent = nullptr);
