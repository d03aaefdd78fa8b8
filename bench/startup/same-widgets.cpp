// A second yardstick for the start-up benchmark: the main window's own form with its pictures,
// icons and cell texts, but none of the program behind it (no game day, no cash computation,
// no data folder, no translations). What Kegloria needs beyond this is the program's own
// share; what this needs beyond the empty window is the price of the window itself.
#include "ui_FormKegloria.h"

#include <QApplication>
#include <QImageReader>
#include <QStandardItemModel>

#include <cstdlib>

namespace
{

QPixmap picture(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

class Window : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(mainwindow);
    QApplication::setWindowIcon(QIcon(picture(QStringLiteral(":/mainwindow/kegloria-64.png"))));
    Window window;
    Ui::TFormBowling ui;
    ui.setupUi(&window);
    ui.ImageBowling->setPixmap(picture(QStringLiteral(":/mainwindow/bowling.png")));
    const std::pair<QPushButton*, const char*> icons[] = {
        {ui.ButtonNamen, "namen"},   {ui.ButtonLaden, "laden"},   {ui.ButtonSpeichern, "speichern"},
        {ui.ButtonDruck, "drucken"}, {ui.ButtonEnde, "ende"},     {ui.ButtonRegeln, "regeln"},
        {ui.ButtonInfo, "info"},     {ui.ButtonSaison, "saison"}, {ui.ButtonKasse, "kasse"}};
    for (const auto& [button, name] : icons)
        button->setIcon(QIcon(picture(QStringLiteral(":/mainwindow/%1.png").arg(QLatin1String(name)))));
    // Seventeen rows each: the titles, then sixteen players.
    const std::pair<QTableView*, int> grids[] = {
        {ui.StringGridErgebnis, 4}, {ui.StringGridZwischenSumme, 3}, {ui.StringGridBetrag, 1}};
    for (const auto& [grid, columns] : grids) {
        auto* model = new QStandardItemModel(17, columns, grid);
        for (int row = 0; row < 17; ++row)
            for (int column = 0; column < columns; ++column)
                model->setItem(row, column,
                               new QStandardItem(row == 0       ? QStringLiteral("STRIKES")
                                                 : columns != 4 ? QStringLiteral("0,00 EUR")
                                                 : column == 0  ? QStringLiteral("Spieler %1").arg(row)
                                                                : QStringLiteral("0")));
        grid->setModel(model);
    }
    window.resize(argc > 2 ? std::atoi(argv[1]) : 782, argc > 2 ? std::atoi(argv[2]) : 451);
    window.show();
    return app.exec();
}
