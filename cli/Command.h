#pragma once

#include "platform/core/AppLocations.h"
#include "platform/core/Error.h"

#include <QCommandLineOption>
#include <QList>
#include <QStringList>
#include <QTextStream>

class QCommandLineParser;

// A command line that does not say what the command needs: nxproject answers with its usage and
// exit code 2.
class UsageError : public Error
{
public:
    using Error::Error;
};

// One sub-command of nxproject ("show", "check", ...). The command line reads the options of every
// command, picks the command by its name and runs it; a command reports a wrong command line by
// throwing UsageError and a failure by throwing any other Error.
class Command
{
public:
    Command(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}
    virtual ~Command() = default;

    virtual QString name() const = 0;
    // The command's lines of the usage text.
    virtual QString usage() const = 0;
    virtual QList<QCommandLineOption> options() const { return {}; }
    // arguments: the positional arguments after the command's name. Returns the exit code.
    virtual int run(const QCommandLineParser &parser, const QStringList &arguments) = 0;

protected:
    // The one argument that the command takes; what says what it is ("file", "folder").
    static QString singleArgument(const QStringList &arguments, const QString &what);
    // Where nxproject finds its settings and project files: beside itself as a portable copy, in the
    // user's XDG folders when installed, as the tray program does.
    static AppLocations programLocations();

    QTextStream &m_out;
    QTextStream &m_err;
};
