#pragma once

#include "platform/core/Error.h"

// A failure of a field rule: a record the rule refuses, a code without a text in a vocabulary list,
// or a number that cannot be read from an action reference. It travels to whatever fetched or posted
// the record.
class RuleError : public Error
{
public:
    using Error::Error;
};
