/*
 * Shows the HTML manual in a modal dialog and picks the chapter that fits a given window. An event
 * filter on the application turns F1 into a call of ShowManual, with the chapter that
 * ManualChapterOf finds by object name. ShowManual hands over the chapter before the dialog is
 * visible, so it is stored first and scrolled to after the show event.
 */
#include "help/FormHandbuch.h"

#include "ui_FormHandbuch.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

// The resources live in the static GUI library; their registration must be pulled in.
static void initManualResources()
{
    // The macro needs the global namespace, so this function cannot move into the unnamed one
    // below.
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
    // Only a place on the current page is followed: "#kasse" resolves to the page's own address
    // plus a fragment and scrolls, while another page or a link without a fragment is left alone
    // here.
    if (target.adjusted(QUrl::RemoveFragment) == page && target.hasFragment())
        browser->scrollToAnchor(target.fragment());
}

void TFormHandbuch::ShowChapter(const QString& chapter)
{
    m_chapter = chapter;
    // Before the dialog is shown the chapter is only remembered, and showEvent does the scrolling.
    // An empty chapter leaves an open manual where it is.
    if (isVisible() && !chapter.isEmpty())
        m_ui->TextBrowserHandbuch->scrollToAnchor(chapter);
}

void TFormHandbuch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once the page is laid out at the window's size.
    if (!m_chapter.isEmpty())
        QTimer::singleShot(0, this, [this] { m_ui->TextBrowserHandbuch->scrollToAnchor(m_chapter); });
}

void ShowManual(QWidget* parent, const QString& chapter)
{
    TFormHandbuch manual(parent);
    manual.ShowChapter(chapter);
    manual.exec();
}

QString ManualChapterOf(const QWidget* window)
{
    static const QHash<QString, QString> chapters{
        {QStringLiteral("FormBowling"), QStringLiteral("hauptfenster")},
        {QStringLiteral("FormSpielAnsicht"), QStringLiteral("hauptfenster")},
        {QStringLiteral("FormWerteDialog"), QStringLiteral("hauptfenster")},
        {QStringLiteral("FormSpielerDialog"), QStringLiteral("abend")},
        {QStringLiteral("FormPinEingabe"), QStringLiteral("pineingabe")},
        {QStringLiteral("FormOpenFile"), QStringLiteral("speichern")},
        {QStringLiteral("FormSaveFile"), QStringLiteral("speichern")},
        {QStringLiteral("TFormRegelBox"), QStringLiteral("drucken")},
        {QStringLiteral("FormSaison"), QStringLiteral("saison")},
        {QStringLiteral("FormKasse"), QStringLiteral("kasse")},
        {QStringLiteral("FormKassenbuch"), QStringLiteral("kasse")},
        {QStringLiteral("FormDatenordner"), QStringLiteral("daten")},
    };
    // A small dialog of a window (a payment, a file choice) belongs to that window's chapter.
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        const auto chapter = chapters.constFind(w->window()->objectName());
        if (chapter != chapters.cend())
            return *chapter;
        // Going to the top of this window lets the loop's step leave it. An unlisted box whose
        // parent lies in FormKasse finds nothing in the first round and "kasse" in the second.
        w = w->window();
    }
    return {};
}

namespace
{

class ManualKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The application's filter also sees events of objects that are no widgets, and the cast
        // to QWidget below relies on this check.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        // The pin entry's F1 lists the throw marks; the manual does not open over itself.
        if (window->objectName() == QLatin1String("FormPinEingabe"))
            return false;
        if (qobject_cast<TFormHandbuch*>(window))
            return true;
        // This returns only when the manual is closed, as exec runs its own event loop. F1 pressed
        // in the manual meanwhile comes back to this filter and is swallowed by the check above.
        ShowManual(window, ManualChapterOf(window));
        return true;
    }
};

} // namespace

void InstallManualKey()
{
    static QPointer<ManualKey> installed;
    // A second call changes nothing. The application owns the filter, and the QPointer turns null
    // when it is deleted.
    if (installed || !qApp)
        return;
    installed = new ManualKey(qApp);
    qApp->installEventFilter(installed);
}
