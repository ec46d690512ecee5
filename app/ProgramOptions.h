#pragma once

#include <QStringList>

#include <optional>

// The command line of the program, which takes no arguments: --help and --version answer and end
// the program before anything starts; any other argument is refused the same way.
namespace ProgramOptions {

// The exit status when the command line ends the program, nothing when it is to start.
std::optional<int> handle(const QStringList &arguments);

} // namespace ProgramOptions
