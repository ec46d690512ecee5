/*
 * Checks each configuration name of one group in turn and remembers it, case-folded, only after it
 * passes every check, so a refused name is not held against a later one.
 */
#include "project/sync/ConfigurationNames.h"

#include "project/sync/SafeName.h"
#include "project/sync/UnsafeNameError.h"

#include "platform/core/IniFile.h"

using namespace Qt::StringLiterals;

namespace projectsync {

void ConfigurationNames::take(const QString &name)
{
    SafeName::check(name, m_what);
    if (!IniFile::canHoldKey(name))
        throw UnsafeNameError(
            u"the %1 \"%2\" is refused: version.ini cannot keep its version under that name "
            "(no '=', no ';' or '[' in front, no blanks at either end)"_s.arg(m_what, name));
    // Example: after "Kitchen", the name "KITCHEN" folds to the same string and is refused; an
    // exact repeat is refused the same way.
    const QString folded = name.toCaseFolded();
    if (m_folded.contains(folded))
        throw UnsafeNameError(u"the %1 \"%2\" is refused: it is an earlier one's name but for letter case, "
                              "and version.ini would keep one version for both"_s.arg(m_what, name));
    m_folded.insert(folded);
}

} // namespace projectsync
