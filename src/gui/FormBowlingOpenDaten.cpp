#include "FormBowlingOpenDaten.h"
#include "ui_FormBowlingOpenDaten.h"

#include "KeyboardViews.h"
#include "Platform.h"

#include <QDir>
#include <QStyle>

QString GameDayFilePattern()
{
    return QStringLiteral("Bowling_????????") + QStringLiteral(".BWL");
}

TFormOpenFile::TFormOpenFile(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::TFormOpenFile>())
{
    m_ui->setupUi(this);
    // Fixed dialog frame with a title but no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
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
}

TFormOpenFile::~TFormOpenFile() = default;

void TFormOpenFile::FormCreate()
{
    m_folder = DataDirectory();
    m_ui->DirListBoxDaten->setText(QDir::toNativeSeparators(m_folder));
    // Files copied from other systems may carry other letter case. Links are left out: only
    // files that lie in the data folder itself are offered.
    QDir dir(m_folder);
    dir.setNameFilters({GameDayFilePattern()});
    dir.setFilter(QDir::Files | QDir::NoSymLinks);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    m_ui->FileListBoxDaten->addItems(dir.entryList());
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
