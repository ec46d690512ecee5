#pragma once

#include "cli/Command.h"

// "projects [--http] [--settings FILE]": prints the project list that the server's GetProjects
// returns, as it comes (its form is the server's), with control characters escaped.
class ProjectsCommand : public Command
{
public:
    using Command::Command;
    QString name() const override;
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    int run(const QCommandLineParser &parser, const QStringList &arguments) override;
};
