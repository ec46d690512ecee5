#pragma once

#include <QString>

// The names of a project's files. The server addresses them by number within their group; on the
// local disk they live under these names. A number outside a group's range gives "".
namespace FileNames {

// The project's own files, 0..33: "ProjSett.ini", then the project tables' data packets. The
// counts below are the sizes of the groups, which the sync loops run over.
QString ProjectFileName(int Nr);
// The files of one mobile-app configuration, 0..5.
QString MobielFileName(int Nr);
// The files of one touch-screen configuration, 0..15.
QString TouchFileName(int Nr);
// The server-data files, 0..1.
QString ServerDataFileName(int Nr);

inline constexpr int kProjectFileCount = 34;
inline constexpr int kMobielFileCount = 6;
inline constexpr int kTouchFileCount = 16;
inline constexpr int kServerDataFileCount = 2;

} // namespace FileNames
