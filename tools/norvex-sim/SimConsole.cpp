/*
 * Parses and runs the simulator's console commands against the telegram server, the release web
 * server and, once set, the remote fault switches and the bus player. enqueue appends lines to a
 * queue that runQueued drains through run. A positive pause returned for wait arms the single-shot
 * timer, and its timeout resumes the draining, so the lines after a wait keep their order. run
 * splits each line on spaces, lowercases the command word and passes the arguments to a helper.
 * Any CommandError becomes one "error:" output line, and the queue moves on.
 */
#include "tools/norvex-sim/SimConsole.h"

#include "platform/core/Error.h"
#include "serverlink/Telegram.h"
#include "tools/norvex-sim/BusPlayer.h"
#include "tools/norvex-sim/ReleaseServer.h"
#include "tools/norvex-sim/RemoteFaults.h"
#include "tools/norvex-sim/TelegramServer.h"

using namespace Qt::StringLiterals;

namespace {

// A separate type lets run catch only the console's own usage errors.
class CommandError : public Error
{
public:
    using Error::Error;
};

// Numbers are decimal by default and hexadecimal after a 0x or 0X prefix: "0x1F" and "0X1f" both
// give 31. The result must lie in low..high inclusive, so number("256", 0, 255, ...) throws.
int number(const QString &text, int low, int high, const QString &what)
{
    bool ok = false;
    const int value =
        text.startsWith(u"0x"_s, Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok);
    if (!ok || value < low || value > high)
        throw CommandError(
            u"%1 must be a number from %2 to %3, not \"%4\""_s.arg(what).arg(low).arg(high).arg(text));
    return value;
}

int function(const QString &text)
{
    // Names and numbers alike resolve through TelegramServer::functionCode, whose -1 means
    // neither.
    const int code = TelegramServer::functionCode(text);
    if (code < 0)
        throw CommandError(u"unknown function \"%1\""_s.arg(text));
    return code;
}

void expectArguments(const QStringList &args, int low, int high, const QString &usage)
{
    // Both bounds are inclusive, so equal bounds demand an exact count.
    if (args.size() < low || args.size() > high)
        throw CommandError(u"usage: %1"_s.arg(usage));
}

QString hex(const QByteArray &bytes)
{
    // Gives the bytes as lower-case hex pairs separated by spaces, the form the replies use.
    return QString::fromLatin1(bytes.toHex(' '));
}

} // namespace

SimConsole::SimConsole(TelegramServer &server, ReleaseServer &web, QObject *parent)
    : QObject(parent), m_server(server), m_web(web)
{
    // The timer is single-shot: each wait arms it once, and its timeout drains the queue again.
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &SimConsole::runQueued);
}

void SimConsole::enqueue(const QString &line)
{
    m_queue.append(line);
    // While a wait is running, new lines only join the queue; otherwise they run at once, together
    // with anything still queued.
    if (!m_wait.isActive())
        runQueued();
}

void SimConsole::runQueued()
{
    while (!m_queue.isEmpty()) {
        // Each line is taken off the queue before it runs, so a line that fails or pauses never
        // runs twice.
        const int pause = run(m_queue.takeFirst());
        // Only a positive pause stops the draining; "wait 0" returns 0, and the next line runs
        // straight away.
        if (pause > 0) {
            m_wait.start(pause);
            return;
        }
    }
}

