#pragma once

#include <QString>

class ClientTable;
class TDataModuleNXS;

namespace rules {

// The steps the action rules share: resolving a reference in a member lookup, showing a data target,
// and turning function and flank codes into their texts. Each writes the derived fields of the
// current record of the table it is given; the group field is named by the caller, since layouts
// spell it Agr or AGr.
class ActionSteps
{
public:
    // The name a reference shows when no member's MemberID begins with it.
    static const QString &undefinedMember();

    // Makes the first member in the lookup's order whose MemberID begins with reference (case-
    // sensitively) the lookup's current record. indexName, when given, becomes the lookup's order
    // first. False when no member matches; the lookup then stands where it stood or, when its order
    // does not lead with MemberID and every member had to be read, on its last member.
    static bool findMember(ClientTable &lookup, const QString &indexName, const QString &reference);

    // Aad, the group field and AName from the member the lookup stands on.
    static void showMember(ClientTable &record, const ClientTable &lookup, const QString &groupField);
    // Searches the lookup for the record's ActionID: the member found, or "Undefined Member" in
    // AName with Aad and the group field left empty.
    static void resolveMember(ClientTable &record, ClientTable &lookup, const QString &indexName,
                              const QString &groupField);
    // Aad, the group field and AName from the record's own DataAd, DataGr and DataName.
    static void showDataTarget(ClientTable &record, const QString &groupField);
    // Aad 0, the group field 0 and an empty AName: the action has no target.
    static void showNoTarget(ClientTable &record, const QString &groupField);
    // Afct: the text of the function code in bits 4..7 of Function, or empty for Function 0.
    static void showFunction(const TDataModuleNXS &module, ClientTable &record);

    // The text of a function code 0..15; throws RuleError for any other code.
    static QString functionText(const TDataModuleNXS &module, int code);
    // The text of a flank code 0..10; throws RuleError for any other code.
    static QString flankText(const TDataModuleNXS &module, int code);
};

} // namespace rules
