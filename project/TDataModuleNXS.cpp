/*
 * Builds the project data module in a fixed order: the constructor creates every table and data
 * link from the table layouts, then binds the field rules, then fills the vocabulary lists. Tables
 * live by name in m_tables and are also reached through named members, which kTableMembers and
 * kLinkMembers map by member pointer; a mapped name with no layout throws during construction. The
 * error list, old-file clean-up and server transfers are thin forwards to errorlog and projectsync
 * helpers. Those helpers work on the module's lists, ProjDir, clock and server connection.
 */
#include "project/TDataModuleNXS.h"

#include "platform/core/AppLocations.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Error.h"
#include "platform/core/IniFile.h"
#include "platform/core/Logger.h"
#include "project/errorlog/ErrorListLog.h"
#include "project/layouts/TableBuilder.h"
#include "project/layouts/TableLayouts.h"
#include "project/rules/RuleBindings.h"
#include "project/sync/ProjectDownload.h"
#include "project/sync/ProjectUpload.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

// Starts null; neither constructor here sets it.
TDataModuleNXS *DataModuleNXS = nullptr;

namespace {

using Vocabulary::VersionRun;

// One row of the name-to-member map: createTables finds the name in m_tables and stores the result
// in the member, and tableName walks the same rows the other way.
struct TableMember
{
    const char16_t *name;
    ClientTable *TDataModuleNXS::*member;
};

// Adding a table member means adding its row here and a layout of the same name, or createTables
// throws; tableName returns the first row whose member matches.
constexpr TableMember kTableMembers[] = {
    {u"cdsMembers", &TDataModuleNXS::cdsMembers},
    {u"cdsHAQ", &TDataModuleNXS::cdsHAQ},
    {u"cdsDAW", &TDataModuleNXS::cdsDAW},
    {u"cdsFOT", &TDataModuleNXS::cdsFOT},
    {u"cdsVOY", &TDataModuleNXS::cdsVOY},
    {u"cdsMVZ", &TDataModuleNXS::cdsMVZ},
    {u"cdsLxa1C", &TDataModuleNXS::cdsLxa1C},
    {u"cdsWUR", &TDataModuleNXS::cdsWUR},
    {u"cdsYAB", &TDataModuleNXS::cdsYAB},
    {u"cdsPXL", &TDataModuleNXS::cdsPXL},
    {u"cdsBOS", &TDataModuleNXS::cdsBOS},
    {u"cdsJEW", &TDataModuleNXS::cdsJEW},
    {u"cdsCH7", &TDataModuleNXS::cdsCH7},
    {u"cdsCUN", &TDataModuleNXS::cdsCUN},
    {u"cdsZOQ", &TDataModuleNXS::cdsZOQ},
    {u"cdsInOld", &TDataModuleNXS::cdsInOld},
    {u"cdsOldRC5", &TDataModuleNXS::cdsOldRC5},
    {u"cdsOldLogic", &TDataModuleNXS::cdsOldLogic},
    {u"cdsOldDim", &TDataModuleNXS::cdsOldDim},
    {u"cdsKWM", &TDataModuleNXS::cdsKWM},
    {u"cdsKWMLookupLoop", &TDataModuleNXS::cdsKWMLookupLoop},
    {u"cdsMTNav", &TDataModuleNXS::cdsMTNav},
    {u"cdsMTBut", &TDataModuleNXS::cdsMTBut},
    {u"cdsMTSpeedBut", &TDataModuleNXS::cdsMTSpeedBut},
    {u"cdsMTCommBut", &TDataModuleNXS::cdsMTCommBut},
    {u"cdsMTAct", &TDataModuleNXS::cdsMTAct},
    {u"cdsMTSpeedAct", &TDataModuleNXS::cdsMTSpeedAct},
    {u"cdsMTCommAct", &TDataModuleNXS::cdsMTCommAct},
    {u"cdsMTReact", &TDataModuleNXS::cdsMTReact},
    {u"cdsMTSettings", &TDataModuleNXS::cdsMTSettings},
    {u"cdsMTLookup1", &TDataModuleNXS::cdsMTLookup1},
    {u"cdsMTAddMembers", &TDataModuleNXS::cdsMTAddMembers},
    {u"cdsMTStatus", &TDataModuleNXS::cdsMTStatus},
    {u"cdsMTButFont", &TDataModuleNXS::cdsMTButFont},
    {u"cdsMTSpeedButFont", &TDataModuleNXS::cdsMTSpeedButFont},
    {u"cdsMTCommButFont", &TDataModuleNXS::cdsMTCommButFont},
    {u"cdsLookup", &TDataModuleNXS::cdsLookup},
    {u"cdsLookup1", &TDataModuleNXS::cdsLookup1},
    {u"cdsFindAction", &TDataModuleNXS::cdsFindAction},
    {u"cdsBusMonitor", &TDataModuleNXS::cdsBusMonitor},
    {u"cdsReadBusMonitor", &TDataModuleNXS::cdsReadBusMonitor},
    {u"cdsReadOut", &TDataModuleNXS::cdsReadOut},
    {u"cdsIncoming", &TDataModuleNXS::cdsIncoming},
    {u"cdsSearch", &TDataModuleNXS::cdsSearch},
    {u"cdsEXTMSG", &TDataModuleNXS::cdsEXTMSG},
    {u"cdsNuvoPlayers", &TDataModuleNXS::cdsNuvoPlayers},
    {u"cdsNuvoFavorites", &TDataModuleNXS::cdsNuvoFavorites},
};

// The same mapping for data links, by the names in TableLayouts::dataLinks().
struct LinkMember
{
    const char16_t *name;
    DataLink *TDataModuleNXS::*member;
};

// A name here that no data-link definition carries makes createTables throw.
constexpr LinkMember kLinkMembers[] = {
    {u"dsMembers", &TDataModuleNXS::dsMembers},
    {u"dsYAB", &TDataModuleNXS::dsYAB},
    {u"dsMTNav", &TDataModuleNXS::dsMTNav},
    {u"dsMTBut", &TDataModuleNXS::dsMTBut},
    {u"dsMTSpeedBut", &TDataModuleNXS::dsMTSpeedBut},
    {u"dsMTCommBut", &TDataModuleNXS::dsMTCommBut},
    {u"dsLookup", &TDataModuleNXS::dsLookup},
    {u"dsNuvoPlayers", &TDataModuleNXS::dsNuvoPlayers},
    {u"dsNuvoFavorites", &TDataModuleNXS::dsNuvoFavorites},
};

// A run whose first number 1 lies above its last 0; it fills the second slot of every list that
// has only one run.
constexpr VersionRun kNone{u"", 1, 0};

// Each current module type owns a block of ten version numbers. Some blocks are shared (the three
// input modules, the two keypads, EKO and JEW), and two lists end on a number from elsewhere.
constexpr std::array<TDataModuleNXS::VersionListDef, 28> kVersionLists{{
    {u"KWMVersionsList", &TDataModuleNXS::KWMVersionsList, {{{u"KWM_", 1, 10}, kNone}}},
    {u"LXA1CVersionsList", &TDataModuleNXS::LXA1CVersionsList, {{{u"LXA1C_", 11, 20}, kNone}}},
    {u"ZOQVersionsList", &TDataModuleNXS::ZOQVersionsList, {{{u"ZOQ_", 21, 30}, kNone}}},
    {u"QP5B5VVersionsList", &TDataModuleNXS::QP5B5VVersionsList, {{{u"QP5B5V_", 21, 30}, kNone}}},
    {u"UX3RVersionsList", &TDataModuleNXS::UX3RVersionsList, {{{u"UX3R_", 21, 30}, kNone}}},
    {u"MVZVersionsList", &TDataModuleNXS::MVZVersionsList, {{{u"MVZ_", 31, 40}, kNone}}},
    {u"BOSVersionsList", &TDataModuleNXS::BOSVersionsList, {{{u"BOS_", 41, 50}, kNone}}},
    {u"TUQVersionsList", &TDataModuleNXS::TUQVersionsList, {{{u"TUQ_", 41, 50}, kNone}}},
    {u"HAQVersionsList", &TDataModuleNXS::HAQVersionsList, {{{u"HAQ_", 51, 60}, kNone}}},
    {u"YABVersionsList", &TDataModuleNXS::YABVersionsList, {{{u"YAB_", 71, 79}, {u"YAB_", 70, 70}}}},
    {u"WURVersionsList", &TDataModuleNXS::WURVersionsList, {{{u"WUR_", 61, 70}, kNone}}},
    {u"CUNVersionsList", &TDataModuleNXS::CUNVersionsList, {{{u"CUN_", 81, 90}, kNone}}},
    {u"FOTVersionsList", &TDataModuleNXS::FOTVersionsList, {{{u"FOT_", 91, 100}, kNone}}},
    {u"CH7VersionsList", &TDataModuleNXS::CH7VersionsList, {{{u"CH7_", 101, 110}, kNone}}},
    {u"DAWVersionsList", &TDataModuleNXS::DAWVersionsList, {{{u"DAW_", 111, 120}, kNone}}},
    {u"EKOVersionsList", &TDataModuleNXS::EKOVersionsList, {{{u"EKO_", 121, 129}, {u"ZOQ_", 130, 130}}}},
    {u"JEWVersionsList", &TDataModuleNXS::JEWVersionsList, {{{u"JEW_", 121, 130}, kNone}}},
    {u"TEWVersionsList", &TDataModuleNXS::TEWVersionsList, {{{u"TEW_", 151, 160}, kNone}}},
    {u"SIHVersionsList", &TDataModuleNXS::SIHVersionsList, {{{u"SIH_", 161, 170}, kNone}}},
    {u"NEKVersionsList", &TDataModuleNXS::NEKVersionsList, {{{u"NEK_", 171, 180}, kNone}}},
    {u"UVE35VersionsList", &TDataModuleNXS::UVE35VersionsList, {{{u"UVE35_", 181, 190}, kNone}}},
    {u"VOYVersionsList", &TDataModuleNXS::VOYVersionsList, {{{u"VOY_", 191, 200}, kNone}}},
    {u"PXLVersionsList", &TDataModuleNXS::PXLVersionsList, {{{u"PXL_", 201, 210}, kNone}}},
    {u"OldGZVersionsList", &TDataModuleNXS::OldGZVersionsList, {{{u"gz_1.", 1, 27}, kNone}}},
    {u"OldYVVersionsList", &TDataModuleNXS::OldYVVersionsList, {{{u"yv_1.", 220, 224}, kNone}}},
    {u"OldDimVersionsList", &TDataModuleNXS::OldDimVersionsList, {{{u"ulm_", 160, 163}, kNone}}},
    {u"OldTRVVersionsList", &TDataModuleNXS::OldTRVVersionsList, {{{u"J_1.", 14, 20}, {u"J_1.", 121, 133}}}},
    {u"OldRELKVersionsList",
     &TDataModuleNXS::OldRELKVersionsList,
     {{{u"J_", 20, 20, u"/6"}, {u"J_", 20, 20, u"/6T"}}}},
}};

// Reads one text per code from a section of an INI file beside the program. A missing file,
// section or key gives the built-in text; a key with an empty value gives an empty text. A file that
// cannot be read is logged and gives the built-in texts too.
QStringList readCodeTexts(const QString &path, const QString &section, const QStringList &defaults)
{
    // Only IniReadError is caught and logged; any other exception from read leaves the
    // constructor.
    IniFile ini(path);
    try {
        ini.read();
    } catch (const IniReadError &error) {
        Logger::Send(error.message());
        return defaults;
    }
    QStringList texts;
    // The built-in texts fix the count: with three defaults the keys "0", "1" and "2" are read,
    // and a key "3" in the section is ignored.
    for (qsizetype code = 0; code < defaults.size(); ++code)
        texts.append(ini.readString(section, QString::number(code), defaults[code]));
    return texts;
}

} // namespace

