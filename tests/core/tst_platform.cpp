#include "Platform.h"

#include <QTest>

class TestPlatform : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dataDirectory_data();
    void dataDirectory();
};

void TestPlatform::dataDirectory_data()
{
    QTest::addColumn<bool>("besideExists");
    QTest::addColumn<bool>("programDirWritable");
    QTest::addColumn<QString>("chosen");
    const QString beside = QStringLiteral("/opt/kegloria/DATEN/");
    const QString user = QStringLiteral("/home/kasse/.local/share/kegloria/DATEN/");
    // An existing folder is always the one, also when it cannot be written: its game days
    // must not disappear from the program.
    QTest::newRow("existing, program folder writable") << true << true << beside;
    QTest::newRow("existing, program folder read-only") << true << false << beside;
    QTest::newRow("none, program folder writable") << false << true << beside;
    QTest::newRow("none, program folder read-only (installed)") << false << false << user;
}

void TestPlatform::dataDirectory()
{
    QFETCH(bool, besideExists);
    QFETCH(bool, programDirWritable);
    QFETCH(QString, chosen);
    QCOMPARE(ChooseDataDirectory(QStringLiteral("/opt/kegloria"), besideExists, programDirWritable,
                                 QStringLiteral("/home/kasse/.local/share/kegloria")),
             chosen);
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
