#pragma once

#include "update/MakerSite.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

class QSaveFile;
class QNetworkAccessManager;
class QNetworkReply;

// What the release description says for one application.
struct ReleaseInfo
{
    int remoteRelease = 0;
    QString downloadWindows;
    QString downloadMac;
};

// One check of the maker's web server: fetches "/Software/Update.ini" into "Update.txt" beside
// the executable and reads the application's section from it. The request runs asynchronously;
// the caller's thread never waits for the web server. A failed check (no server, an error status,
// a broken transfer, no local copy, no complete answer within the transfer limit) ends quietly
// without a result and leaves the last good "Update.txt" as it was.
class ReleaseCheck : public QObject
{
    Q_OBJECT
public:
    // A description larger than this is no release description; the transfer is dropped.
    static constexpr qint64 kMaxDescriptionBytes = 1024 * 1024;

    // The whole transfer, not only a silence, must end within this: a server that drips its answer
    // a byte at a time cannot hold the check open.
    static constexpr std::chrono::milliseconds kTransferLimit{60000};

    ReleaseCheck(MakerSite site, QString programDir, QObject *parent = nullptr,
                 std::chrono::milliseconds transferLimit = kTransferLimit);
    ~ReleaseCheck() override;

    // Starts a check; a check still running is dropped first.
    void start(const QString &application);
    bool isRunning() const { return !m_reply.isNull(); }
    QString localCopyPath() const;

signals:
    // The description was fetched and read.
    void completed(const ReleaseInfo &info);
    // The check ended without a result.
    void failed();

private:
    void onReadyRead();
    void onFinished();
    void onTransferLimit();
    void abandon();

    MakerSite m_site;
    QString m_programDir;
    QString m_application;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    // Written beside the last good copy, which it replaces only once the whole answer is in.
    std::unique_ptr<QSaveFile> m_localCopy;
    qint64 m_received = 0;
    QTimer m_transferLimit;
    bool m_limitReached = false;
};
