#pragma once

#include "tables/datapacket/DataPacket.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Reads the XML data packets that Delphi programs write: UTF-8 files with a declaration, files without
// one (UTF-8 when the bytes are valid UTF-8, else Windows-1252), the one-line layout and indented files.
// Nulls are absent attributes; rows of the change log that are no longer current are dropped.
// Throws TableError (FileError, FormatError naming file, line and column).
class DataPacketReader
{
public:
    static std::unique_ptr<DataPacket> readFile(const QString &fileName);
    // sourceName names the bytes in error messages.
    static std::unique_ptr<DataPacket> read(const QByteArray &bytes, const QString &sourceName);
};
