#include "project/sync/FileNames.h"

#include <array>
#include <span>

using namespace Qt::StringLiterals;

namespace {

// The names are used exactly as written, capitals included ("NuVoPlayers", "LXA1C"), and recur
// in several groups; each group is looked up by its own numbers only.
constexpr std::array<const char16_t *, FileNames::kProjectFileCount> kProjectFiles{
    u"ProjSett", u"Members",    u"MVZ",          u"CH7",        u"LXA1C",       u"PXL",          u"YAB",
    u"WUR",      u"EXTMSG",     u"VOY",          u"ZOQ",        u"InOld",       u"BOS",          u"FOT",
    u"OldDim",   u"OldLogic",   u"OldRC5",       u"KWM",        u"CUN",         u"JEW",          u"HAQ",
    u"DAW",      u"MTAct",      u"MTAddMembers", u"MTBut",      u"MTCommAct",   u"MTCommBut",    u"MTNav",
    u"MTReact",  u"MTSettings", u"MTSpeedAct",   u"MTSpeedBut", u"NuVoPlayers", u"NuvoFavorites"};

constexpr std::array<const char16_t *, FileNames::kMobielFileCount> kMobielFiles{
    u"Members", u"CUN", u"iPhoneAct", u"iPhoneBut", u"iPhoneNav", u"iPhoneSettings"};

constexpr std::array<const char16_t *, FileNames::kTouchFileCount> kTouchFiles{
    u"ProjSett",     u"Members",    u"CUN",        u"HAQ",           u"PXL",   u"MTAct",
    u"MTAddMembers", u"MTBut",      u"MTCommAct",  u"MTCommBut",     u"MTNav", u"MTReact",
    u"MTSettings",   u"MTSpeedAct", u"MTSpeedBut", u"MTSpeedButtons"};

constexpr std::array<const char16_t *, FileNames::kServerDataFileCount> kServerDataFiles{u"WOLAct", u"React"};

// Entry 0 of a group that starts with the project settings is an INI file; every other entry is
// a data packet.
QString lookUp(std::span<const char16_t *const> names, int nr, bool settingsFirst)
{
    if (nr < 0 || std::size_t(nr) >= names.size())
        return {};
    const QString extension = settingsFirst && nr == 0 ? u".ini"_s : u".xml"_s;
    return QString::fromUtf16(names[std::size_t(nr)]) + extension;
}

} // namespace

QString FileNames::ProjectFileName(int Nr)
{
    return lookUp(kProjectFiles, Nr, true);
}

QString FileNames::MobielFileName(int Nr)
{
    return lookUp(kMobielFiles, Nr, false);
}

QString FileNames::TouchFileName(int Nr)
{
    return lookUp(kTouchFiles, Nr, true);
}

QString FileNames::ServerDataFileName(int Nr)
{
    return lookUp(kServerDataFiles, Nr, false);
}
