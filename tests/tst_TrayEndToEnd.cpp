// The real program as a desktop sees it: its tray item and balloons on the session bus, while it
// talks to the simulated Norvex server and the simulated maker's web server.
#include "support/FakeDesktop.h"
#include "support/FakeLogind.h"
#include "support/PrivateBus.h"
#include "support/TempProgramDir.h"
#include "support/VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kBalloonTitle = u"Norvex Server Messages"_s;
const QString kConnected = u"Norvex Server verbonden"_s;
const QString kDisconnected = u"Norvex Server niet verbonden"_s;

} // namespace

class TestTrayEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void trayHintAndBalloonsFollowTheLink();
    void updateCheckFindsTheNewerReleaseBeforeTheIndicatorShows();

private:
    void simulator(const QByteArray &command);
    void readProgramLog();
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs);
    // Time since the program started at which it logged line for the count-th time; -1 if not yet.
    qint64 loggedAt(const QString &line, int count = 1) const;
    // The link state that the tray shows: while a balloon is up, Qt's tooltip carries the balloon's
    // title and text, otherwise the icon's hint.
    QString trayHint() const;
    QString programLog() const { return m_programLog.join(u'\n'); }

    std::unique_ptr<PrivateBus> m_systemBus;
    std::unique_ptr<PrivateBus> m_sessionBus;
    std::unique_ptr<FakeLogind> m_logind;
    std::unique_ptr<FakeDesktop> m_desktop;
    std::unique_ptr<VirtualDisplay> m_display;
    TempProgramDir m_programDir;
    QTemporaryDir m_runtimeDir;
    QProcess m_simulator;
    QProcess m_program;
    QElapsedTimer m_sinceStart;
    QStringList m_programLog;
    QList<qint64> m_loggedAt;
};

void TestTrayEndToEnd::initTestCase()
{
    m_systemBus = std::make_unique<PrivateBus>();
    QVERIFY2(!m_systemBus->address().isEmpty(), qPrintable(m_systemBus->error()));
    m_logind = std::make_unique<FakeLogind>(m_systemBus->address());
    QVERIFY(m_logind->registered());
    m_sessionBus = std::make_unique<PrivateBus>();
    QVERIFY2(!m_sessionBus->address().isEmpty(), qPrintable(m_sessionBus->error()));
    m_desktop = std::make_unique<FakeDesktop>(m_sessionBus->address());
    QVERIFY(m_desktop->registered());
    // Qt offers a tray only to a program on a real windowing system (xcb): the offscreen platform
    // never has one, so the program runs on an X server of the test's own.
    m_display = std::make_unique<VirtualDisplay>();
    QVERIFY2(!m_display->name().isEmpty(), qPrintable(m_display->error()));

    m_simulator.start(QStringLiteral(NX_SIM_PATH),
                      {u"--port"_s, u"0"_s, u"--http-port"_s, u"0"_s, u"--rel"_s, u"3"_s});
    QVERIFY(m_simulator.waitForStarted(5000));
    QString listening;
    QString web;
    QDeadlineTimer deadline(10000);
    while (web.isEmpty() && !deadline.hasExpired()) {
        if (!m_simulator.canReadLine() && !m_simulator.waitForReadyRead(int(deadline.remainingTime())))
            break;
        const QString line = QString::fromUtf8(m_simulator.readLine()).trimmed();
        (listening.isEmpty() ? listening : web) = line;
    }
    const QRegularExpressionMatch port =
        QRegularExpression(u"^listening on 127\\.0\\.0\\.1:(\\d+)$"_s).match(listening);
    QVERIFY2(port.hasMatch(), qPrintable(listening));
    const QRegularExpressionMatch site =
        QRegularExpression(u"^web server on (http://127\\.0\\.0\\.1:\\d+)$"_s).match(web);
    QVERIFY2(site.hasMatch(), qPrintable(web));

    const QString program = m_programDir.file(u"NXSXEServerMessages"_s);
    QVERIFY(QFile::copy(QStringLiteral(NX_PROGRAM_PATH), program));
    m_programDir.write(u"NXMessages.ini"_s,
                       u"[Server]\nHost=127.0.0.1\nPort=%1\n[SDAction]\nGroup=5\nAddress=0\nFunction=Reset\n"
                       u"[Maker]\nURL=%2\n"_s.arg(port.captured(1), site.captured(1))
                           .toUtf8());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"DISPLAY"_s, m_display->name());
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"XDG_CURRENT_DESKTOP"_s);
    // libxkbcommon copies X atom names with strndup from buffers without a terminating zero, as
    // strndup allows; AddressSanitizer's strict string checks would read on to a zero and report it.
    const QString sanitizer = environment.value(u"ASAN_OPTIONS"_s);
    environment.insert(u"ASAN_OPTIONS"_s,
                       sanitizer + (sanitizer.isEmpty() ? u""_s : u":"_s) + u"intercept_strndup=0"_s);
    environment.insert(u"QT_LOGGING_RULES"_s, u"norvex.info=true"_s);
    environment.insert(u"HOME"_s, m_programDir.path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtimeDir.path());
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, m_systemBus->address());
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_sessionBus->address());
    // Only buses that this test started may be the program's: nothing may reach a real logind
    // or the user's desktop.
    QVERIFY2(m_systemBus->isOwnAddress(environment.value(u"DBUS_SYSTEM_BUS_ADDRESS"_s)) &&
                 m_sessionBus->isOwnAddress(environment.value(u"DBUS_SESSION_BUS_ADDRESS"_s)),
             "refusing to run the program against a bus that is not the test's own");
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::SeparateChannels);
    m_program.setReadChannel(QProcess::StandardError);
    m_program.setWorkingDirectory(m_programDir.path());
    m_sinceStart.start();
    m_program.start(program, {});
    QVERIFY(m_program.waitForStarted(5000));
}

