/*
 * Helpers shared by the nxproject commands: their one positional argument and where their files
 * lie.
 */
#include "cli/Command.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

QString Command::singleArgument(const QStringList &arguments, const QString &what)
{
    // Zero arguments and two arguments are both usage errors.
    if (arguments.size() != 1)
        throw UsageError(u"expected a command and one %1"_s.arg(what));
    return arguments.first();
}

AppLocations Command::programLocations()
{
    return AppLocations::forProgram(QCoreApplication::applicationDirPath(),
                                    QStringLiteral(NX_INSTALL_BINDIR));
}
