#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

namespace monitor {

// The names of a project's members by their bus address, read from the project's Members.xml and
// read again whenever that file changes (a later pull replaces it), so that the monitor shows the
// new names without a restart. Where two members share a group and address, the first one in the
// file names it.
class MemberNames : public QObject
{
    Q_OBJECT
public:
    explicit MemberNames(QObject *parent = nullptr);

    // The members of the project in projectDir; an empty text: no project, no names.
    void setProjectDir(const QString &projectDir);
    QString projectDir() const { return m_projectDir; }
    QString membersFile() const;

    // The name of the member at that group and address; a null text when there is none.
    QString name(int group, int address) const { return m_names.value(key(group, address)); }
    int count() const { return int(m_names.size()); }
    // Why the names could not be read (no Members.xml, a malformed one); empty after a good read.
    QString problem() const { return m_problem; }

    // Reads Members.xml again now; the watcher calls it a moment after the file changed.
    void reload();

    // The names in a members file by bus address (group × 256 + address). Throws Error naming the
    // file when it cannot be read or lacks the Group, Address or Name column.
    static QHash<int, QString> readFile(const QString &path);
    static int key(int group, int address) { return group * 256 + address; }

signals:
    // The names were read again, or could not be.
    void changed();

private:
    void watch();

    QString m_projectDir;
    QHash<int, QString> m_names;
    QString m_problem;
    QFileSystemWatcher m_watcher;
    // A pull writes the file and its neighbours one after the other: one read once they are written.
    QTimer m_settle;
};

} // namespace monitor
