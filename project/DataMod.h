#pragma once

#include "project/Vocabulary.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <span>

// The project data module: the project tables, their vocabulary and rules, and the transfers
// of a project to and from the server. The lists below are what the field rules read when they
// turn stored codes into texts; they are built once at creation and die with the module.
class TDataModuleNXS : public QObject
{
    Q_OBJECT
public:
    explicit TDataModuleNXS(QString programDir, QObject *parent = nullptr);

    QString programDir() const { return m_programDir; }

    QObject *SelForm = nullptr;
    QString ProjDir; // folder of the open project, ending with a separator; set by the module's users
    bool PReadOnly = false;
    bool OnlineHelp = false;
    bool MembersAreUpdated = true;
    qint32 TouchMobAAIDInt = 1;
    QString RetForm;
    QString oudeindex;

    QStringList FunctionList;              // display text of function codes 0..15
    QStringList FlankList;                 // display text of flank codes 0..10
    std::unique_ptr<QStringList> AsciVals; // never created
    QStringList CreateModuleList;
    QStringList CreateModuleListDescNL; // same index as CreateModuleList

    QStringList KWMVersionsList;
    QStringList LXA1CVersionsList;
    QStringList ZOQVersionsList;
    QStringList QP5B5VVersionsList;
    QStringList UX3RVersionsList;
    QStringList MVZVersionsList;
    QStringList CH7VersionsList;
    QStringList BOSVersionsList;
    QStringList TUQVersionsList;
    QStringList HAQVersionsList;
    QStringList WURVersionsList;
    QStringList YABVersionsList;
    QStringList FOTVersionsList;
    QStringList JEWVersionsList;
    QStringList CUNVersionsList;
    QStringList DAWVersionsList;
    QStringList EKOVersionsList;
    QStringList TEWVersionsList;
    QStringList NEKVersionsList;
    QStringList UVE35VersionsList;
    QStringList SIHVersionsList;
    QStringList VOYVersionsList;
    QStringList PXLVersionsList;
    QStringList OldGZVersionsList;
    QStringList OldYVVersionsList;
    QStringList OldTRVVersionsList;
    QStringList OldRELKVersionsList;
    QStringList OldDimVersionsList;

    QStringList LanguageList;
    QStringList DOWListNL;
    QStringList NavigationList;
    QStringList NavigationListCount;
    QStringList ErrorList;
    QString ErrorListName;
    bool DataSetsOpen = false;

    // One version list: where it lives in the module and the runs of identifiers it holds.
    struct VersionListDef
    {
        const char16_t *name;
        QStringList TDataModuleNXS::*list;
        std::array<Vocabulary::VersionRun, 2> runs;
    };
    // Every version list, in the order creation fills them.
    static std::span<const VersionListDef> versionLists();

private:
    void DataModuleCreate();
    QString besideProgram(const QString &fileName) const;

    QString m_programDir;
};

// The module the program created at start-up; null before and after.
extern TDataModuleNXS *DataModuleNXS;
