// The program's command line: --help, --version and anything else end the program before it
// starts a window, a link or a power-off path.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Starts the built program as a child process and judges it only by exit status, standard output,
// standard error and what it leaves in its home folder.
class TestProgramOptions : public QObject
{
    Q_OBJECT
private slots:
    void answersAndEndsBeforeAnythingStarts_data();
    void answersAndEndsBeforeAnythingStarts();
    void withoutADisplayEndsWithStatusOneAndSaysWhy_data();
    void withoutADisplayEndsWithStatusOneAndSaysWhy();
};

void TestProgramOptions::answersAndEndsBeforeAnythingStarts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    // out and err are texts expected within standard output and standard error; an empty one means
    // that stream must stay empty.
    QTest::addColumn<QString>("err");
    const QString usage = u"Usage: NXSXEServerMessages [--help | --version]"_s;
    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{u"-h"_s} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{u"--version"_s} << 0 << u"NXSXEServerMessages 3.0.2\n"_s
                               << QString();
    QTest::newRow("-v") << QStringList{u"-v"_s} << 0 << u"NXSXEServerMessages 3.0.2\n"_s << QString();
    // Any option or argument the program does not know ends it with status 2, the complaint and
    // the usage on standard error, and nothing on standard output.
    QTest::newRow("unknown option") << QStringList{u"--connect"_s} << 2 << QString()
                                    << u"Unknown option 'connect'."_s;
    // Qt's own -platform option gets the same refusal as any unknown option, so the command line
    // cannot choose a platform plugin.
    QTest::newRow("Qt's own option") << QStringList{u"-platform"_s, u"offscreen"_s} << 2 << QString()
                                     << u"Unknown option 'platform'."_s;
    QTest::newRow("an argument") << QStringList{u"project.nxp"_s} << 2 << QString()
                                 << u"unexpected argument 'project.nxp'"_s;
}

void TestProgramOptions::answersAndEndsBeforeAnythingStarts()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // A program that went on would need this display and these buses, and find none of them.
    const QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"DISPLAY"_s, u":nowhere"_s);
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, u"unix:path=%1/no-bus"_s.arg(home.path()));
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=%1/no-bus"_s.arg(home.path()));
    // Info messages in the norvex category are switched on, so any log line the program wrote
    // would reach standard error.
    environment.insert(u"QT_LOGGING_RULES"_s, u"norvex.info=true"_s);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home.path());
    program.start(QStringLiteral(NX_PROGRAM_PATH), arguments);
    QVERIFY(program.waitForFinished(10000));
    const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // QVERIFY2 prints both streams when the exit code differs.
    QVERIFY2(program.exitCode() == exitCode, qPrintable(stdOut + stdErr));
    if (out.isEmpty())
        QVERIFY(stdOut.isEmpty());
    else
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
    if (err.isEmpty()) {
        QVERIFY2(stdErr.isEmpty(), qPrintable(stdErr));
    } else {
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
        QVERIFY2(stdErr.contains(u"Usage: "_s), qPrintable(stdErr));
        // With info logging on, this proves that no log line slips in among the error texts.
        QVERIFY2(!stdErr.contains(u"norvex"_s), qPrintable(stdErr));
    }
    // Nothing was written: no settings, no release description.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestProgramOptions::withoutADisplayEndsWithStatusOneAndSaysWhy_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    // Three ways to lack a display: an X display name that no server answers, neither a platform
    // nor a display set, and a Wayland socket name that does not exist.
    QTest::newRow("X display that does not answer") << u"xcb"_s << u":nowhere"_s << QString();
    QTest::newRow("no display at all") << QString() << QString() << QString();
    QTest::newRow("Wayland socket that does not exist") << u"wayland"_s << QString() << u"nowhere-0"_s;
}

// Qt alone would abort (status 134) with a text about platform plugins.
void TestProgramOptions::withoutADisplayEndsWithStatusOneAndSaysWhy()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    // In a folder of its own, with settings that keep the server and the maker's site on loopback.
    const QTemporaryDir folder;
    const QString program = QDir(folder.path()).filePath(u"NXSXEServerMessages"_s);
    QVERIFY(QFile::copy(QStringLiteral(NX_PROGRAM_PATH), program));
    QFile settings(QDir(folder.path()).filePath(u"NXMessages.ini"_s));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[Server]\nHost=127.0.0.1\nPort=9\n[Maker]\nURL=http://127.0.0.1:9\n");
    settings.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Clears whatever display the test itself runs under, so only the row's values reach the
    // program.
    for (const QString &name : {u"QT_QPA_PLATFORM"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s})
        environment.remove(name);
    if (!platform.isEmpty())
        environment.insert(u"QT_QPA_PLATFORM"_s, platform);
    if (!display.isEmpty())
        environment.insert(u"DISPLAY"_s, display);
    if (!wayland.isEmpty())
        environment.insert(u"WAYLAND_DISPLAY"_s, wayland);
    // HOME, the runtime folder and both D-Bus addresses point into the temporary folder, where no
    // bus socket is created, so the program reaches neither the user's session nor the system's
    // services.
    environment.insert(u"HOME"_s, folder.path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, folder.path());
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, u"unix:path=%1/no-bus"_s.arg(folder.path()));
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=%1/no-bus"_s.arg(folder.path()));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(folder.path());
    run.start(program, {});
    QVERIFY(run.waitForFinished(20000));
    const QString stdErr = QString::fromLocal8Bit(run.readAllStandardError());
    // A crash or abort shows as QProcess::CrashExit, so it fails here before the exit code is even
    // read.
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    // Only status 1 passes, and standard error must give the reason in words.
    QVERIFY2(run.exitCode() == 1, qPrintable(stdErr));
    QVERIFY2(stdErr.contains(u"NXSXEServerMessages needs a graphical session (X11 or Wayland)"_s),
             qPrintable(stdErr));
}

QTEST_MAIN(TestProgramOptions)
#include "tst_ProgramOptions.moc"
