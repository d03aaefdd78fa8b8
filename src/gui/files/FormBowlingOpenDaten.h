#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui
{
class TFormOpenFile;
}

// Lists the game-day files of the data folder for loading.
class TFormOpenFile : public QDialog
{
    Q_OBJECT
public:
    explicit TFormOpenFile(QWidget* parent = nullptr);
    ~TFormOpenFile() override;

    // The full path of the selected file, or empty when none is selected.
    QString selectedPath() const;

private:
    void arrangeControls();
    void FormCreate();

    std::unique_ptr<Ui::TFormOpenFile> m_ui;
    QString m_folder;
};

// Shows the dialog modally; the chosen file's full path when confirmed with "Laden" and
// a file is selected, else empty.
QString ChooseLoadFile(QWidget* parent = nullptr);