// A portable copy resolves both folders through AppLocations::portable(programDir) and is then
// built exactly as the locations constructor builds.
TDataModuleNXS::TDataModuleNXS(const QString &programDir, QObject *parent)
    : TDataModuleNXS(AppLocations::portable(programDir), parent)
{
}

// m_programDir takes the settings folder, so programDir() and besideProgram both point there
// rather than at the program's own folder.
TDataModuleNXS::TDataModuleNXS(const AppLocations &locations, QObject *parent)
    : QObject(parent), m_programDir(locations.configDir()), m_localDir(locations.localDir())
{
    // The rule rows name their tables by member pointer (as bindHandler uses them), so the members
    // must be set before binding; the vocabulary lists are filled last.
    createTables();
    rules::RuleBindings::bindAll(*this);
    DataModuleCreate();
}

// The tables and data links are the module's components: they exist, closed, before creation runs.
void TDataModuleNXS::createTables()
{
    // Links are made first, with no data set, because each table's builder is handed the link map
    // while the tables the links present do not exist yet.
    QHash<QString, DataLink *> links;
    for (const DataLinkDef &def : TableLayouts::dataLinks()) {
        auto *link = new DataLink(nullptr, this);
        link->setObjectName(def.name);
        links.insert(def.name, link);
    }
    // Keyed by layout name; two layouts with the same name would leave only the later table in the
    // hash.
    for (const TableLayout &layout : TableLayouts::all())
        m_tables.insert(layout.name, TableBuilder::build(layout, links, this));
    // A data set name with no table makes value() return null, and that null is what the link is
    // given.
    for (const DataLinkDef &def : TableLayouts::dataLinks())
        links.value(def.name)->setDataSet(m_tables.value(def.dataSet));

    // Each member is looked up by its exact name; a missing one throws Error out of the
    // constructor, with the earlier members already set.
    for (const TableMember &m : kTableMembers) {
        this->*m.member = m_tables.value(QString::fromUtf16(m.name));
        if (!(this->*m.member))
            throw Error(u"no layout for the table "_s + QString::fromUtf16(m.name));
    }
    // Same check for the links, which exist only for names in the data-link definitions.
    for (const LinkMember &m : kLinkMembers) {
        this->*m.member = links.value(QString::fromUtf16(m.name));
        if (!(this->*m.member))
            throw Error(u"no table is presented by "_s + QString::fromUtf16(m.name));
    }
}