int SimConsole::run(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
        return 0;
    // SkipEmptyParts turns runs of spaces into one separator. Only the command word is lowercased;
    // the arguments keep their case.
    QStringList args = trimmed.split(u' ', Qt::SkipEmptyParts);
    const QString command = args.takeFirst().toLower();
    try {
        if (command == u"send"_s) {
            emit output(sendTelegram(args));
        } else if (command == u"raw"_s) {
            emit output(sendRaw(args));
        } else if (command == u"byte"_s) {
            expectArguments(args, 1, 1, u"byte <value>"_s);
            const QByteArray bytes(1, char(number(args[0], 0, 255, u"the byte"_s)));
            emit output(u"sent %1 to %2 client(s)"_s.arg(hex(bytes)).arg(m_server.send(bytes)));
        } else if (command == u"burst"_s) {
            emit output(sendBurst(args));
        } else if (command == u"heartbeat"_s) {
            emit output(startHeartbeat(args));
        } else if (command == u"flood"_s) {
            emit output(flood(args));
        } else if (command == u"stray-byte"_s) {
            expectArguments(args, 1, 1, u"stray-byte <value>|off"_s);
            const QByteArray byte = args[0] == u"off"_s
                                        ? QByteArray()
                                        : QByteArray(1, char(number(args[0], 0, 255, u"the byte"_s)));
            // "off" stores an empty array, which the server takes as no stray byte.
            m_server.setStrayByte(byte);
            emit output(byte.isEmpty() ? u"no stray byte"_s
                                       : u"stray byte %1 to every client that connects"_s.arg(hex(byte)));
        } else if (command == u"silent"_s) {
            m_server.stopHeartbeat();
            emit output(u"silent"_s);
        } else if (command == u"close"_s) {
            emit output(u"closing %1 client link(s)"_s.arg(m_server.clientCount()));
            m_server.closeClients();
        } else if (command == u"refuse"_s) {
            expectArguments(args, 1, 1, u"refuse <seconds>"_s);
            const int seconds = number(args[0], 0, 86400, u"the time"_s);
            // The limit of 86400 seconds keeps seconds * 1000 within int.
            m_server.refuseFor(seconds * 1000);
            emit output(u"refusing connections for %1 s"_s.arg(seconds));
        } else if (command == u"wait"_s) {
            expectArguments(args, 1, 1, u"wait <ms>"_s);
            // This is the only command that pauses; runQueued holds the following lines back for
            // this many milliseconds.
            return number(args[0], 0, 86400000, u"the time"_s);
        } else if (command.startsWith(u"http-"_s) || command == u"release"_s) {
            emit output(webCommand(command, args));
        } else if (command.startsWith(u"remote-"_s) && m_remoteFaults) {
            emit output(remoteCommand(command, args));
        } else if (command == u"quit"_s) {
            emit quitRequested();
        } else if (command == u"bus"_s && m_busPlayer) {
            emit output(busCommand(args));
        } else {
            throw CommandError(
                u"unknown command \"%1\"; commands: send raw byte burst heartbeat flood stray-byte silent "
                u"close "
                u"refuse wait release http-delay http-status http-break remote-error remote-cut remote-slow "
                u"remote-null remote-bytes remote-name quit bus"_s.arg(command));
        }
    } catch (const CommandError &error) {
        // Only CommandError is caught here; the line still returns 0, so the queue goes on.
        emit output(u"error: %1"_s.arg(error.message()));
    }
    return 0;
}

QString SimConsole::sendTelegram(const QStringList &args)
{
    expectArguments(args, 3, 3, u"send <group> <address> <function>"_s);
    const QByteArray bytes = Telegram::of(number(args[0], 0, 15, u"the group"_s),
                                          number(args[1], 0, 255, u"the address"_s), function(args[2]))
                                 .bytes();
    return u"sent %1 to %2 client(s)"_s.arg(hex(bytes)).arg(m_server.send(bytes));
}

QString SimConsole::sendRaw(const QStringList &args)
{
    if (args.isEmpty())
        throw CommandError(u"usage: raw <hex bytes>"_s);
    // The arguments are joined first, so "raw 00 15 c8" and "raw 0015c8" send the same three
    // bytes.
    const QByteArray digits = args.join(QString()).toLatin1();
    const QByteArray bytes = QByteArray::fromHex(digits);
    // fromHex passes over characters that are not hex digits, so re-encoding the bytes must give
    // back the joined text in lower case; an odd digit count is refused outright.
    if (digits.size() % 2 != 0 || bytes.toHex() != digits.toLower())
        throw CommandError(u"raw takes pairs of hexadecimal digits"_s);
    return u"sent %1 to %2 client(s)"_s.arg(hex(bytes)).arg(m_server.send(bytes));
}

QString SimConsole::sendBurst(const QStringList &args)
{
    if (args.size() != 1 && args.size() != 3)
        throw CommandError(u"usage: burst <count> [<group> <function>]"_s);
    const int count = number(args[0], 1, 100'000'000, u"the count"_s);
    const int group = args.size() == 3 ? number(args[1], 0, 15, u"the group"_s) : 0;
    // With only a count, the group and the function code are both 0.
    const int code = args.size() == 3 ? function(args[2]) : 0;
    QByteArray bytes;
    // The reservation counts two bytes a telegram.
    bytes.reserve(qsizetype(count) * 2);
    // All telegrams go out in one write; with a count of 300 the addresses run 0 to 255, then 0 to
    // 43.
    for (int i = 0; i < count; ++i)
        bytes += Telegram::of(group, i % 256, code).bytes();
    return u"sent %1 telegrams to %2 client(s)"_s.arg(count).arg(m_server.send(bytes));
}

QString SimConsole::startHeartbeat(const QStringList &args)
{
    expectArguments(args, 4, 4, u"heartbeat <ms> <group> <address> <function>"_s);
    const int ms = number(args[0], 1, 86400000, u"the interval"_s);
    const QByteArray bytes = Telegram::of(number(args[1], 0, 15, u"the group"_s),
                                          number(args[2], 0, 255, u"the address"_s), function(args[3]))
                                 .bytes();
    // The server restarts its timer, so a new heartbeat replaces the old one.
    m_server.startHeartbeat(ms, bytes);
    return u"heartbeat %1 every %2 ms"_s.arg(hex(bytes)).arg(ms);
}

