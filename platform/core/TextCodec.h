#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The encodings that settings and data files written by Windows programs arrive in.
enum class TextEncoding
{
    Utf8,
    Utf8Bom,
    Utf16LeBom,
    Utf16BeBom,
    Windows1252
};

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

namespace TextCodec {

// A byte-order mark decides first; bytes that are valid UTF-8 are UTF-8; anything else is Windows-1252.
DecodedText decode(const QByteArray &bytes);

// Encodes in the given encoding; nullopt when a character has no place in Windows-1252.
std::optional<QByteArray> encode(const QString &text, TextEncoding encoding);

QString decodeWindows1252(QByteArrayView bytes);
std::optional<QByteArray> encodeWindows1252(QStringView text);

// The offset of the first byte that is not part of well-formed UTF-8 (no overlong forms, no
// surrogates, nothing beyond U+10FFFF); -1 when every byte is. Settings files and data packets
// both tell UTF-8 from Windows-1252 by it.
qsizetype firstInvalidUtf8(QByteArrayView bytes);
bool isValidUtf8(QByteArrayView bytes);

} // namespace TextCodec
