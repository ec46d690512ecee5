/*
 * Converts between bytes and text in the encodings that settings files use. decode tells the
 * encoding from a byte-order mark first, then from UTF-8 validity, and falls back to Windows-1252.
 * encode writes text back in the encoding it is given. Windows-1252 is done by hand through
 * kHighControls, which both directions share.
 */
#include "platform/core/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned bytes map to their C1 codes.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Default);
    return decoder.decode(bytes);
}

} // namespace

namespace TextCodec {

qsizetype firstInvalidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Packets and settings are nearly all ASCII: eight bytes at a time while they are.
        std::uint64_t eight = 0;
        // memcpy reads the eight bytes without an aligned load; a set top bit in any of them falls
        // through to the byte-by-byte check.
        if (i + 8 <= n && (std::memcpy(&eight, p + i, 8), (eight & 0x8080808080808080u) == 0)) {
            i += 8;
            continue;
        }
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        // 0xC0 and 0xC1 are left out because they only start overlong forms, and leads above 0xF4
        // because they pass U+10FFFF.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            // The second byte's range narrows for four leads: after 0xE0 and 0xF0 it shuts out
            // overlong forms, after 0xED surrogates, and after 0xF4 code points past U+10FFFF.
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return i;
        }
        // For 41 C3 A9, i=1 takes C3 with length 2, A9 lies in 80..BF, i becomes 3, and the result
        // is -1; for E0 80 41 this returns 0.
        if (i + length > n || p[i + 1] < low || p[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return i;
        }
        i += length;
    }
    return -1;
}

bool isValidUtf8(QByteArrayView bytes)
{
    return firstInvalidUtf8(bytes) < 0;
}

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.append(byte >= 0x80 && byte <= 0x9F ? QChar(kHighControls[byte - 0x80]) : QChar(char16_t(byte)));
    }
    return text;
}

std::optional<QByteArray> encodeWindows1252(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        // Any code unit outside these ranges and not in the table, half a surrogate pair included,
        // makes the whole text unencodable.
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            bytes.append(static_cast<char>(code));
            continue;
        }
        bool found = false;
        for (std::size_t i = 0; i < kHighControls.size(); ++i) {
            if (kHighControls[i] == code) {
                bytes.append(static_cast<char>(0x80 + i));
                found = true;
                break;
            }
        }
        if (!found)
            return std::nullopt;
    }
    return bytes;
}

DecodedText decode(const QByteArray &bytes)
{
    // The mark is stripped from the text, and the encoding returned lets encode put the same mark
    // back.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {QString::fromUtf8(QByteArrayView(bytes).sliced(3)), TextEncoding::Utf8Bom};
    if (bytes.startsWith("\xFF\xFE"))
        return {decodeUtf16(QByteArrayView(bytes).sliced(2), QStringConverter::Utf16LE),
                TextEncoding::Utf16LeBom};
    if (bytes.startsWith("\xFE\xFF"))
        return {decodeUtf16(QByteArrayView(bytes).sliced(2), QStringConverter::Utf16BE),
                TextEncoding::Utf16BeBom};
    // Empty input is valid UTF-8 and so decodes as Utf8.
    if (isValidUtf8(bytes))
        return {QString::fromUtf8(bytes), TextEncoding::Utf8};
    // Every byte maps to a character, so this fallback never fails.
    return {decodeWindows1252(bytes), TextEncoding::Windows1252};
}

std::optional<QByteArray> encode(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LeBom: {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(encoder.encode(text));
    }
    case TextEncoding::Utf16BeBom: {
        QStringEncoder encoder(QStringConverter::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(encoder.encode(text));
    }
    case TextEncoding::Windows1252:
        return encodeWindows1252(text);
    }
    // Reached only for a value outside the enumeration.
    return std::nullopt;
}

} // namespace TextCodec