QString SimConsole::flood(const QStringList &args)
{
    expectArguments(args, 1, 1, u"flood <bytes per second>|off"_s);
    if (args[0] == u"off"_s) {
        m_server.stopFlood();
        // The totals come from the flood just stopped; startFlood sets them back to zero.
        return u"flood off: %1 bytes written, %2 held back"_s.arg(m_server.floodWritten())
            .arg(m_server.floodHeldBack());
    }
    // Rates start at 2 bytes a second, and the server never sends less than 2 bytes a step.
    const int rate = number(args[0], 2, 1 << 30, u"the rate"_s);
    m_server.startFlood(rate);
    return u"flood of %1 bytes a second"_s.arg(rate);
}

QString SimConsole::webCommand(const QString &command, const QStringList &args)
{
    if (command == u"release"_s) {
        expectArguments(args, 1, 3, u"release <rel> [<dlfw> [<dlfm>]]"_s);
        // args.value gives empty text for a missing dlfw or dlfm.
        m_web.setRelease(args[0], args.value(1), args.value(2));
        return u"release description: REL=%1 DLFW=%2 DLFM=%3"_s.arg(args[0], args.value(1), args.value(2));
    }
    if (command == u"http-delay"_s) {
        expectArguments(args, 1, 1, u"http-delay <ms>"_s);
        m_web.setDelay(number(args[0], 0, 86400000, u"the delay"_s));
        // The reply repeats the argument as typed, so "http-delay 0x10" sets 16 ms and echoes
        // 0x10.
        return u"web answers after %1 ms"_s.arg(args[0]);
    }
    if (command == u"http-status"_s) {
        expectArguments(args, 1, 1, u"http-status <code>"_s);
        m_web.setStatus(number(args[0], 200, 599, u"the status"_s));
        return u"web answers with status %1"_s.arg(args[0]);
    }
    if (command == u"http-break"_s) {
        expectArguments(args, 1, 1, u"http-break on|off"_s);
        if (args[0] != u"on"_s && args[0] != u"off"_s)
            throw CommandError(u"usage: http-break on|off"_s);
        m_web.setBrokenTransfer(args[0] == u"on"_s);
        return u"web transfers %1"_s.arg(args[0] == u"on"_s ? u"break off half-way"_s : u"complete"_s);
    }
    throw CommandError(u"unknown command \"%1\""_s.arg(command));
}

