/*
 * Fills the box with the program's name, version and data folder, and opens the manual or the
 * folder setting from its buttons. The folder text is built once at the start and again after the
 * setting returns, because a new choice can add a second folder to it.
 */
#include "help/FormInfo.h"

#include "files/FormDatenordner.h"
#include "help/FormHandbuch.h"
#include "Platform.h"
#include "TextProcedures.h"
#include "VersionInfo.h"
#include "ui_FormInfo.h"

#include <QApplication>
#include <QDir>

TFormInfo::TFormInfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::TFormInfo>())
{
    m_ui->setupUi(this);
    m_ui->LabelProgramm->setText(SpreadLetters(QStringLiteral("Kegloria")).trimmed());
    m_ui->LabelVersion->setText(VersionCaptionText());
    connect(m_ui->ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->ButtonHandbuch, &QPushButton::clicked, this, [this] { ShowManual(this); });
    connect(m_ui->ButtonDatenordner, &QPushButton::clicked, this, [this] {
        ShowDataFolderSetting(this);
        ShowDataFolder();
    });
    ShowDataFolder();
    // Enter and Space still close the box; the manual is one Alt+H away.
    m_ui->ButtonOK->setFocus();
}

void TFormInfo::ShowDataFolder()
{
    QString text =
        QStringLiteral("Die Spieltage werden gespeichert in:\n") + QDir::toNativeSeparators(DataDirectory());
    const QString next = DataDirectoryAtNextStart();
    // Cleaned paths are compared, so "/data/kegeln/" and "/data/kegeln" count as the same folder
    // and add no second entry.
    if (!next.isEmpty() && QDir::cleanPath(next) != QDir::cleanPath(DataDirectory()))
        text += QStringLiteral("\nab dem nächsten Start in:\n") + QDir::toNativeSeparators(next);
    m_ui->LabelDatenverzeichnis->setText(text);
    // The size is taken anew after each change of the text, since a box of fixed size would not
    // grow for the two added lines.
    setFixedSize(sizeHint());
}

TFormInfo::~TFormInfo() = default;

void ShowProgramInfo(QWidget* parent)
{
    TFormInfo box(parent);
    box.exec();
}