// Exact, case-sensitive lookup; null for an unknown name.
ClientTable *TDataModuleNXS::table(const QString &name) const
{
    return m_tables.value(name);
}

// Linear search by member pointer: &TDataModuleNXS::cdsLookup gives "cdsLookup", and
// &TDataModuleNXS::SelDataSet, which has no row, gives an empty text.
QString TDataModuleNXS::tableName(ClientTable *TDataModuleNXS::*table)
{
    for (const TableMember &m : kTableMembers) {
        if (m.member == table)
            return QString::fromUtf16(m.name);
    }
    return {};
}

// Walks every rule row and every event and replaces the one binding whose handler name matches;
// the search stops at the first match, so at most one event is rebound.
void TDataModuleNXS::bindHandler(const QString &handlerName, ClientTable::Handler handler)
{
    for (const rules::TableRules &row : rules::RuleBindings::all()) {
        for (const rules::RecordEvent event : rules::RuleBindings::kEvents) {
            // An event with no rule of its own is skipped, so it cannot be bound by name even when
            // its handler name would match.
            if (row.rule(event) &&
                rules::RuleBindings::handlerName(tableName(row.table), event) == handlerName) {
                // The handler is moved only here, right before returning, so it is consumed at
                // most once.
                rules::RuleBindings::bind(*(this->*row.table), event, std::move(handler));
                return;
            }
        }
    }
    // Thrown as std::invalid_argument, not Error, with the handler name in its text.
    throw std::invalid_argument((u"no record event is bound to "_s + handlerName).toStdString());
}

