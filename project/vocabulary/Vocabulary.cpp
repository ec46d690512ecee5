/*
 * Holds the built-in lists, each returned as a fresh copy on every call. The one exception is
 * moduleTypes, which hands out a span over a static array that stays valid for the whole run.
 * versionIdentifiers expands compact runs into full identifier lists.
 */
#include "project/vocabulary/Vocabulary.h"

#include <array>

using namespace Qt::StringLiterals;

namespace Vocabulary {

// The index is the function code, so inserting or reordering entries shifts every code after it:
// 16 entries cover codes 0..15.
QStringList defaultFunctionTexts()
{
    return {u"Null"_s,         u"Reset"_s,  u"Toggle"_s, u"Set"_s,     u"Misc"_s,   u"Status"_s,
            u"Timer/Direct"_s, u"Value"_s,  u"Dimmer"_s, u"Readout"_s, u"Teller"_s, u"System"_s,
            u"Settings"_s,     u"Select"_s, u"Data"_s,   u"Program"_s};
}

// Indexed by flank code the same way: 11 entries cover codes 0..10.
QStringList defaultFlankTexts()
{
    return {u"Loslaten"_s,          u"Indrukken"_s, u"Indrukken en loslaten"_s, u"Kort drukken"_s,
            u"Lang drukken"_s,      u"Pulsen"_s,    u"Reactie pulsen"_s,        u"Reactie bij Set"_s,
            u"Reactie bij Reset"_s, u"Uitgang"_s,   u"Invers volgen"_s};
}

// The array is static, so the returned span never points into a finished stack frame. The
// old-generation codes include the underscore or first digit, while MemberTypes matches bare
// prefixes.
std::span<const ModuleType> moduleTypes()
{
    // The last five are the old generation: their codes are prefixes of their version identifiers.
    static constexpr std::array<ModuleType, 30> rows{{
        {u"KWM", u"Relaismodule 1 Wisselcontact"},
        {u"Lamelle", u"Relaismodule lamellesturing"},
        {u"LXA1C", u"Dimmodule 1 Kanaal"},
        {u"ZOQ", u"Ingangsmodule"},
        {u"QP5B5V", u"Ingangsmodule voor Niko drukknoppen + 24VLeds"},
        {u"UX3R", u"Ingangsmodule 4 Opto Modulair"},
        {u"Ghost", u"Software Member"},
        {u"MVZ", u"Bewegings Detector"},
        {u"CH7", u"Bel Module 8 tonen"},
        {u"VOY", u"Externe Spannings Detectie Module"},
        {u"FOT", u"Lichtsensor"},
        {u"HAQ", u"Temperatuur Sensor"},
        {u"WUR", u"Display Thermostaat"},
        {u"YAB", u"Display Muziek"},
        {u"CUN", u"RealTime Klok"},
        {u"JEW", u"Status module"},
        {u"PXL", u"RGB Sturings Module"},
        {u"BOS", u"Klavier voor toegangscontrole"},
        {u"TUQ", u"Kordian Codeklavier"},
        {u"DAW", u"WindSensor"},
        {u"NEK", u"ArtSound 8.8 Multiroom"},
        {u"UVE35", u"ArtSound 2.4 Multiroom"},
        {u"SIH", u"Audac Multi-zone audio matrix systeem"},
        {u"TEW", u"Nuvo Multiroom"},
        {u"TewoP", u"Nuvo player"},
        {u"ulm_", u"Dimmodule 5Kan"},
        {u"gz_", u"Drukknopprint"},
        {u"yv_", u"InfraRood"},
        {u"J_1", u"Trevandrix"},
        {u"J_2", u"Relaiskaart"},
    }};
    return rows;
}

// Runs are expanded in the given order, each from first to last inclusive, with unpadded numbers.
// {u"HAQ_", 55, 57} gives "HAQ_55", "HAQ_56" and "HAQ_57", and a run with first > last adds
// nothing.
QStringList versionIdentifiers(std::span<const VersionRun> runs)
{
    QStringList identifiers;
    for (const VersionRun &run : runs) {
        for (int number = run.first; number <= run.last; ++number)
            identifiers.append(QString::fromUtf16(run.prefix) + QString::number(number) +
                               QString::fromUtf16(run.suffix));
    }
    return identifiers;
}

QStringList languages()
{
    return {u"NL"_s, u"FR"_s, u"DE"_s, u"EN"_s};
}

// Index 0 covers every day, 1..7 are Monday to Sunday, and the last three are day groups, so
// stored indexes depend on this order.
QStringList daysOfWeekNL()
{
    return {u"Alle dagen"_s, u"Maandag"_s, u"Dinsdag"_s,   u"Woensdag"_s,  u"Donderdag"_s, u"Vrijdag"_s,
            u"Zaterdag"_s,   u"Zondag"_s,  u"Ma t/m vr"_s, u"Ma t/m za"_s, u"Za - zo"_s};
}

} // namespace Vocabulary
