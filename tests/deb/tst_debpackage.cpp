// The Debian package as tools/make-deb.sh builds it from this build's program: what it holds,
// what it depends on, and what lintian, appstreamcli and desktop-file-validate say of it.
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Negative exit codes come from run() itself: -1 for a program that did not start or finish in
// time, -2 for one that crashed.
struct Run {
    int exitCode = -1;
    QString out;
};

// Standard output and error together, as a person at the terminal would read them.
Run run(const QString& program, const QStringList& args, int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // waitForFinished also returns false when the program could not be started, so a missing tool
    // ends here with its reason in the text instead of an exit code.
    if (!p.waitForFinished(timeoutMs))
        return {-1, QStringLiteral("%1 did not finish: %2").arg(program, p.errorString())};
    // exitCode() means something only after a normal exit, hence the separate value for a crash.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAll())};
}

// Returns the names not found on the PATH; an empty list means the package checks can run.
QStringList missingTools()
{
    QStringList missing;
    for (const char* tool :
         {"dpkg-deb", "dpkg-shlibdeps", "lintian", "appstreamcli", "desktop-file-validate"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            missing << QLatin1String(tool);
    return missing;
}

// Without the tools the package checks are skipped; with them, a package that could not be
// built is a failure.
#define REQUIRE_PACKAGE()                                                                                    \
    do {                                                                                                     \
        if (!missingTools().isEmpty())                                                                       \
            QSKIP(qPrintable(QStringLiteral("package tools missing (%1): apt-get install dpkg-dev lintian "  \
                                            "appstream desktop-file-utils")                                  \
                                 .arg(missingTools().join(QStringLiteral(", ")))));                          \
        QVERIFY2(!m_deb.isEmpty(), qPrintable(m_buildLog));                                                  \
    } while (false)

// Both paths lack a leading slash, so that "./" can precede them in the archive listing and the
// unpack folder's path plus "/" on disk.
const QString MetaInfo = QStringLiteral("usr/share/metainfo/io.github.kegloria.kegloria.metainfo.xml");
const QString DesktopEntry = QStringLiteral("usr/share/applications/kegloria.desktop");

} // namespace

// Qt Test runs initTestCase once before the other slots, which then only read the members it
// filled. The manual page check uses none of them and so runs even where the package tools are
// missing.
class TestDebPackage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void manualPageNamesEveryOption();
    void packageHoldsTheProgramAndItsFiles();
    void dependenciesComeFromTheLinkedLibraries();
    void validatorsAcceptThePackage();

private:
    QTemporaryDir m_dir;
    // Stays empty unless the package was both built and unpacked; REQUIRE_PACKAGE reports an empty
    // path as a failure.
    QString m_deb;
    QString m_tree; // the package unpacked
    // What the build script printed, plus dpkg-deb's output if unpacking failed; shown as the
    // reason when m_deb is empty.
    QString m_buildLog;
};

void TestDebPackage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Returning without a failure leaves each package test to report its own skip.
    if (!missingTools().isEmpty())
        return;
    const Run made = run(QStringLiteral(KEGLORIA_SOURCE_DIR "/tools/make-deb.sh"),
                         {QStringLiteral("--build-dir"), QStringLiteral(KEGLORIA_BUILD_DIR),
                          QStringLiteral("--output"), m_dir.path()});
    m_buildLog = made.out;
    // A failure raised here would stop all the tests. With m_deb left empty, only those that need
    // the package fail, and they print the log.
    if (made.exitCode != 0)
        return;
    // The name is put together here, not read from the script's output, so it must follow the
    // script's naming. If it does not, unpacking fails and m_deb is cleared again.
    m_deb = m_dir.filePath(QStringLiteral("kegloria_" KEGLORIA_VERSION "_amd64.deb"));
    m_tree = m_dir.filePath(QStringLiteral("tree"));
    const Run unpacked = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_tree});
    if (unpacked.exitCode != 0) {
        m_buildLog += unpacked.out;
        m_deb.clear();
    }
}

