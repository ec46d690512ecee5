#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The simulated server's projects, kept in a store folder:
//   <store>/<ProjectID>/files/<FileNr>                 project files 0..33
//   <store>/<ProjectID>/Mobiel/<Naam>/<FileNr>         mobile-app configurations, files 0..5
//   <store>/<ProjectID>/Touch/<Naam>/<FileNr>          touch-screen configurations, files 0..15
//   <store>/<ProjectID>/ServerData/<FileNr>            server-data files 0..1
//   <store>/<ProjectID>/versions.ini                   [files] [mobiel] [touch] [serverdata]
// A file without a recorded version has version 0, a missing one -1. Storing a file raises the
// version of the file (project files) or of its configuration by one. Configurations are counted
// and numbered in name order. Names that would leave the store ("..", slashes, control characters)
// and numbers out of range raise Error with the text the server answers.
class ProjectStore
{
public:
    enum class Group
    {
        Mobiel,
        Touch
    };

    explicit ProjectStore(QString folder);

    const QString &folder() const { return m_folder; }
    QStringList projects() const;

    qint32 fileVersion(const QString &project, int fileNr) const;
    std::optional<QString> projectFile(const QString &project, int fileNr) const;
    void storeProjectFile(const QString &project, int fileNr, const QByteArray &content);

    QStringList configurations(const QString &project, Group group) const;
    qint32 configurationVersion(const QString &project, Group group, const QString &name) const;
    std::optional<QString> configurationFile(const QString &project, Group group, const QString &name,
                                             int fileNr) const;
    void storeConfigurationFile(const QString &project, Group group, const QString &name, int fileNr,
                                const QByteArray &content);

    int serverDataCount(const QString &project) const;
    qint32 serverDataVersion(const QString &project, int fileNr) const;
    std::optional<QString> serverDataFile(const QString &project, int fileNr) const;

    // Helpers for tests and demos: puts a file and records its version as given.
    void putProjectFile(const QString &project, int fileNr, const QByteArray &content, qint32 version);
    void putConfiguration(const QString &project, Group group, const QString &name, qint32 version);
    void putConfigurationFile(const QString &project, Group group, const QString &name, int fileNr,
                              const QByteArray &content);
    void putServerDataFile(const QString &project, int fileNr, const QByteArray &content, qint32 version);

private:
    QString projectDir(const QString &project) const;
    QString versionsFile(const QString &project) const;
    static QString groupDir(Group group);
    static QString groupSection(Group group);
    std::optional<QString> existing(const QString &path) const;
    void write(const QString &path, const QByteArray &content) const;

    QString m_folder;
};
