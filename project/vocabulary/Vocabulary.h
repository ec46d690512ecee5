#pragma once

#include <QString>
#include <QStringList>

#include <span>

// The built-in texts and catalogues behind the data module's vocabulary lists.
namespace Vocabulary {

// Display text of each function code (index = code) when Functions.ini gives none.
QStringList defaultFunctionTexts();
// Display text of each flank code (index = code) when Flanks.ini gives none.
QStringList defaultFlankTexts();

// One row of the module list: a module type code and its Dutch description.
struct ModuleType
{
    const char16_t *code;
    const char16_t *descriptionNL;
};
std::span<const ModuleType> moduleTypes();

// A run of version identifiers: prefix followed by each number from first to last.
struct VersionRun
{
    const char16_t *prefix;
    int first;
    int last;
    // Identifiers that carry a suffix after the number, such as "J_20/6T".
    const char16_t *suffix = u"";
};
QStringList versionIdentifiers(std::span<const VersionRun> runs);

QStringList languages();
QStringList daysOfWeekNL();

} // namespace Vocabulary
