// The simulated Norvex server: the telegram link on a loopback port, driven by commands from
// standard input and from a script file.
#include "platform/core/Error.h"
#include "tools/norvex-sim/BusPlayer.h"
#include "tools/norvex-sim/ProjectStore.h"
#include "tools/norvex-sim/ReleaseServer.h"
#include "tools/norvex-sim/RemoteMethodServer.h"
#include "tools/norvex-sim/SimConsole.h"
#include "tools/norvex-sim/TelegramServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Encodes the line in the local 8-bit encoding and flushes at once, so a process reading the pipe
// sees each line as it is printed; EndToEndRun::startSimulator waits on the first two.
void print(const QString &line)
{
    std::fputs(line.toLocal8Bit().append('\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

// The telegram server, web server and optional remote method server are opened in that order, then
// every message signal is routed to print and the start-up commands are queued; option errors end
// with 2, failures to listen or read with 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"norvex-sim"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Simulated Norvex server on 127.0.0.1. Commands, one a line, come from "
        u"standard input and from the script: send, raw, byte, burst, heartbeat, flood, stray-byte, "
        u"silent, close, refuse, wait, release, http-delay, http-status, http-break, remote-error, "
        u"remote-cut, remote-slow, remote-null, remote-bytes, remote-name, quit, bus. The maker's web "
        u"server "
        u"answers GET /Software/Update.ini on the HTTP port."_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(u"port"_s, u"Telegram port (0: any free one)."_s, u"port"_s,
                                        u"10001"_s);
    const QCommandLineOption scriptOption(u"script"_s, u"Commands to run first."_s, u"file"_s);
    const QCommandLineOption httpPortOption(
        u"http-port"_s, u"Port of the maker's web server (0: any free one)."_s, u"port"_s, u"8080"_s);
    const QCommandLineOption releaseOption(u"rel"_s, u"REL of the release description."_s, u"number"_s,
                                           u"2"_s);
    const QCommandLineOption windowsOption(u"dlfw"_s, u"DLFW of the release description."_s, u"file"_s);
    const QCommandLineOption macOption(u"dlfm"_s, u"DLFM of the release description."_s, u"file"_s);
    const QCommandLineOption delayOption(u"http-delay"_s, u"Delay of every web answer."_s, u"ms"_s, u"0"_s);
    const QCommandLineOption statusOption(u"http-status"_s, u"Status of every web answer."_s, u"code"_s,
                                          u"200"_s);
    const QCommandLineOption breakOption(u"http-break"_s, u"Break every web transfer off half-way."_s);
    parser.addOptions({portOption, httpPortOption, releaseOption, windowsOption, macOption, delayOption,
                       statusOption, breakOption});
    const QCommandLineOption storeOption(u"store"_s, u"Folder of the projects the remote methods serve."_s,
                                         u"dir"_s, QCoreApplication::applicationDirPath() + u"/store"_s);
    const QCommandLineOption remoteTcpOption(u"remote-tcp-port"_s,
                                             u"Port of the remote methods over TCP (0: any free one)."_s,
                                             u"port"_s, u"10016"_s);
    const QCommandLineOption remoteHttpOption(u"remote-http-port"_s,
                                              u"Port of the remote methods over HTTP (0: any free one)."_s,
                                              u"port"_s, u"10017"_s);
    parser.addOptions({storeOption, remoteTcpOption, remoteHttpOption});
    parser.addOption(scriptOption);
    const QCommandLineOption floodOption(u"flood"_s, u"Valid telegrams at this many bytes a second."_s,
                                         u"bytes"_s);
    const QCommandLineOption strayOption(u"stray-byte"_s, u"A lone byte to each client as it connects."_s,
                                         u"value"_s);
    parser.addOptions({floodOption, strayOption});
    const QCommandLineOption busMembersOption(
        u"bus-members"_s, u"Write the members file of the project the bus command plays (Members.xml)."_s,
        u"file"_s);
    parser.addOption(busMembersOption);
    // Handles --help and unknown options itself and ends the process there, so everything below
    // sees parsed options.
    parser.process(app);

    bool portOk = false;
    // toUInt rejects signs and text; the upper bound is checked separately because the value is
    // later cut to 16 bits, where 70000 would quietly become 4464.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        print(u"error: --port takes a number from 0 to 65535"_s);
        return 2;
    }

    // The telegram server listens before the other ports are even checked, so a bad --http-port
    // still ends with 2 after this has succeeded.
    TelegramServer server;
    if (!server.listen(std::uint16_t(port))) {
        print(u"error: cannot listen on 127.0.0.1:%1"_s.arg(port));
        return 1;
    }
    ReleaseServer web;
    const uint httpPort = parser.value(httpPortOption).toUInt(&portOk);
    if (!portOk || httpPort > 65535) {
        print(u"error: --http-port takes a number from 0 to 65535"_s);
        return 2;
    }
    if (!web.listen(std::uint16_t(httpPort))) {
        print(u"error: cannot listen on 127.0.0.1:%1"_s.arg(httpPort));
        return 1;
    }
    // Both remote ports are checked even when no --store is given, so a bad value ends the run
    // with 2 although no remote server would start; remoteTcpOk is taken before portOk is reused.
    const uint remoteTcpPort = parser.value(remoteTcpOption).toUInt(&portOk);
    const bool remoteTcpOk = portOk && remoteTcpPort <= 65535;
    const uint remoteHttpPort = parser.value(remoteHttpOption).toUInt(&portOk);
    if (!remoteTcpOk || !portOk || remoteHttpPort > 65535) {
        print(u"error: --remote-tcp-port and --remote-http-port take a number from 0 to 65535"_s);
        return 2;
    }
    // The remote methods run only with a store to serve.
    std::unique_ptr<ProjectStore> store;
    std::unique_ptr<RemoteMethodServer> remote;
    if (parser.isSet(storeOption)) {
        if (!QDir().mkpath(parser.value(storeOption))) {
            print(u"error: cannot create the store folder %1"_s.arg(parser.value(storeOption)));
            return 1;
        }
        // The store gets the absolute path of the folder just created, so later messages name it
        // the same way whatever the working directory.
        store = std::make_unique<ProjectStore>(QDir(parser.value(storeOption)).absolutePath());
        remote = std::make_unique<RemoteMethodServer>(*store);
        if (!remote->listen(std::uint16_t(remoteTcpPort), std::uint16_t(remoteHttpPort))) {
            print(u"error: cannot listen on 127.0.0.1:%1 and 127.0.0.1:%2"_s.arg(remoteTcpPort)
                      .arg(remoteHttpPort));
            return 1;
        }
        // Connected only here, because without a store there is no remote object to connect.
        QObject::connect(remote.get(), &RemoteMethodServer::message, &print);
    }
    BusPlayer bus(server);
    if (parser.isSet(busMembersOption)) {
        // writeMembersFile reports failure by throwing Error; its message is printed and the run
        // ends with 1 before any command is queued.
        try {
            BusPlayer::writeMembersFile(parser.value(busMembersOption));
        } catch (const Error &error) {
            print(u"error: %1"_s.arg(error.message()));
            return 1;
        }
    }
    SimConsole console(server, web);
    console.setBusPlayer(&bus);
    // Without a store the console gets no remote faults, so its remote commands have nothing to
    // act on.
    if (remote)
        console.setRemoteFaults(&remote->faults());
    QObject::connect(&web, &ReleaseServer::message, &print);
    QObject::connect(&server, &TelegramServer::message, &print);
    QObject::connect(&console, &SimConsole::output, &print);
    // Queued so that quit runs from the event loop: a quit emitted before exec() starts would
    // otherwise be lost, since quit does nothing while no loop runs.
    QObject::connect(&console, &SimConsole::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The first two lines printed must stay in this form and order; EndToEndRun::startSimulator
    // matches them to learn the ports.
    print(u"listening on 127.0.0.1:%1"_s.arg(server.port()));
    print(u"web server on %1"_s.arg(web.address()));
    if (remote) {
        print(u"remote methods on tcp 127.0.0.1:%1 and http 127.0.0.1:%2, store %3"_s.arg(remote->tcpPort())
                  .arg(remote->httpPort())
                  .arg(store->folder()));
    }
    // The option values become ordinary commands queued ahead of the script, so a script line can
    // change them later; trimming drops the trailing spaces left by empty --dlfw and --dlfm, so
    // "release 2  " becomes "release 2".
    for (const QString &setting :
         {u"release %1 %2 %3"_s.arg(parser.value(releaseOption), parser.value(windowsOption),
                                    parser.value(macOption)),
          u"http-delay "_s + parser.value(delayOption), u"http-status "_s + parser.value(statusOption),
          u"http-break "_s + (parser.isSet(breakOption) ? u"on"_s : u"off"_s)})
        console.enqueue(setting.trimmed());
    if (parser.isSet(floodOption))
        console.enqueue(u"flood "_s + parser.value(floodOption));
    if (parser.isSet(strayOption))
        console.enqueue(u"stray-byte "_s + parser.value(strayOption));

    if (parser.isSet(scriptOption)) {
        QFile script(parser.value(scriptOption));
        if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
            print(u"error: cannot read %1: %2"_s.arg(script.fileName(), script.errorString()));
            return 1;
        }
        QTextStream lines(&script);
        // Every script line is queued in file order, empty lines included, before any line from
        // standard input.
        while (!lines.atEnd())
            console.enqueue(lines.readLine());
    }

    // Standard input: whole lines become commands; at its end the server goes on serving.
    QByteArray pending;
    // Reads file descriptor 0 directly through a notifier so that input arrives through the event
    // loop without blocking it.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &console, [&] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // At end of input or on a read error the notifier is switched off so it stops firing; the
        // servers keep running, and a last line without a newline stays in pending and is never
        // run.
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(chunk, n);
        // Queues every complete line and keeps the rest: with pending "send 1\nsen", "send 1" is
        // queued and "sen" waits for the next chunk.
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            console.enqueue(QString::fromLocal8Bit(pending.left(end)));
            pending.remove(0, end + 1);
        }
    });
    return QCoreApplication::exec();
}
