#pragma once

#include <span>

class ClientTable;
class TDataModuleNXS;

namespace rules {

// A rule: works on the record of dataSet that an event is about, with the module it belongs to.
using Rule = void (*)(TDataModuleNXS &module, ClientTable &dataSet);

// The rule a record event runs, by the name of the handler the table layouts give that event.
struct RuleBinding
{
    const char16_t *handler;
    Rule rule;
};

// The one table of every rule of the data module by handler name.
class RuleBindings
{
public:
    static std::span<const RuleBinding> all();
    // Binds every record event that a table layout declares to its rule. Throws std::logic_error
    // when a declared event has no rule, or more than one, or a rule names no declared event, so that
    // no declared event is ever left silently empty.
    static void bindAll(TDataModuleNXS &module);
};

} // namespace rules