void TestTrayEndToEnd::cleanupTestCase()
{
    for (QProcess *process : {&m_program, &m_simulator}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(5000);
    }
}

void TestTrayEndToEnd::simulator(const QByteArray &command)
{
    m_simulator.write(command + '\n');
    QVERIFY(m_simulator.waitForBytesWritten(5000));
}

void TestTrayEndToEnd::readProgramLog()
{
    m_program.waitForReadyRead(50);
    while (m_program.canReadLine()) {
        QString logged = QString::fromUtf8(m_program.readLine()).trimmed();
        logged.remove(QRegularExpression(u"^norvex: "_s));
        m_programLog.append(logged);
        m_loggedAt.append(m_sinceStart.elapsed());
    }
}

bool TestTrayEndToEnd::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired() || m_program.state() != QProcess::Running)
            return false;
        readProgramLog();
    }
    return true;
}

qint64 TestTrayEndToEnd::loggedAt(const QString &line, int count) const
{
    for (qsizetype i = 0; i < m_programLog.size(); ++i) {
        if (m_programLog[i] == line && --count == 0)
            return m_loggedAt[i];
    }
    return -1;
}

QString TestTrayEndToEnd::trayHint() const
{
    const std::optional<TrayToolTip> tip = m_desktop->toolTip();
    if (!tip)
        return {};
    return tip->subTitle.isEmpty() ? tip->title : tip->subTitle;
}

void TestTrayEndToEnd::trayHintAndBalloonsFollowTheLink()
{
    QVERIFY2(waitUntil([&] { return !m_desktop->trayItem().isEmpty(); }, 15000), qPrintable(programLog()));
    const auto balloons = [&] { return m_desktop->notifications(); };
    const auto balloonCount = [&](qsizetype count) {
        return [&, count] { return balloons().size() >= count; };
    };
    const auto hintIs = [&](const QString &text) { return [&, text] { return trayHint() == text; }; };

    // The item registers at start-up; the first attempt comes on the watchdog's sixth tick.
    QCOMPARE(trayHint(), u"Norvex Server wait for connection"_s);
    QVERIFY2(waitUntil([&] { return loggedAt(u"ClientConnected"_s) >= 0; }, 15000), qPrintable(programLog()));
    QVERIFY2(loggedAt(u"ClientConnected"_s) > 4000,
             qPrintable(QString::number(loggedAt(u"ClientConnected"_s))));
    // Pending attempts before the first connection show no balloon.
    QVERIFY(balloons().isEmpty());
    QVERIFY2(waitUntil(hintIs(kConnected), 5000), qPrintable(trayHint()));
    QVERIFY2(waitUntil(balloonCount(1), 6000), qPrintable(programLog()));
    const qint64 connectedBalloonAfter = m_sinceStart.elapsed() - loggedAt(u"ClientConnected"_s);
    QVERIFY2(connectedBalloonAfter >= 1500, qPrintable(QString::number(connectedBalloonAfter)));
    QCOMPARE(balloons().constLast(), (DesktopNotification{kBalloonTitle, kConnected}));

    const int disconnects = int(m_programLog.count(u"ClientDisconnected"_s));
    simulator("close");
    QVERIFY2(waitUntil([&] { return loggedAt(u"ClientDisconnected"_s, disconnects + 1) >= 0; }, 5000),
             qPrintable(programLog()));
    QVERIFY2(waitUntil(hintIs(kDisconnected), 5000), qPrintable(trayHint()));
    QVERIFY2(waitUntil(balloonCount(2), 6000), qPrintable(programLog()));
    const qint64 lostBalloonAfter =
        m_sinceStart.elapsed() - loggedAt(u"ClientDisconnected"_s, disconnects + 1);
    QVERIFY2(lostBalloonAfter >= 1500, qPrintable(QString::number(lostBalloonAfter)));
    QCOMPARE(balloons().constLast(), (DesktopNotification{kBalloonTitle, kDisconnected}));

    // The watchdog opens the link again six ticks later; the balloon follows once more.
    QVERIFY2(waitUntil([&] { return loggedAt(u"ClientConnected"_s, 2) >= 0; }, 15000),
             qPrintable(programLog()));
    QVERIFY2(waitUntil(hintIs(kConnected), 5000), qPrintable(trayHint()));
    QVERIFY2(waitUntil(balloonCount(3), 6000), qPrintable(programLog()));
    QCOMPARE(balloons().size(), 3);
    QCOMPARE(balloons().constLast(), (DesktopNotification{kBalloonTitle, kConnected}));
}

// The indicator itself sits in the window, which a desktop cannot read without a screen reader's
// bus; it shows "Update Niet OK" when the check has found a newer release by its tick five seconds
// after the window showed (tst_Messages checks that tick). Seen from outside: the program logs what
// it found, and it found it in time.
void TestTrayEndToEnd::updateCheckFindsTheNewerReleaseBeforeTheIndicatorShows()
{
    const QString found = u"LocalRel :2 RemoteRel: 3"_s;
    QVERIFY2(waitUntil([&] { return loggedAt(found) >= 0; }, 15000), qPrintable(programLog()));
    const qint64 checkStarted = loggedAt(u"UpdateCheck4Update"_s);
    QVERIFY2(checkStarted >= 0, qPrintable(programLog()));
    QVERIFY2(loggedAt(found) - checkStarted < 5000, qPrintable(programLog()));
    QVERIFY(m_programDir.read(u"Update.txt"_s).contains("REL=3"));
}

QTEST_MAIN(TestTrayEndToEnd)
#include "tst_TrayEndToEnd.moc"
