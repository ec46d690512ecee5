#pragma once

#include <QString>

// The program's version: the one in the project() line of the top CMakeLists.txt, which
// the build passes to ProgramVersion.cpp alone. The windows, the command lines and the package
// all take it from there.
QString programVersion();
