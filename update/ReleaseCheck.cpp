/*
 * Fetches the release description into a QSaveFile beside the executable and reads one
 * application's section from it. start() opens the file and issues the request, and onReadyRead
 * streams chunks into the file while counting bytes. A single-shot timer aborts a transfer that
 * runs too long. onFinished commits or drops the file and then emits completed or failed.
 * abandon() disconnects and aborts a running reply, so a restart or the destructor leaves no
 * callback pending.
 */
#include "update/ReleaseCheck.h"

#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"
#include "platform/core/Logger.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

const QString kDescriptionPath = u"/Software/Update.ini"_s;
const QString kLocalCopy = u"Update.txt"_s;
// A web server that stops answering must not hold the check for ever.
constexpr std::chrono::milliseconds kSilenceLimit{60000};

} // namespace

ReleaseCheck::ReleaseCheck(MakerSite site, QString programDir, QObject *parent,
                           std::chrono::milliseconds transferLimit)
    : QObject(parent), m_site(std::move(site)), m_programDir(std::move(programDir)),
      m_network(std::make_unique<QNetworkAccessManager>())
{
    // The manager's timeout only ends a silence; the single-shot timer bounds the whole transfer.
    m_network->setTransferTimeout(int(kSilenceLimit.count()));
    m_transferLimit.setSingleShot(true);
    m_transferLimit.setInterval(transferLimit);
    connect(&m_transferLimit, &QTimer::timeout, this, &ReleaseCheck::onTransferLimit);
}

ReleaseCheck::~ReleaseCheck()
{
    // A running reply is disconnected and aborted, so none of its slots reach a destroyed object.
    abandon();
}

QString ReleaseCheck::localCopyPath() const
{
    return AppPaths::beside(m_programDir, kLocalCopy);
}

void ReleaseCheck::start(const QString &application)
{
    // Drops any earlier reply first, so its data or finished signal cannot land in the new check's
    // file.
    abandon();
    m_application = application;
    m_received = 0;
    m_limitReached = false;

    // QSaveFile writes to a temporary file, and the existing Update.txt changes only on commit.
    m_localCopy = std::make_unique<QSaveFile>(localCopyPath());
    if (!m_localCopy->open(QIODevice::WriteOnly)) {
        Logger::Send(u"Update check skipped: %1 cannot be written (%2)"_s.arg(localCopyPath(),
                                                                              m_localCopy->errorString()));
        // With no file no request is made, and failed is emitted before start() returns.
        m_localCopy.reset();
        emit failed();
        return;
    }

    m_reply = m_network->get(QNetworkRequest(m_site.page(kDescriptionPath)));
    connect(m_reply, &QNetworkReply::readyRead, this, &ReleaseCheck::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ReleaseCheck::onFinished);
    m_transferLimit.start();
}

void ReleaseCheck::onTransferLimit()
{
    // Once the reply has finished or been abandoned, a late timeout does nothing.
    if (!m_reply)
        return;
    // Lets onFinished log the time limit instead of the abort's own error text.
    m_limitReached = true;
    m_reply->abort();
}

void ReleaseCheck::onReadyRead()
{
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    // With the 1 MiB limit, a total of 1,048,577 bytes aborts the reply, and the chunk that
    // crossed the limit is not written.
    if (m_received > kMaxDescriptionBytes) {
        m_reply->abort();
        return;
    }
    m_localCopy->write(chunk);
}

void ReleaseCheck::onFinished()
{
    // The reply is taken out of m_reply before anything is emitted. isRunning() is then false in
    // the handlers, and a start() from a handler does not abandon this reply. deleteLater keeps
    // the reply usable until this method returns.
    m_transferLimit.stop();
    QNetworkReply *reply = m_reply;
    m_reply.clear();
    reply->deleteLater();
    const bool answered = reply->error() == QNetworkReply::NoError;
    // Bytes still buffered after the last readyRead are written only while the total stays within
    // the limit.
    if (answered && m_received <= kMaxDescriptionBytes)
        m_localCopy->write(reply->readAll());
    // Only a whole answer replaces the last good copy; an error page or half an answer is dropped.
    const bool written = !answered || (m_localCopy->flush() && m_localCopy->commit());
    // Resetting an uncommitted QSaveFile discards the temporary file.
    m_localCopy.reset();

    if (reply->error() != QNetworkReply::NoError || !written) {
        // Quiet for the user: the indicator simply shows no newer release.
        const QString reason =
            !written ? localCopyPath()
            : m_limitReached
                ? u"no complete answer within %1 s"_s.arg(
                      std::chrono::duration_cast<std::chrono::seconds>(m_transferLimit.intervalAsDuration())
                          .count())
                : reply->errorString();
        Logger::Send(u"Update check failed: %1"_s.arg(reason));
        emit failed();
        return;
    }

    // Reads back the committed copy from disk rather than the received bytes.
    const IniFile description(localCopyPath());
    try {
        description.read();
    } catch (const IniReadError &error) {
        Logger::Send(u"Update check failed: %1"_s.arg(error.message()));
        emit failed();
        return;
    }
    ReleaseInfo info;
    // Missing keys or a missing section read as release 0 with empty download names.
    info.remoteRelease = description.readInteger(m_application, u"REL"_s, 0);
    info.downloadWindows = description.readString(m_application, u"DLFW"_s, QString());
    info.downloadMac = description.readString(m_application, u"DLFM"_s, QString());
    emit completed(info);
}

void ReleaseCheck::abandon()
{
    m_transferLimit.stop();
    if (QNetworkReply *reply = m_reply) {
        m_reply.clear();
        // Disconnecting before abort keeps the finished signal that abort emits from running
        // onFinished.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_localCopy.reset();
}
