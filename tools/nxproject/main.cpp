/*
 * Runs one nxproject command on the process arguments, writing to stdout and stderr.
 */
#include "tools/nxproject/ProjectFileCommand.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return ProjectFileCommand(out, err).run(QCoreApplication::arguments());
}
