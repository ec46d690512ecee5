#include "platform/core/UnreadableFile.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Enough to tell text from a picture or a program; a settings file is far smaller anyway.
constexpr qint64 kProbeBytes = 64 * 1024;

} // namespace

std::optional<QString> UnreadableFile::reason(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    if (!info.exists())
        return u"a link to a file that does not exist"_s;
    // Checked before opening: opening a pipe would wait for a writer.
    if (!info.isFile())
        return info.isDir() ? u"a folder, not a file"_s : u"not a regular file"_s;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // A settings file is text in any of its encodings (UTF-16 too, whose zero bytes come in pairs
    // with text): a zero byte in the first part of an 8-bit file means it is something else.
    const QByteArray start = file.read(kProbeBytes);
    const bool utf16 = start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF");
    if (!utf16 && start.contains('\0'))
        return u"not a settings file (it holds binary data)"_s;
    return std::nullopt;
}
