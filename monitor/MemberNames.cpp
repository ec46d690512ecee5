/*
 * Loads the member names of a project folder into a hash keyed by group and address and keeps them
 * current by watching both the folder and its Members.xml. Any change the watcher reports restarts
 * a 200 ms single-shot timer, so a series of writes ends in a single reload(); reload() clears the
 * old names and problem, reads again, renews the watched paths and emits changed() whatever the
 * outcome.
 */
#include "monitor/MemberNames.h"

#include "platform/core/Error.h"
#include "tables/ClientTable.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace monitor {

namespace {

const QString kMembersFile = u"Members.xml"_s;
constexpr int kSettleMs = 200;

} // namespace

MemberNames::MemberNames(QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &MemberNames::reload);
    // Each change restarts the timer, so the read waits until 200 ms pass without another change.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
}

QString MemberNames::membersFile() const
{
    return m_projectDir.isEmpty() ? QString() : QDir(m_projectDir).filePath(kMembersFile);
}

void MemberNames::setProjectDir(const QString &projectDir)
{
    m_projectDir = projectDir;
    reload();
}

void MemberNames::reload()
{
    // Stopped so that a reload called directly is not followed by a second one from a pending
    // settle.
    m_settle.stop();
    m_names.clear();
    m_problem.clear();
    if (m_projectDir.isEmpty()) {
        m_problem = u"no project chosen"_s;
    } else if (!QFileInfo::exists(membersFile())) {
        m_problem = u"%1 does not exist"_s.arg(membersFile());
    } else {
        try {
            m_names = readFile(membersFile());
        } catch (const Error &error) {
            m_problem = error.message();
        }
    }
    watch();
    emit changed();
}

// The folder is watched as well: a file replaced by renaming another over it is a new file that
// the file watch no longer follows.
void MemberNames::watch()
{
    // Old paths go first, so switching projects ends the watches on the previous folder.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    if (m_projectDir.isEmpty() || !QFileInfo(m_projectDir).isDir())
        return;
    m_watcher.addPath(m_projectDir);
    // The file is watched only when it exists; when it appears later the folder change triggers
    // the reload that adds it.
    if (QFileInfo::exists(membersFile()))
        m_watcher.addPath(membersFile());
}

QHash<int, QString> MemberNames::readFile(const QString &path)
{
    ClientTable members(u"cdsMembers"_s);
    members.LoadFromFile(path);
    const Field *group = members.FindField(u"Group"_s);
    const Field *address = members.FindField(u"Address"_s);
    const Field *name = members.FindField(u"Name"_s);
    if (!group || !address || !name)
        throw Error(u"%1 has no Group, Address and Name columns"_s.arg(path));
    QHash<int, QString> names;
    for (members.First(); !members.Eof(); members.Next()) {
        const int at = key(group->AsInteger(), address->AsInteger());
        // Only the first row for a key is kept: two members at group 3, address 120 both map to
        // key 888, and the earlier one names it.
        if (!names.contains(at))
            names.insert(at, name->AsString());
    }
    return names;
}

} // namespace monitor
