/*
 * Decides whether a name stays one folder level inside the project folder, and turns a refusal
 * into an UnsafeNameError whose message names the kind of name.
 */
#include "project/sync/SafeName.h"

#include "project/sync/UnsafeNameError.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace projectsync {

bool SafeName::isSafe(const QString &name)
{
    if (name.isEmpty() || name == u"."_s || name == u".."_s || QDir::isAbsolutePath(name))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'/' || c == u'\\' || c.category() == QChar::Other_Control;
    });
}

void SafeName::check(const QString &name, const QString &what)
{
    if (!isSafe(name)) {
        // Control characters are shown as '?', so a name holding a line break does not carry it
        // into the message.
        QString shown = name;
        for (QChar &c : shown) {
            if (c.category() == QChar::Other_Control)
                c = u'?';
        }
        throw UnsafeNameError(
            u"the %1 \"%2\" is refused: it could lead out of the project folder"_s.arg(what, shown));
    }
}

} // namespace projectsync
