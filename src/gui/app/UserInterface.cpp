/*
 * Applies the program's look and window behaviour through three objects that live as long as the
 * application: a translator, a proxy style and an event filter on qApp. SetUpUserInterface
 * installs them once; after that Qt calls the style and the filter by itself. The picture
 * functions stand apart from this and read PNG resources on request, with ShownPicture choosing
 * the file and ResourcePicture decoding it.
 */
#include "app/UserInterface.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOption>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

namespace
{

constexpr int HintDelayMilliseconds = 100;

// Hints come up quickly, as the cashiers are used to. A focused button gets a frame inside
// its border: the style alone marks it no differently from the default button.
class ProgramStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return HintDelayMilliseconds;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton || !(option->state & State_HasFocus))
            return;
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, hence 4 on the right and bottom against 3. In an 80 pixel wide button the frame
        // runs from x = 3 to 76, three pixels free on both sides.
        const QRect inside = option->rect.adjusted(3, 3, -4, -4);
        painter->save();
        painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(inside);
        painter->restore();
    }
};

class WindowManners : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The native window's show comes last, when the widget has its final size.
        if (event->type() == QEvent::Show && watched->isWindowType()) {
            const auto* handle = static_cast<QWindow*>(watched);
            // The filter is handed the native window, so its widget is found through windowHandle.
            // Menus, tool tips and other window types stay where Qt puts them.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                const Qt::WindowType type = window->windowType();
                if (window->windowHandle() == handle && (type == Qt::Window || type == Qt::Dialog)) {
                    // Styles mark the focus only once the keyboard has moved it; the cashier
                    // must see it from the start, also after a mouse click.
                    window->setAttribute(Qt::WA_KeyboardFocusChange);
                    centreOnScreen(window);
                    break;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void centreOnScreen(QWidget* window)
    {
        const QScreen* screen = window->screen();
        if (!screen)
            return;
        // pos() and frameGeometry() both include the frame, so their difference is the way from
        // the window's corner to its centre. On a 1920x1080 area with centre (959, 539), a 400x300
        // window moves to (760, 390), wherever it was.
        window->move(screen->availableGeometry().center() - window->frameGeometry().center() + window->pos());
    }
};

} // namespace

bool LoadQtGermanTranslations()
{
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void SetUpUserInterface()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    LoadQtGermanTranslations();
    QApplication::setStyle(new ProgramStyle);
    qApp->installEventFilter(new WindowManners(qApp));
}

QPixmap ResourcePicture(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap ShownPicture(const QString& name, QSize shown, qreal pixelRatio)
{
    // The product is rounded to whole pixels: 84x89 at a ratio of 1.25 looks for the copy named
    // 105x111.
    const QSize pixels = shown * pixelRatio;
    const QString sized =
        QStringLiteral(":/mainwindow/%1-%2x%3.png").arg(name).arg(pixels.width()).arg(pixels.height());
    return ResourcePicture(QFileInfo::exists(sized) ? sized
                                                    : QStringLiteral(":/mainwindow/%1.png").arg(name));
}
