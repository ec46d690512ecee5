/*
 * Runs a TelegramServer in its own QThread and the TMessages window in the caller's thread, linked
 * over loopback. start must come first: it moves the server into the thread, learns its port,
 * writes NXMessages.ini with it and only then makes and connects the window. Later access to the
 * server goes through invokeMethod into its thread, blocking where a result is needed and queued
 * for send.
 */
#include "LinkBenchRig.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

LinkBenchRig::~LinkBenchRig()
{
    // The window goes first while the server thread still runs; quitting then triggers deleteLater
    // of the server in its thread.
    m_window.reset();
    m_serverThread.quit();
    m_serverThread.wait();
}

bool LinkBenchRig::start(const QString &shutdownSettings)
{
    m_serverThread.start();
    m_server = new TelegramServer;
    m_server->moveToThread(&m_serverThread);
    QObject::connect(&m_serverThread, &QThread::finished, m_server, &QObject::deleteLater);
    bool listening = false;
    QMetaObject::invokeMethod(
        m_server, [&] { listening = m_server->listen(0); }, Qt::BlockingQueuedConnection);
    QFile ini(QDir(m_programDir).filePath(u"NXMessages.ini"_s));
    if (!listening || !ini.open(QIODevice::WriteOnly))
        return false;
    ini.write(u"[Server]\nHost=127.0.0.1\nPort=%1\n[SDAction]\n%2\n"_s.arg(m_server->port())
                  .arg(shutdownSettings)
                  .toUtf8());
    ini.close();
    m_window = std::make_unique<TMessages>(MessagesServices{m_programDir, m_dialogs, m_shell, m_noTray,
                                                            MakerSite(u"http://127.0.0.1:1"_s), m_power});
    m_window->cbAutoConnection->setChecked(false);
    m_window->btnConnectClick();
    // The server takes the client in its own thread; telegrams sent before then would be lost.
    return waitForClients(1);
}

int LinkBenchRig::clients()
{
    int count = 0;
    QMetaObject::invokeMethod(
        m_server, [&] { count = m_server->clientCount(); }, Qt::BlockingQueuedConnection);
    return count;
}

bool LinkBenchRig::waitForClients(int count)
{
    // At most 10000 rounds of about 1 ms, serving events so the window's connect can proceed.
    for (int waited = 0; waited < 10000 && clients() != count; ++waited) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return clients() == count;
}

void LinkBenchRig::send(const QByteArray &bytes, std::function<void()> beforeSend)
{
    QMetaObject::invokeMethod(
        m_server,
        [this, bytes, beforeSend = std::move(beforeSend)] {
            if (beforeSend)
                beforeSend();
            m_server->send(bytes);
        },
        Qt::QueuedConnection);
}
