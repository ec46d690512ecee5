/*
 * Maps projects, configurations and server-data files to paths under the store folder and keeps
 * their versions in each project's versions.ini. Names and numbers pass checkName and checkNumber
 * (project names through projectDir) before a path is built, so a rejected one throws Error before
 * anything on disk is touched. Reads give a path only where a regular file exists. Writes go
 * through write and then record a version in the INI section for the file's kind.
 */
#include "tools/norvex-sim/ProjectStore.h"

#include "platform/core/Error.h"
#include "platform/core/IniFile.h"
#include "project/sync/FileNames.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

const QString kFilesSection = u"files"_s;
const QString kServerDataSection = u"serverdata"_s;

void checkName(const QString &name, const QString &what)
{
    // Any code unit below 0x20, such as NUL, tab or newline, counts as control; everything from
    // the space up passes.
    const bool control = std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
    // Rejecting these keeps the name a single path component inside its parent; an empty name or
    // "." would make the path point at the parent itself.
    if (name.isEmpty() || name == u"."_s || name == u".."_s || name.contains(u'/') || name.contains(u'\\') ||
        control)
        throw Error(u"the %1 \"%2\" is not a valid name"_s.arg(what, name));
}

void checkNumber(int number, int last, const QString &what)
{
    // Both ends are inclusive: with last 33, numbers 0 to 33 pass and 34 throws "FileNr 34 is out
    // of range 0..33".
    if (number < 0 || number > last)
        throw Error(u"%1 %2 is out of range 0..%3"_s.arg(what).arg(number).arg(last));
}

int lastFileNr(ProjectStore::Group group)
{
    // Mobiel configurations hold files 0..5, touch configurations 0..15.
    return group == ProjectStore::Group::Mobiel ? 5 : 15;
}

} // namespace

ProjectStore::ProjectStore(QString folder) : m_folder(std::move(folder)) {}

QStringList ProjectStore::projects() const
{
    // Only folders count, sorted by name; a store folder that does not exist gives an empty list.
    return QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QString ProjectStore::projectDir(const QString &project) const
{
    checkName(project, u"project"_s);
    return m_folder + u'/' + project;
}

QString ProjectStore::versionsFile(const QString &project) const
{
    return projectDir(project) + u"/versions.ini"_s;
}

QString ProjectStore::groupDir(Group group)
{
    return group == Group::Mobiel ? u"Mobiel"_s : u"Touch"_s;
}

QString ProjectStore::groupSection(Group group)
{
    return group == Group::Mobiel ? u"mobiel"_s : u"touch"_s;
}

std::optional<QString> ProjectStore::existing(const QString &path) const
{
    // A folder or a missing path gives nullopt, so only a regular file counts as present.
    return QFileInfo(path).isFile() ? std::optional<QString>(path) : std::nullopt;
}

void ProjectStore::write(const QString &path, const QByteArray &content) const
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        throw Error(u"cannot create the folder of %1"_s.arg(path));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves the old content in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw Error(u"cannot store %1: %2"_s.arg(path, file.errorString()));
}

qint32 ProjectStore::fileVersion(const QString &project, int fileNr) const
{
    checkNumber(fileNr, 33, u"FileNr"_s);
    // A missing file reports -1 even when versions.ini still holds a number for it; a present file
    // with no recorded number reports 0.
    if (!projectFile(project, fileNr))
        return -1;
    return IniFile(versionsFile(project)).readInteger(kFilesSection, QString::number(fileNr), 0);
}

std::optional<QString> ProjectStore::projectFile(const QString &project, int fileNr) const
{
    checkNumber(fileNr, 33, u"FileNr"_s);
    return existing(projectDir(project) + u"/files/"_s + QString::number(fileNr));
}

void ProjectStore::storeProjectFile(const QString &project, int fileNr, const QByteArray &content)
{
    // Clamping at 0 gives a missing file (-1) and an unrecorded one (0) version 1 alike; a
    // recorded 4 becomes 5.
    const qint32 version = std::max(fileVersion(project, fileNr), 0) + 1;
    putProjectFile(project, fileNr, content, version);
}

