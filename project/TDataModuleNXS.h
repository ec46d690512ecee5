#pragma once

#include "project/vocabulary/Vocabulary.h"

#include "project/sync/ServerConnection.h"

#include "platform/core/Clock.h"

#include "tables/ClientTable.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <span>

class AppLocations;

namespace rules {
class ActionDecoder;
}

// The project data module: the project tables, their vocabulary and rules, and the transfers
// of a project to and from the server. The lists below are what the field rules read when they
// turn stored codes into texts; they are built once at creation and die with the module.
class TDataModuleNXS : public QObject
{
    Q_OBJECT
public:
    // Settings from the locations' settings folder, projects in their LocalDir.
    explicit TDataModuleNXS(const AppLocations &locations, QObject *parent = nullptr);
    // A portable copy in programDir: everything beside the program.
    explicit TDataModuleNXS(const QString &programDir, QObject *parent = nullptr);

    QString programDir() const { return m_programDir; }
    // The folder that holds the projects (AppLocations::localDir()).
    QString localDir() const { return m_localDir; }

    // Members and module actions; every action table follows the current member through dsMembers.
    ClientTable *cdsMembers = nullptr;
    ClientTable *cdsHAQ = nullptr;
    ClientTable *cdsDAW = nullptr;
    ClientTable *cdsFOT = nullptr;
    ClientTable *cdsVOY = nullptr;
    ClientTable *cdsMVZ = nullptr;
    ClientTable *cdsLxa1C = nullptr;
    ClientTable *cdsWUR = nullptr;
    ClientTable *cdsYAB = nullptr;
    ClientTable *cdsPXL = nullptr;
    ClientTable *cdsBOS = nullptr;
    ClientTable *cdsJEW = nullptr;
    ClientTable *cdsCH7 = nullptr;
    ClientTable *cdsCUN = nullptr;
    ClientTable *cdsZOQ = nullptr;
    ClientTable *cdsInOld = nullptr;
    ClientTable *cdsOldRC5 = nullptr;
    ClientTable *cdsOldLogic = nullptr;
    ClientTable *cdsOldDim = nullptr;
    ClientTable *cdsKWM = nullptr;
    ClientTable *cdsKWMLookupLoop = nullptr;
    // Screens, lookups and auxiliary tables.
    ClientTable *cdsMTNav = nullptr;
    ClientTable *cdsMTBut = nullptr;
    ClientTable *cdsMTSpeedBut = nullptr;
    ClientTable *cdsMTCommBut = nullptr;
    ClientTable *cdsMTAct = nullptr;
    ClientTable *cdsMTSpeedAct = nullptr;
    ClientTable *cdsMTCommAct = nullptr;
    ClientTable *cdsMTReact = nullptr;
    ClientTable *cdsMTSettings = nullptr;
    ClientTable *cdsMTLookup1 = nullptr;
    ClientTable *cdsMTAddMembers = nullptr;
    ClientTable *cdsMTStatus = nullptr;
    ClientTable *cdsMTButFont = nullptr;
    ClientTable *cdsMTSpeedButFont = nullptr;
    ClientTable *cdsMTCommButFont = nullptr;
    ClientTable *cdsLookup = nullptr;
    ClientTable *cdsLookup1 = nullptr;
    ClientTable *cdsFindAction = nullptr;
    ClientTable *cdsBusMonitor = nullptr;
    ClientTable *cdsReadBusMonitor = nullptr;
    ClientTable *cdsReadOut = nullptr;
    ClientTable *cdsIncoming = nullptr;
    ClientTable *cdsSearch = nullptr;
    ClientTable *cdsEXTMSG = nullptr;
    ClientTable *cdsNuvoPlayers = nullptr;
    ClientTable *cdsNuvoFavorites = nullptr;
    // The data links that present a table to its detail tables.
    DataLink *dsMembers = nullptr;
    DataLink *dsYAB = nullptr;
    DataLink *dsMTNav = nullptr;
    DataLink *dsMTBut = nullptr;
    DataLink *dsMTSpeedBut = nullptr;
    DataLink *dsMTCommBut = nullptr;
    DataLink *dsLookup = nullptr;
    DataLink *dsNuvoPlayers = nullptr;
    DataLink *dsNuvoFavorites = nullptr;

    // The project table of that name, or null.
    ClientTable *table(const QString &name) const;
    // The name of the table a member holds (cdsZOQ for &TDataModuleNXS::cdsZOQ); empty for none.
    static QString tableName(ClientTable *TDataModuleNXS::*table);
    // Binds a rule to the record event whose handler carries this name (cdsHAQBeforePost, ...), in
    // place of the rule project/rules/RuleBindings gives it. Throws std::invalid_argument when no
    // table runs a rule on such an event.
    void bindHandler(const QString &handlerName, ClientTable::Handler handler);

    ClientTable *SelDataSet = nullptr;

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

    // --- Member type and version look-ups ---------------------------------------------------------

    // The member type number of a type code ("KWM": 1); 300 for any other text.
    qint32 FindMemberType(const QString &MemberVal) const;
    // The version number of the member cdsMembers stands on; 0 for old-generation members.
    qint32 GetVersionNr() const;
    // The number after the first underscore of a version identifier ("HAQ_57": 57), or 0.
    qint32 GetActionVersionNr(const QString &SelVersion) const;
    // The type code of the module at a factory address, or empty.
    QString FindFactoryMemberText(qint32 FactAddress) const;
    // The type code owning the block of a version number, or empty.
    QString ClearFactoryMemberType(qint32 IncMemberVersion) const;
    // Appends to cdsMembers the scene and group members of the 1-channel dimmer in bus group Grp
    // that cdsFindAction does not hold yet.
    void CreateLxa1CAddMembers(qint32 Grp);
    bool IsEmailValid(const QString &MailAddress) const;

    // The error list log of the open project (errorlog::ErrorListLog), on ErrorList and ErrorListName.
    void SetErrorListFileName(const QString &FileName);
    void AddErrorList(const QString &ErrorString);
    void DeleteOldFiles(const QString &Path, const QString &RFiles, qint32 DaysOld);
    // The clock of the error list log: the system's unless a test chooses another.
    void setClock(const Clock &clock) { m_clock = &clock; }

    // Synchronisation with the server (project/sync): the connection, its address from nxs.ini beside
    // the program, and the download and upload of a project in localDir().
    remote::Connection &SQLConnection1() { return m_serverConnection.SQLConnection1; }
    bool ConnectToDataSnap(bool TCPIP, bool TryOpen);
    void DataSnapServerProjectGET(const QString &ProjectID);
    void DataSnapServerProjectPUT(const QString &ProjectID);

private:
    friend class rules::ActionDecoder;

    QString DimMemberName(qint32 address) const;
    void createTables();
    void DataModuleCreate();
    QString besideProgram(const QString &fileName) const;

    QString m_programDir;
    QString m_localDir;
    // The table whose derived fields the shared action decoder is filling.
    ClientTable *CalcDataSet = nullptr;
    QHash<QString, ClientTable *> m_tables;
    const Clock *m_clock = &Clock::system();
    projectsync::ServerConnection m_serverConnection;
};

// The module the program created at start-up; null before and after.
extern TDataModuleNXS *DataModuleNXS;
