#pragma once

#include <QString>

#include <optional>

// Why a file that exists cannot serve as a settings file: not a regular file (a folder, a pipe),
// not readable (its mode, its owner), or not text at all. A missing file is no problem here: the
// defaults stand in for it, as they always did.
class UnreadableFile
{
public:
    // The reason, in the words of the system where it gives them; nothing when the file is
    // missing or can be read.
    static std::optional<QString> reason(const QString &path);
};
