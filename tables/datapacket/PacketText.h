#pragma once

#include "tables/datapacket/DataPacketFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The bytes of a data packet as the parser takes them: their encoding checked and turned into UTF-8,
// and where in them a fault lies, for messages that name file, line and column.
namespace PacketText {

// Where a byte of the parsed text lies: line and column, both from 1, the column in characters.
struct Position
{
    qsizetype line = 1;
    qsizetype column = 1;
};

Position positionOf(QByteArrayView text, qsizetype offset);

// Throws the format error "source:line:column: why".
[[noreturn]] void failAt(const QString &source, Position at, const QString &why);

// The packet's text as UTF-8, ready for the parser, and the format it was written in. Every way in
// which the bytes cannot be a packet's text is said in words.
// bytes is narrowed past a byte-order mark, or points into converted when the text had to be converted.
DataPacketFormat toUtf8(QByteArrayView &bytes, QByteArray &converted, const QString &source);

} // namespace PacketText
