// The smallest Qt client of the telegram link, for comparison with the program under a flood: it
// connects, takes the bytes two at a time as they come, as a telegram reader would, and does nothing
// else with them. After the given seconds it prints the bytes it took, the rate, and its resident
// memory at the start and at the end.
// Usage: bench-flood-client <port> [seconds]   (seconds default 30)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Read here rather than through the test kit, whose libraries would count in this reference's memory.
qint64 residentKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    const quint16 port = args.value(1).toUShort(&ok);
    if (!ok) {
        std::fprintf(stderr, "usage: bench-flood-client <port> [seconds]\n");
        return 2;
    }
    const int seconds = args.size() > 2 ? args[2].toInt() : 30;

    QTcpSocket socket;
    qint64 taken = 0;
    qint64 startKiB = 0;
    QElapsedTimer clock;
    QObject::connect(&socket, &QTcpSocket::connected, &app, [&] {
        startKiB = residentKiB();
        clock.start();
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &app, [&] {
        char telegram[2];
        while (socket.bytesAvailable() >= 2 && socket.read(telegram, 2) == 2)
            taken += 2;
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &app, [&] {
        std::fprintf(stderr, "link: %s\n", qPrintable(socket.errorString()));
        app.exit(1);
    });
    QTimer::singleShot(seconds * 1000, &app, [&] {
        const double elapsed = double(clock.elapsed()) / 1000.0;
        std::printf(
            "minimal Qt client, two bytes at a time: %lld bytes in %.1f s, %.2f MB/s; RSS %lld KiB at "
            "the start, %lld KiB at the end\n",
            taken, elapsed, double(taken) / elapsed / 1e6, startKiB, residentKiB());
        app.quit();
    });
    socket.connectToHost(QHostAddress::LocalHost, port);
    return QCoreApplication::exec();
}
