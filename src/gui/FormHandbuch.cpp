#include "FormHandbuch.h"

#include "ui_FormHandbuch.h"

#include <QPushButton>
#include <QTextBrowser>

// The resources live in the static GUI library; their registration must be pulled in.
static void initManualResources()
{
    Q_INIT_RESOURCE(manual);
}

TFormHandbuch::TFormHandbuch(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_ui(std::make_unique<Ui::TFormHandbuch>())
{
    initManualResources();
    m_ui->setupUi(this);
    m_ui->TextBrowserHandbuch->setSource(QUrl(QStringLiteral("qrc:/handbuch/handbuch.html")));
    // Links are followed here, so that only the manual's own places can ever be shown.
    connect(m_ui->TextBrowserHandbuch, &QTextBrowser::anchorClicked, this, &TFormHandbuch::linkClicked);
    connect(m_ui->ButtonSchliessenHandbuch, &QPushButton::clicked, this, &QDialog::accept);
    m_ui->TextBrowserHandbuch->setFocus();
}

TFormHandbuch::~TFormHandbuch() = default;

void TFormHandbuch::linkClicked(const QUrl& url)
{
    QTextBrowser* browser = m_ui->TextBrowserHandbuch;
    const QUrl page = browser->source().adjusted(QUrl::RemoveFragment);
    const QUrl target = browser->source().resolved(url);
    if (target.adjusted(QUrl::RemoveFragment) == page && target.hasFragment())
        browser->scrollToAnchor(target.fragment());
}

void ShowManual(QWidget* parent)
{
    TFormHandbuch manual(parent);
    manual.exec();
}