std::span<const TDataModuleNXS::VersionListDef> TDataModuleNXS::versionLists()
{
    // A view of the constant table, valid for the whole run; nothing is copied.
    return kVersionLists;
}

QString TDataModuleNXS::besideProgram(const QString &fileName) const
{
    // Resolves against m_programDir, which holds the settings folder of the locations.
    return AppPaths::beside(m_programDir, fileName);
}

void TDataModuleNXS::DataModuleCreate()
{
    // Each list has exactly as many entries as its built-in defaults, whatever the INI file holds.
    FunctionList = readCodeTexts(besideProgram(u"Functions.ini"_s), u"FunctionText"_s,
                                 Vocabulary::defaultFunctionTexts());
    FlankList =
        readCodeTexts(besideProgram(u"Flanks.ini"_s), u"FlankTextNL"_s, Vocabulary::defaultFlankTexts());

    // Codes and Dutch descriptions are appended pairwise, which keeps both lists on the same
    // index; because this appends, a second run would double them.
    for (const Vocabulary::ModuleType &type : Vocabulary::moduleTypes()) {
        CreateModuleList.append(QString::fromUtf16(type.code));
        CreateModuleListDescNL.append(QString::fromUtf16(type.descriptionNL));
    }
    // Each list is replaced, not appended to, by the identifiers of its runs, written through the
    // member pointer in kVersionLists.
    for (const VersionListDef &def : kVersionLists)
        this->*def.list = Vocabulary::versionIdentifiers(def.runs);

    // NavigationList, NavigationListCount and AsciVals are not filled here.
    LanguageList = Vocabulary::languages();
    DOWListNL = Vocabulary::daysOfWeekNL();
}