// Each option that --help lists is explained in the manual page.
void TestDebPackage::manualPageNamesEveryOption()
{
    const Run help = run(QStringLiteral(KEGLORIA_PROGRAM), {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // Manual page sources write a hyphen as "\-"; after the replacement "\-\-export\-csv" reads
    // "--export-csv", as in the help text.
    const QString page =
        QString::fromUtf8(readAll(QStringLiteral(KEGLORIA_SOURCE_DIR "/packaging/kegloria.1.in")))
            .replace(QStringLiteral("\\-"), QStringLiteral("-"));
    QVERIFY(!page.isEmpty());
    // Both groups are optional: "  -x, --example" yields both names, "  --example" only the long
    // one, and a more deeply indented line matches with nothing captured.
    const QRegularExpression option(QStringLiteral("^  (-[a-z?])?(?:, )?(--[a-z][a-z-]*)?"),
                                    QRegularExpression::MultilineOption);
    QStringList options;
    for (auto it = option.globalMatch(help.out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (int group : {1, 2})
            if (!m.captured(group).isEmpty())
                options << m.captured(group);
    }
    // Guards the loop below: if the help layout changed and the pattern found no options, an empty
    // list would pass unnoticed.
    QVERIFY2(options.contains(QStringLiteral("--export-csv")), qPrintable(help.out));
    QStringList missing;
    // Names are escaped because "-?" holds a pattern character. The lookahead keeps a longer
    // option from standing in for a shorter one, as "--export-csv" would for "--export".
    for (const QString& o : options)
        if (!page.contains(QRegularExpression(QRegularExpression::escape(o) + QStringLiteral("(?![a-z-])"))))
            missing << o;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    QVERIFY(page.startsWith(QStringLiteral(".TH KEGLORIA 1 ")));
}

void TestDebPackage::packageHoldsTheProgramAndItsFiles()
{
    REQUIRE_PACKAGE();
    const Run listed = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb});
    QCOMPARE(listed.exitCode, 0);
    QStringList files;
    for (const QString& line : listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A listing line holds mode, owner/group, size, date, time and path, so after joining runs
        // of blanks the owner is field 1 and the path field 5.
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        QVERIFY2(fields.size() >= 6, qPrintable(line));
        QCOMPARE(fields.at(1), QStringLiteral("root/root"));
        // Only regular files have a mode starting with "-"; folders are left out of the list, but
        // their owner has been checked above.
        if (fields.at(0).startsWith(QLatin1Char('-')))
            files << fields.at(5);
    }
    // Makes the comparison independent of the archive's order; a new file must be entered below at
    // its sorted place.
    files.sort();
    // The modules lie in the library folder of the architecture, whichever build was packaged.
    QCOMPARE(files, QStringList({
                        "./usr/bin/kegloria",
                        "./usr/lib/x86_64-linux-gnu/kegloria/kegloria-charts.so",
                        "./usr/lib/x86_64-linux-gnu/kegloria/kegloria-intro.so",
                        "./usr/lib/x86_64-linux-gnu/kegloria/kegloria-print.so",
                        "./usr/lib/x86_64-linux-gnu/kegloria/kegloria-window.so",
                        "./usr/share/applications/kegloria.desktop",
                        "./usr/share/doc/kegloria/changelog.gz",
                        "./usr/share/doc/kegloria/copyright",
                        "./usr/share/doc/kegloria/handbuch.html",
                        "./usr/share/icons/hicolor/128x128/apps/kegloria.png",
                        "./usr/share/icons/hicolor/scalable/apps/kegloria.svg",
                        "./usr/share/man/man1/kegloria.1.gz",
                        "./" + MetaInfo,
                    }));
    // The manual the program shows is the one installed beside it.
    QCOMPARE(readAll(m_tree + QStringLiteral("/usr/share/doc/kegloria/handbuch.html")),
             readAll(QStringLiteral(KEGLORIA_SOURCE_DIR "/resources/manual/handbuch.html")));
    // The installed program is the plain one, stripped, and answers like the built one.
    const QString program = m_tree + QStringLiteral("/usr/bin/kegloria");
    QVERIFY(!readAll(program).contains("KEGLORIA_TEST_"));
    const Run version = run(program, {QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // run() merges both output channels, so a stray warning on standard error fails this too.
    QCOMPARE(version.out, QStringLiteral("kegloria " KEGLORIA_VERSION "\n"));
    const Run file = run(QStringLiteral("file"), {program});
    // The file tool is not among the required ones, so without it this check is passed over. The
    // comma matters: ", not stripped" does not contain ", stripped".
    if (file.exitCode == 0)
        QVERIFY2(file.out.contains(QStringLiteral(", stripped")), qPrintable(file.out));
}

void TestDebPackage::dependenciesComeFromTheLinkedLibraries()
{
    REQUIRE_PACKAGE();
    QString fields;
    // Asked for a single field, dpkg-deb prints the bare value without its name, so the lines
    // follow the order of this list.
    for (const char* field : {"Package", "Version", "Architecture", "Depends"})
        fields += run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, QLatin1String(field)}).out;
    const QStringList lines = fields.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // An absent field would shift the lines, so the count is checked before they are read by
    // position.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("kegloria"));
    QCOMPARE(lines.at(1), QStringLiteral(KEGLORIA_VERSION));
    QCOMPARE(lines.at(2), QStringLiteral("amd64"));
    QStringList depends;
    // Drops the version bound: " libc6 (>= 2.34)" becomes "libc6".
    for (const QString& d : lines.at(3).split(QLatin1Char(',')))
        depends << d.trimmed().section(QLatin1Char(' '), 0, 0);
    // The libraries the program links, each with a least version, the SQLite driver that
    // Qt loads only at run time, GStreamer's base plug-ins that Qt's media player needs to
    // start at all, and Qt's German texts for its own dialogs.
    for (const char* package :
         {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6printsupport6",
          "libqt6multimedia6", "libqt6sql6-sqlite", "gstreamer1.0-plugins-base", "qt6-translations-l10n"})
        QVERIFY2(depends.contains(QLatin1String(package)), qPrintable(package + (" in " + lines.at(3))));
    QVERIFY2(lines.at(3).contains(QRegularExpression(QStringLiteral("libqt6widgets6 \\(>= 6\\.\\d"))),
             qPrintable(lines.at(3)));
    // The packaged program must not be linked to Qt's test library.
    QVERIFY2(!depends.contains(QStringLiteral("libqt6test6")), qPrintable(lines.at(3)));
}

void TestDebPackage::validatorsAcceptThePackage()
{
    REQUIRE_PACKAGE();
    const Run desktop =
        run(QStringLiteral("desktop-file-validate"), {m_tree + QLatin1Char('/') + DesktopEntry});
    // The output must be empty as well, so that a mere warning or hint fails the test.
    QVERIFY2(desktop.exitCode == 0 && desktop.out.isEmpty(), qPrintable(desktop.out));

    // With --no-net the links are not fetched, so the result does not depend on a connection; the
    // screenshot is looked up in the source folder below.
    const Run appstream = run(QStringLiteral("appstreamcli"),
                              {QStringLiteral("validate"), QStringLiteral("--no-net"),
                               QStringLiteral("--no-color"), m_tree + QLatin1Char('/') + MetaInfo});
    QVERIFY2(appstream.exitCode == 0, qPrintable(appstream.out));
    // The software centre's entry starts the installed desktop entry and shows our screenshot.
    const QString metainfo = QString::fromUtf8(readAll(m_tree + QLatin1Char('/') + MetaInfo));
    QVERIFY(
        metainfo.contains(QStringLiteral("<launchable type=\"desktop-id\">kegloria.desktop</launchable>")));
    // Captures only the file name after the last slash, which must then exist in docs.
    const QRegularExpressionMatch shot =
        QRegularExpression(QStringLiteral("<image>https://[^<]*/(screenshot-[a-z]+\\.png)</image>"))
            .match(metainfo);
    QVERIFY2(shot.hasMatch(), qPrintable(metainfo));
    QVERIFY(QFile::exists(QStringLiteral(KEGLORIA_SOURCE_DIR "/docs/") + shot.captured(1)));
    // The tag is left open in the search text because further attributes may follow the version.
    QVERIFY(metainfo.contains(QStringLiteral("<release version=\"" KEGLORIA_VERSION "\"")));

    // A display limit of 0 lists every tag, and only errors affect the exit code, so warnings do
    // not fail the test. Lintian gets twice the usual time limit.
    const Run lintian = run(QStringLiteral("lintian"),
                            {QStringLiteral("--tag-display-limit"), QStringLiteral("0"),
                             QStringLiteral("--fail-on"), QStringLiteral("error"), m_deb},
                            240000);
    // Keeps the lines lintian marks as errors; these and the exit code are both checked, with the
    // full output shown on failure.
    const QStringList errors =
        lintian.out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^E: ")));
    QVERIFY2(errors.isEmpty() && lintian.exitCode == 0, qPrintable(lintian.out));
}

QTEST_GUILESS_MAIN(TestDebPackage)
#include "tst_debpackage.moc"
