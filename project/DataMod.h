#pragma once

#include <QObject>
#include <QString>

// The project data module: the project tables, their vocabulary and rules, and the transfers
// of a project to and from the server.
class TDataModuleNXS : public QObject
{
    Q_OBJECT
public:
    explicit TDataModuleNXS(QString programDir, QObject *parent = nullptr);

    QString programDir() const { return m_programDir; }

private:
    QString m_programDir;
};

// The module the program created at start-up; null before and after.
extern TDataModuleNXS *DataModuleNXS;
