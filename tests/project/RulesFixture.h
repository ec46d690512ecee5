#pragma once

#include "platform/core/Error.h"
#include "project/TDataModuleNXS.h"
#include "tables/ClientTable.h"
#include "tools/testkit/TempProgramDir.h"

#include <QTest>
#include <QVariantMap>

using namespace Qt::StringLiterals;

// A data module with its rules bound, the member lookups and the masters open, standing on member
// M1 (group 2, address 17), on screen S1 and on button B1 of each button table.
class RulesFixture
{
public:
    RulesFixture() : module(dir.path())
    {
        for (ClientTable *t :
             {module.cdsLookup1, module.cdsMTLookup1, module.cdsFindAction, module.cdsMembers,
              module.cdsMTNav, module.cdsMTBut, module.cdsMTSpeedBut, module.cdsMTCommBut})
            t->CreateDataSet();
        append(*module.cdsMembers, {{u"MemberID"_s, u"M1"_s}, {u"Group"_s, 2}, {u"Address"_s, 17}});
        append(*module.cdsMTNav, {{u"Screen"_s, u"S1"_s}});
        for (ClientTable *t : {module.cdsMTBut, module.cdsMTSpeedBut, module.cdsMTCommBut})
            append(*t, {{u"Name"_s, u"B1"_s}});
    }

    // Appends and posts a record with these stored values.
    static void append(ClientTable &table, const QVariantMap &values)
    {
        table.Append();
        for (auto it = values.begin(); it != values.end(); ++it)
            table.FieldByName(it.key())->setValue(it.value());
        table.Post();
    }

    // A member in both member lookups.
    void addLookupMember(const QString &id, int group, int address, const QString &name, bool on = false)
    {
        const QVariantMap values{{u"MemberID"_s, id},
                                 {u"Group"_s, group},
                                 {u"Address"_s, address},
                                 {u"Name"_s, name},
                                 {u"On_Off"_s, on}};
        append(*module.cdsLookup1, values);
        append(*module.cdsMTLookup1, values);
    }

    // Appends a record with the stored values to a table and compares its derived fields; a rule
    // that fails must fail with a message containing error (and the fields it assigned before
    // failing keep their values).
    static void verifyRecord(ClientTable &table, const QVariantMap &stored, const QVariantMap &derived,
                             const QString &error = {})
    {
        QString failure;
        try {
            append(table, stored);
        } catch (const Error &e) {
            failure = e.message();
        }
        if (error.isEmpty())
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        else
            QVERIFY2(failure.contains(error), qPrintable(u"expected '%1', got '%2'"_s.arg(error, failure)));
        for (auto it = derived.begin(); it != derived.end(); ++it) {
            const QVariant actual = table.FieldByName(it.key())->Value();
            QVERIFY2(actual == it.value() && actual.isNull() == it.value().isNull(),
                     qPrintable(
                         u"%1: %2 instead of %3"_s.arg(it.key(), actual.toString(), it.value().toString())));
        }
    }

    TempProgramDir dir;
    TDataModuleNXS module;
};

// The cases of one rule: the stored values of a record, the derived values it must show and the
// failure it must report, if any.
inline void addRuleColumns()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariantMap>("derived");
    QTest::addColumn<QString>("error");
}

// An empty derived field.
inline const QVariant kNull{};
