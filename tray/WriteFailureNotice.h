#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// A settings write that fails is said once per failure, and only once the user pauses: every key
// writes, and a modal dialog after the first key would take the focus and swallow the rest of
// what is typed ("10001" would become "1"). A failure lasts until a write succeeds again.
class WriteFailureNotice : public QObject
{
    Q_OBJECT
public:
    // How long the user must pause before the dialog comes.
    static constexpr int kPauseMs = 1000;

    explicit WriteFailureNotice(std::function<void(const QString &)> show, QObject *parent = nullptr);

    // A write failed with this message.
    void failed(const QString &message);
    // A write succeeded: the failure, if any, is over.
    void succeeded();
    // Whether a failure waits for the pause to be shown.
    bool waiting() const { return m_pause.isActive(); }

public slots:
    // The pause ended: the failure is shown, once.
    void pauseEnded();

private:
    std::function<void(const QString &)> m_show;
    QTimer m_pause;
    QString m_message;
    bool m_shown = false;
};
