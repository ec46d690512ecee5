#pragma once

#include "tables/ColumnStore.h"

#include <QByteArray>
#include <QString>

// Writes a data packet the way Delphi programs do: the declaration, two spaces and the whole packet on
// one line, nulls as absent attributes, Delphi's escapes. Throws TableError (FileError) when the file
// cannot be written; the file is replaced atomically.
class DataPacketWriter
{
public:
    static QByteArray write(const ColumnStore &packet, DataPacketFormat format);
    static void writeFile(const QString &fileName, const ColumnStore &packet, DataPacketFormat format);
};
