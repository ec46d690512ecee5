// The reference for the program's start-up and memory: the smallest Qt program that does what the
// program does at start. A tray icon with a menu, a window with a few controls that hides five seconds
// after it showed, a one-second timer always and a 200 ms one while connected, one TCP link to the
// server taking telegrams two bytes at a time. It prints "connected" once the link is up.
// Usage: bench-startup-reference <port>
#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    bool valid = false;
    const quint16 port = QApplication::arguments().value(1).toUShort(&valid);
    if (!valid) {
        std::fprintf(stderr, "usage: bench-startup-reference <port>\n");
        return 2;
    }

    QWidget window;
    window.setWindowTitle(u"Reference"_s);
    window.resize(736, 453);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(u"Server"_s));
    layout->addWidget(new QLineEdit(u"127.0.0.1"_s));
    auto *events = new QListWidget;
    events->addItem(u"Program Started"_s);
    layout->addWidget(events);
    layout->addWidget(new QPushButton(u"Close"_s));

    QPixmap picture(22, 22);
    picture.fill(Qt::darkGreen);
    QMenu menu;
    menu.addAction(u"Quit"_s, &app, &QCoreApplication::quit);
    QSystemTrayIcon tray{QIcon(picture)};
    tray.setToolTip(u"Reference"_s);
    tray.setContextMenu(&menu);
    tray.show();

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &app, [] {});
    tick.start(1000);
    QTimer linkCheck;
    QObject::connect(&linkCheck, &QTimer::timeout, &app, [] {});
    QTimer::singleShot(5000, &window, &QWidget::hide);

    QTcpSocket socket;
    QObject::connect(&socket, &QTcpSocket::connected, &app, [&] {
        linkCheck.start(200);
        std::printf("connected\n");
        std::fflush(stdout);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &app, [&] {
        char telegram[2];
        while (socket.bytesAvailable() >= 2 && socket.read(telegram, 2) == 2)
            events->addItem(u"%1 %2"_s.arg(int(telegram[0])).arg(int(telegram[1])));
    });
    socket.connectToHost(QHostAddress::LocalHost, port);

    window.show();
    return QApplication::exec();
}
