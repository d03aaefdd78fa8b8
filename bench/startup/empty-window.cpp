// The yardstick for the start-up benchmark: an empty Qt Widgets window of a given size
// that ends after its first paint, as Kegloria does in its measuring mode.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstdlib>
#include <string>

class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    EmptyWindow window;
    window.resize(argc > 2 ? std::atoi(argv[1]) : 640, argc > 2 ? std::atoi(argv[2]) : 480);
    // "label": one line of text, so that the window pays for loading the fonts, as any
    // window with text does.
    if (argc > 3 && std::string(argv[3]) == "label")
        (new QLabel(QStringLiteral("Kassenstand"), &window))->move(10, 10);
    window.show();
    return app.exec();
}
