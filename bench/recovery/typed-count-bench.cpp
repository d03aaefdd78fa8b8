// How long a typed count takes to reach the screen now that every change also writes the
// recovery file (one small file and one fsync): Return in the count's editor to the grid's
// paint, and on until the recovery file is on the disk. The data folder is a folder of the
// disk the bench runs on (argument 1, default the current folder), not a memory file system.
#include "CheckedFile.h"
#include "gameday/FormKegloria.h"
#include "GameDay.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "RecoveryFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

class PaintProbe : public QObject
{
public:
    qint64 paintedAt = -1;
    QElapsedTimer* clock = nullptr;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && paintedAt < 0)
            paintedAt = clock->nsecsElapsed();
        return false;
    }
};

void report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %6.2f ms   90%% %6.2f ms   max %6.2f ms\n", what, ms[ms.size() / 2],
                ms[ms.size() * 9 / 10], ms.back());
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir folder(
        QFileInfo(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")).absoluteFilePath() +
        QStringLiteral("/recovery-bench-XXXXXX"));
    if (!folder.isValid())
        return 1;
    SetDataDirectoryForTesting(folder.path() + QLatin1Char('/'));
    // A box would stop the bench: it is told and answered instead.
    SetMessageHook([](MessageKind, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return int(AnswerOk);
    });

    GameDay day;
    TFormBowling window(day);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.DataFolderTaken(QString());
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowActive(&window);
    auto* grid = window.findChild<QTableView*>(QStringLiteral("StringGridErgebnis"));
    PaintProbe probe;
    QElapsedTimer clock;
    probe.clock = &clock;
    grid->viewport()->installEventFilter(&probe);

    const int rounds = 200;
    std::vector<double> toPaint, toDisk, writeAlone;
    for (int i = 0; i < rounds; ++i) {
        const QModelIndex cell = grid->model()->index(1 + i % 16, 1 + i % 3);
        grid->setFocus();
        grid->setCurrentIndex(cell);
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        QTest::keyClicks(editor, QString::number(100 + i));
        QCoreApplication::processEvents();
        const QDateTime before = QFileInfo(window.recoveryFilePath()).lastModified();
        probe.paintedAt = -1;
        clock.start();
        QTest::keyClick(editor, Qt::Key_Return);
        // Until the window has painted the count and the recovery file has been written.
        while (probe.paintedAt < 0 || QFileInfo(window.recoveryFilePath()).lastModified() == before) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (clock.elapsed() > 2000)
                break;
        }
        toDisk.push_back(clock.nsecsElapsed() / 1e6);
        toPaint.push_back(probe.paintedAt / 1e6);
        if (cell.data().toString() != QString::number(100 + i)) {
            std::fprintf(stderr, "count not taken in round %d\n", i);
            return 1;
        }
    }
    // The write on its own, as every change makes it.
    const QByteArray bytes = EncodeRecoveryFile(
        RecoveryState{day, QStringLiteral("Bowling-Ergebnisse"), {}, QDateTime::currentDateTime()});
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        if (!WriteFileReplacing(window.recoveryFilePath(), bytes).Written)
            return 1;
        writeAlone.push_back(t.nsecsElapsed() / 1e6);
    }

    std::printf("%d typed counts, data folder %s (%d bytes of recovery file)\n", rounds,
                qPrintable(folder.path()), int(bytes.size()));
    report("Return to the grid's paint", toPaint);
    report("Return to paint and recovery file on disk", toDisk);
    report("recovery file write alone (write + fsync)", writeAlone);
    window.close();
    return 0;
}
