#include "tray/WriteFailureNotice.h"

WriteFailureNotice::WriteFailureNotice(std::function<void(const QString &)> show, QObject *parent)
    : QObject(parent), m_show(std::move(show))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &WriteFailureNotice::pauseEnded);
}

void WriteFailureNotice::failed(const QString &message)
{
    if (m_shown)
        return;
    m_message = message;
    // Each further key of the same failure puts the dialog off until the user stops typing.
    m_pause.start();
}

void WriteFailureNotice::succeeded()
{
    m_pause.stop();
    m_message.clear();
    m_shown = false;
}

void WriteFailureNotice::pauseEnded()
{
    m_pause.stop();
    if (m_shown || m_message.isEmpty())
        return;
    m_shown = true;
    m_show(m_message);
}
