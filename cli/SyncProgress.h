#pragma once

#include "project/sync/TransferObserver.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// What pull and push show: on a terminal a progress line of files and bytes done, rewritten in
// place; at the end one summary line of what was fetched, sent and skipped.
class SyncProgress : public projectsync::TransferObserver
{
public:
    // live: whether to draw the progress line (the error stream is a terminal).
    SyncProgress(QTextStream &err, bool live);

    void fileStarted(const QString &name) override;
    void bytesDone(qint64 bytes) override;
    void fileFinished(const QString &name, Outcome outcome, qint64 bytes) override;

    // The file being transferred when a failure came, or "".
    const QString &currentFile() const { return m_current; }
    // The files sent so far, in order: what the server has of a push that failed part-way.
    const QStringList &sentFiles() const { return m_sentFiles; }
    // "3 fetched, 0 sent (12.0 KiB), 31 skipped (29 up to date, 2 absent on the server)".
    QString summary() const;
    // Clears the progress line, so that the next line starts clean.
    void endLine();

private:
    void draw(qint64 currentBytes);

    QTextStream &m_err;
    bool m_live;
    QString m_current;
    QStringList m_sentFiles;
    int m_fetched = 0;
    int m_sent = 0;
    int m_upToDate = 0;
    int m_absent = 0;
    qint64 m_bytes = 0;
    bool m_drawn = false;
};