void TDataModuleNXS::SetErrorListFileName(const QString &FileName)
{
    // A short-lived ErrorListLog is built for each call on ErrorList, ErrorListName and the
    // current clock, so whatever lasts between calls must be kept in those members; ProjDir is
    // passed as the module's users last set it.
    errorlog::ErrorListLog(ErrorList, ErrorListName, *m_clock).SetErrorListFileName(ProjDir, FileName);
}

void TDataModuleNXS::AddErrorList(const QString &ErrorString)
{
    // Same short-lived log, on the same members and clock.
    errorlog::ErrorListLog(ErrorList, ErrorListName, *m_clock).AddErrorList(ErrorString);
}

void TDataModuleNXS::DeleteOldFiles(const QString &Path, const QString &RFiles, qint32 DaysOld)
{
    // A static helper: it needs only the clock, not the module's lists.
    errorlog::ErrorListLog::DeleteOldFiles(Path, RFiles, DaysOld, *m_clock);
}

// The settings file name comes from ServerConnection and is looked up in the settings folder.
bool TDataModuleNXS::ConnectToDataSnap(bool TCPIP, bool TryOpen)
{
    return m_serverConnection.ConnectToDataSnap(
        besideProgram(projectsync::ServerConnection::kSettingsFileName), TCPIP, TryOpen);
}

void TDataModuleNXS::DataSnapServerProjectGET(const QString &ProjectID)
{
    // Downloads into m_localDir over SQLConnection1; it does not connect first, so
    // ConnectToDataSnap has to have run.
    projectsync::ProjectDownload(m_serverConnection.SQLConnection1, m_localDir).run(ProjectID);
}

void TDataModuleNXS::DataSnapServerProjectPUT(const QString &ProjectID)
{
    // Uploads from m_localDir over the same connection, with the same need to be connected.
    projectsync::ProjectUpload(m_serverConnection.SQLConnection1, m_localDir).run(ProjectID);
}
