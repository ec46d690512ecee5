#pragma once

#include "tables/ColumnStore.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Reads the XML data packets that Delphi programs write: UTF-8 files with a declaration, files without
// one (UTF-8 when the bytes are valid UTF-8, else Windows-1252), the one-line layout and indented files.
// Nulls are absent attributes; rows of the change log that are no longer current are dropped.
// Files come from users and servers, so nothing in one is trusted: sizes beyond sane limits, a packet
// that needs more memory than there is, and every malformed part end in an error, never a crash.
// Throws TableError (FileError, FormatError naming file, line and column).
class DataPacketReader
{
public:
    // Limits on what a packet may declare.
    static constexpr int kMaxColumns = 4096;
    static constexpr int kMaxWidth = 1 << 20;
    static constexpr int kMaxDecimals = 64;
    static constexpr qint64 kMaxFileBytes = qint64(1) << 30;

    static std::unique_ptr<ColumnStore> readFile(const QString &fileName);
    // sourceName names the bytes in error messages.
    static std::unique_ptr<ColumnStore> read(const QByteArray &bytes, const QString &sourceName);
};
