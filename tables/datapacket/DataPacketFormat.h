#pragma once

// How a table writes its data-packet file.
enum class DataPacketFormat
{
    Xml,    // no encoding in the declaration; every non-ASCII character as a numeric reference
    XmlUtf8 // encoding="UTF-8" in the declaration; text as raw UTF-8
};