QString SimConsole::remoteCommand(const QString &command, const QStringList &args)
{
    // This is only reached with m_remoteFaults set, since run checks it before calling.
    RemoteFaults &faults = *m_remoteFaults;
    // The on|off switches share this lambda: it writes the flag through the reference and echoes
    // the command with its argument.
    const auto onOff = [&](bool &flag, const QString &usage) {
        expectArguments(args, 1, 1, usage);
        if (args[0] != u"on"_s && args[0] != u"off"_s)
            throw CommandError(u"usage: %1"_s.arg(usage));
        flag = args[0] == u"on"_s;
        return u"%1 %2"_s.arg(command, args[0]);
    };
    if (command == u"remote-error"_s) {
        if (args.isEmpty())
            throw CommandError(u"usage: remote-error <Method> [<text>]|off"_s);
        // "remote-error GetFile disk full" sets the method to GetFile and the text to "disk full".
        // Given only a method, the earlier text stays; "off" clears the method and keeps the text.
        faults.errorMethod = args[0] == u"off"_s ? QString() : args[0];
        if (args.size() > 1)
            faults.errorText = args.mid(1).join(u' ');
        return faults.errorMethod.isEmpty()
                   ? u"remote methods answer normally"_s
                   : u"%1 answers \"%2\""_s.arg(faults.errorMethod, faults.errorText);
    }
    if (command == u"remote-cut"_s)
        return onOff(faults.cutOff, u"remote-cut on|off"_s);
    if (command == u"remote-null"_s)
        return onOff(faults.nullStreams, u"remote-null on|off"_s);
    if (command == u"remote-bytes"_s)
        return onOff(faults.byteArrays, u"remote-bytes on|off"_s);
    if (command == u"remote-slow"_s) {
        expectArguments(args, 1, 1, u"remote-slow <ms>"_s);
        faults.slowBlockMs = number(args[0], 0, 60000, u"the pause"_s);
        return u"stream answers pause %1 ms after every block"_s.arg(faults.slowBlockMs);
    }
    if (command == u"remote-name"_s) {
        expectArguments(args, 1, 1, u"remote-name <name>|off"_s);
        faults.configurationName = args[0] == u"off"_s ? QString() : args[0];
        return u"configuration names: %1"_s.arg(
            faults.configurationName.isEmpty() ? u"as stored"_s : faults.configurationName);
    }
    if (command == u"remote-count"_s) {
        expectArguments(args, 1, 1, u"remote-count <count>|off"_s);
        // -1 is the off value, which RemoteMethods reads as "use the real count".
        faults.configurationCount =
            args[0] == u"off"_s ? -1 : number(args[0], 0, std::numeric_limits<qint32>::max(), u"the count"_s);
        return faults.configurationCount < 0 ? u"configuration counts: as stored"_s
                                             : u"configuration counts: %1"_s.arg(faults.configurationCount);
    }
    if (command == u"remote-type"_s) {
        if (args.isEmpty())
            throw CommandError(u"usage: remote-type <content type>|none"_s);
        // Only the lone word none clears the type; several words are joined back with single
        // spaces.
        faults.rawType = args == QStringList{u"none"_s} ? QByteArray() : args.join(u' ').toLatin1();
        return u"raw streams go %1"_s.arg(faults.rawType.isEmpty()
                                              ? u"without a content type"_s
                                              : u"as "_s + QString::fromLatin1(faults.rawType));
    }
    if (command == u"remote-sessions"_s)
        return onOff(faults.sessions, u"remote-sessions on|off"_s);
    if (command == u"remote-expire"_s) {
        expectArguments(args, 0, 0, u"remote-expire"_s);
        // Only the epoch counter changes here, and the command takes no arguments.
        ++faults.sessionEpoch;
        return u"every session so far has expired"_s;
    }
    if (command == u"remote-auth"_s) {
        // "off" clears both the user and the password; any other use needs exactly two arguments.
        if (args == QStringList{u"off"_s}) {
            faults.authUser.clear();
            faults.authPassword.clear();
            return u"no sign-in"_s;
        }
        expectArguments(args, 2, 2, u"remote-auth <user> <password>|off"_s);
        faults.authUser = args[0];
        faults.authPassword = args[1];
        return u"HTTP calls need the user %1 and its password"_s.arg(faults.authUser);
    }
    if (command == u"remote-input"_s) {
        expectArguments(args, 1, 1, u"remote-input raw|json"_s);
        if (args[0] != u"raw"_s && args[0] != u"json"_s)
            throw CommandError(u"usage: remote-input raw|json"_s);
        faults.jsonInputs = args[0] == u"json"_s;
        return u"stream inputs only as %1"_s.arg(faults.jsonInputs ? u"JSON byte arrays"_s
                                                                   : u"the raw body"_s);
    }
    if (command == u"remote-answer"_s) {
        if (args.size() < 2)
            throw CommandError(u"usage: remote-answer <Method> <JSON>|off"_s);
        // Only exactly "<Method> off" removes an answer; "<Method> off x" is stored with the JSON
        // text "off x".
        if (args.size() == 2 && args[1] == u"off"_s) {
            faults.answers.remove(args[0]);
            return u"%1 answers normally"_s.arg(args[0]);
        }
        // The JSON is rebuilt from the split arguments with single spaces, so runs of spaces
        // inside it collapse. The method name is used as the key exactly as typed.
        faults.answers.insert(args[0], args.mid(1).join(u' ').toUtf8());
        return u"%1 answers %2"_s.arg(args[0], args.mid(1).join(u' '));
    }
    throw CommandError(
        u"unknown command \"%1\"; remote commands: remote-error remote-cut remote-slow remote-null "
        u"remote-bytes remote-name remote-type remote-sessions remote-expire remote-auth "
        u"remote-input remote-answer remote-count"_s.arg(command));
}

QString SimConsole::busCommand(const QStringList &args)
{
    const QString usage = u"bus <per-second> [<count> <every-ms>] | bus off"_s;
    if (args.size() == 1 && args[0] == u"off"_s) {
        m_busPlayer->stop();
        return u"bus stopped after %1 telegrams"_s.arg(m_busPlayer->sent());
    }
    expectArguments(args, 1, 3, usage);
    // expectArguments allows 1 to 3, so two arguments, a count without its interval, are refused
    // here.
    if (args.size() == 2)
        throw CommandError(u"usage: %1"_s.arg(usage));
    const int perSecond = number(args[0], 0, 10'000'000, u"the rate"_s);
    // With only a rate, the count and the interval are 0, and the reply names no bursts.
    const int count = args.size() == 3 ? number(args[1], 0, 1'000'000, u"the burst"_s) : 0;
    const int every = args.size() == 3 ? number(args[2], 1, 86400000, u"the burst interval"_s) : 0;
    m_busPlayer->start(perSecond, count, every);
    return count > 0
               ? u"bus playing %1 telegrams/s and %2 more every %3 ms"_s.arg(perSecond).arg(count).arg(every)
               : u"bus playing %1 telegrams/s"_s.arg(perSecond);
}
