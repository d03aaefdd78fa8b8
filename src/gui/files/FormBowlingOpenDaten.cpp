#include "files/FormBowlingOpenDaten.h"
#include "ui_FormBowlingOpenDaten.h"

#include "files/FormGeometry.h"
#include "widgets/KeyboardViews.h"
#include "GameDayFile.h"
#include "Platform.h"

#include <QDir>
#include <QScrollBar>
#include <QStyle>

TFormOpenFile::TFormOpenFile(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::TFormOpenFile>())
{
    m_ui->setupUi(this);
    // Fixed dialog frame with a title but no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_ui->ButtonOKDatei->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_ui->ButtonAbbruchDatei->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    MakeBrowseOnly(m_ui->FileListBoxDaten);

    connect(m_ui->ButtonOKDatei, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->ButtonAbbruchDatei, &QPushButton::clicked, this, &QDialog::reject);
    // Enter or a double click loads the file under the cursor, even when the keyboard only
    // made it current without selecting it.
    connect(m_ui->FileListBoxDaten, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        item->setSelected(true);
        accept();
    });

    FormCreate();
    arrangeControls();
}

TFormOpenFile::~TFormOpenFile() = default;

// The designed places and sizes, grown where the font needs more room.
void TFormOpenFile::arrangeControls()
{
    const QFontMetrics fm(font());
    QListWidget* list = m_ui->FileListBoxDaten;
    const int rows = 8;
    // Every file name whole, beside the scroll bar when there are more files than rows.
    const int scrollBar = list->count() > rows ? list->verticalScrollBar()->sizeHint().width() : 0;
    const int listWidth = std::max(164, list->sizeHintForColumn(0) + scrollBar + 2 * list->frameWidth());
    const QList<QPushButton*> buttons{m_ui->ButtonOKDatei, m_ui->ButtonAbbruchDatei};
    const int width = std::max({168, listWidth + 4, ButtonRowWidth(buttons, 4) + 8});

    QLabel* heading = m_ui->LabelDialogText;
    heading->setGeometry(2, 4, width - 4, std::max(29, heading->heightForWidth(width - 4)));
    const int listTop = heading->geometry().bottom() + 1 + 4;
    list->setGeometry(2, listTop, width - 4,
                      std::max(144, rows * list->sizeHintForRow(0) + 2 * list->frameWidth()));
    const int buttonTop = list->geometry().bottom() + 1 + 8;
    const int buttonHeight = std::max(26, fm.height() + 8);
    PlaceButtonRow(buttons, 4, width - 4, buttonTop, buttonHeight, 4);
    setFixedSize(width, buttonTop + buttonHeight + 4);
}

void TFormOpenFile::FormCreate()
{
    m_folder = DataDirectory();
    m_ui->DirListBoxDaten->setText(QDir::toNativeSeparators(m_folder));
    // Files copied from other systems may carry other letter case. Links are left out: only
    // files that lie in the data folder itself are offered.
    QDir dir(m_folder);
    dir.setFilter(QDir::Files | QDir::NoSymLinks);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList names = dir.entryList();
    names.removeIf([](const QString& name) { return !IsGameDayFileName(name); });
    m_ui->FileListBoxDaten->addItems(names);
    m_ui->FileListBoxDaten->setFocus();
}

QString TFormOpenFile::selectedPath() const
{
    const QList<QListWidgetItem*> selected = m_ui->FileListBoxDaten->selectedItems();
    if (selected.isEmpty())
        return {};
    return m_folder + selected.first()->text();
}

QString ChooseLoadFile(QWidget* parent)
{
    TFormOpenFile dialog(parent);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedPath() : QString();
}
