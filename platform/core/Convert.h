#pragma once

#include "platform/core/Error.h"

// Raised when a text is not the number it should be.
class ConvertError : public Error
{
public:
    using Error::Error;
};

// The strict text-to-integer conversion the settings rely on: leading blanks, an optional sign,
// then decimal digits or hexadecimal ones after "$" or "0x"; nothing may follow. A text that is
// not such a number, an empty one included, or that does not fit 32 bits throws ConvertError.
int StrToInt(const QString &text);
