// The simulated Norvex server: the telegram link on a loopback port, driven by commands from
// standard input and from a script file.
#include "tools/norvex-sim/SimConsole.h"
#include "tools/norvex-sim/TelegramServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void print(const QString &line)
{
    std::fputs(line.toLocal8Bit().append('\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"norvex-sim"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Simulated Norvex server on 127.0.0.1. Commands, one a line, come from "
                                     u"standard input and from the script: send, raw, byte, burst, heartbeat, "
                                     u"silent, close, refuse, wait, quit."_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(u"port"_s, u"Telegram port (0: any free one)."_s, u"port"_s, u"10001"_s);
    const QCommandLineOption scriptOption(u"script"_s, u"Commands to run first."_s, u"file"_s);
    parser.addOption(portOption);
    parser.addOption(scriptOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        print(u"error: --port takes a number from 0 to 65535"_s);
        return 2;
    }

    TelegramServer server;
    if (!server.listen(std::uint16_t(port))) {
        print(u"error: cannot listen on 127.0.0.1:%1"_s.arg(port));
        return 1;
    }
    SimConsole console(server);
    QObject::connect(&server, &TelegramServer::message, &print);
    QObject::connect(&console, &SimConsole::output, &print);
    QObject::connect(&console, &SimConsole::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    print(u"listening on 127.0.0.1:%1"_s.arg(server.port()));

    if (parser.isSet(scriptOption)) {
        QFile script(parser.value(scriptOption));
        if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
            print(u"error: cannot read %1: %2"_s.arg(script.fileName(), script.errorString()));
            return 1;
        }
        QTextStream lines(&script);
        while (!lines.atEnd())
            console.enqueue(lines.readLine());
    }

    // Standard input: whole lines become commands; at its end the server goes on serving.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &console, [&] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(chunk, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            console.enqueue(QString::fromLocal8Bit(pending.left(end)));
            pending.remove(0, end + 1);
        }
    });
    return QCoreApplication::exec();
}
