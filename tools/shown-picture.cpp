// Scales a picture to the size a label shows it at, the way QLabel with scaledContents does
// (smooth, ignoring the aspect ratio), so that the label can show the file as it is.
// Usage: shown-picture in.png width height out.png
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s in.png width height out.png\n", argv[0]);
        return 2;
    }
    const QImage in(QString::fromLocal8Bit(argv[1]));
    if (in.isNull())
        return 1;
    // QPixmap keeps pictures premultiplied; the label scales that.
    const QImage shown =
        in.convertToFormat(QImage::Format_ARGB32_Premultiplied)
            .scaled(std::atoi(argv[2]), std::atoi(argv[3]), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return shown.save(QString::fromLocal8Bit(argv[4]), "PNG") ? 0 : 1;
}
