#include "cli/CommandLine.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    // A file-size limit (ulimit -f) would otherwise kill the program at the write that crosses it;
    // ignored, the write fails with EFBIG and the transfer says "file too large".
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return CommandLine(out, err).run(QCoreApplication::arguments());
}