QStringList ProjectStore::configurations(const QString &project, Group group) const
{
    // A missing group folder gives an empty list.
    return QDir(projectDir(project) + u'/' + groupDir(group))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

qint32 ProjectStore::configurationVersion(const QString &project, Group group, const QString &name) const
{
    checkName(name, u"configuration"_s);
    return IniFile(versionsFile(project)).readInteger(groupSection(group), name, 0);
}

std::optional<QString> ProjectStore::configurationFile(const QString &project, Group group,
                                                       const QString &name, int fileNr) const
{
    checkName(name, u"configuration"_s);
    checkNumber(fileNr, lastFileNr(group), u"FileNr"_s);
    return existing(projectDir(project) + u'/' + groupDir(group) + u'/' + name + u'/' +
                    QString::number(fileNr));
}

void ProjectStore::storeConfigurationFile(const QString &project, Group group, const QString &name,
                                          int fileNr, const QByteArray &content)
{
    // The file is written before the version is raised, so a failed write throws and the version
    // stays. The version belongs to the configuration, so storing any of its files moves it up by
    // one.
    putConfigurationFile(project, group, name, fileNr, content);
    putConfiguration(project, group, name, configurationVersion(project, group, name) + 1);
}

int ProjectStore::serverDataCount(const QString &project) const
{
    int count = 0;
    // Counts the files present and skips gaps: a project with only file 1 counts 1.
    for (int nr = 0; nr < FileNames::kServerDataFileCount; ++nr)
        count += serverDataFile(project, nr) ? 1 : 0;
    return count;
}

qint32 ProjectStore::serverDataVersion(const QString &project, int fileNr) const
{
    // Unlike fileVersion this does not look for the file, so a missing one reports its recorded
    // number or 0.
    checkNumber(fileNr, 1, u"ServerDataNr"_s);
    return IniFile(versionsFile(project)).readInteger(kServerDataSection, QString::number(fileNr), 0);
}

std::optional<QString> ProjectStore::serverDataFile(const QString &project, int fileNr) const
{
    checkNumber(fileNr, 1, u"ServerDataFileNr"_s);
    return existing(projectDir(project) + u"/ServerData/"_s + QString::number(fileNr));
}

void ProjectStore::putProjectFile(const QString &project, int fileNr, const QByteArray &content,
                                  qint32 version)
{
    checkNumber(fileNr, 33, u"FileNr"_s);
    write(projectDir(project) + u"/files/"_s + QString::number(fileNr), content);
    IniFile(versionsFile(project)).writeInteger(kFilesSection, QString::number(fileNr), version);
}

void ProjectStore::putConfiguration(const QString &project, Group group, const QString &name, qint32 version)
{
    checkName(name, u"configuration"_s);
    const QString dir = projectDir(project) + u'/' + groupDir(group) + u'/' + name;
    // The folder is made even without files, so configurations() lists the name as soon as its
    // version is put.
    if (!QDir().mkpath(dir))
        throw Error(u"cannot create %1"_s.arg(dir));
    IniFile(versionsFile(project)).writeInteger(groupSection(group), name, version);
}

void ProjectStore::putConfigurationFile(const QString &project, Group group, const QString &name, int fileNr,
                                        const QByteArray &content)
{
    checkName(name, u"configuration"_s);
    checkNumber(fileNr, lastFileNr(group), u"FileNr"_s);
    write(projectDir(project) + u'/' + groupDir(group) + u'/' + name + u'/' + QString::number(fileNr),
          content);
}

void ProjectStore::putServerDataFile(const QString &project, int fileNr, const QByteArray &content,
                                     qint32 version)
{
    checkNumber(fileNr, 1, u"ServerDataFileNr"_s);
    write(projectDir(project) + u"/ServerData/"_s + QString::number(fileNr), content);
    IniFile(versionsFile(project)).writeInteger(kServerDataSection, QString::number(fileNr), version);
}
