// Every record event runs at most one rule, bound through one table with a row per project table.
#include "RulesFixture.h"
#include "project/TDataModuleNXS.h"
#include "project/layouts/TableLayouts.h"
#include "project/rules/RuleBindings.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRuleBindings : public QObject
{
    Q_OBJECT
private slots:
    void everyDeclaredEventIsBoundExactlyOnce_data();
    void everyDeclaredEventIsBoundExactlyOnce();
    void everyRuleIsForADeclaredEvent();
    void theModuleRunsItsRulesFromCreation();
};

namespace {

// Counts how often the name occurs in the declared list, so a name listed twice gives 2.
int bindingsOf(const QString &handler)
{
    return int(rules::RuleBindings::handlerNames().count(handler));
}

} // namespace

void TestRuleBindings::everyDeclaredEventIsBoundExactlyOnce_data()
{
    QTest::addColumn<QString>("handler");
    // One row per listed name; a duplicate name produces two rows, and each of them then fails the
    // count of 1.
    int declared = 0;
    for (const QString &handler : rules::RuleBindings::handlerNames()) {
        QTest::newRow(qPrintable(handler)) << handler;
        ++declared;
    }
    // Pins the list length, so adding or dropping a handler name must be matched here.
    QCOMPARE(declared, 75);
}

void TestRuleBindings::everyDeclaredEventIsBoundExactlyOnce()
{
    QFETCH(QString, handler);
    QCOMPARE(bindingsOf(handler), 1);
}

void TestRuleBindings::everyRuleIsForADeclaredEvent()
{
    QSet<QString> tables;
    // Each row of the binding table must name a declared layout, appear in no earlier row, and
    // bind at least one of the three events.
    for (const rules::TableRules &row : rules::RuleBindings::all()) {
        const QString table = TDataModuleNXS::tableName(row.table);
        bool declared = false;
        for (const TableLayout &layout : TableLayouts::all())
            declared = declared || table == layout.name;
        QVERIFY2(declared, qPrintable(table));
        QVERIFY2(!tables.contains(table), qPrintable(table));
        tables.insert(table);
        QVERIFY2(row.afterInsert || row.beforePost || row.calcFields, qPrintable(table));
    }
}

void TestRuleBindings::theModuleRunsItsRulesFromCreation()
{
    RulesFixture f;
    f.addLookupMember(u"K1"_s, 4, 21, u"Keuken"_s);
    f.module.cdsHAQ->CreateDataSet();
    // Creating the dataset is enough for an append to run the rule: ActionID K1 takes group 4,
    // address 21 and name Keuken from the lookup member, and Function 48 becomes Set.
    RulesFixture::verifyRecord(*f.module.cdsHAQ,
                               {{u"ActionID"_s, u"K1"_s}, {u"Function"_s, 48}, {u"ActionNr"_s, 3}},
                               {{u"MemberID"_s, u"M1"_s},
                                {u"HAQModuleID"_s, u"220"_s},
                                {u"Aad"_s, 21},
                                {u"Agr"_s, 4},
                                {u"AName"_s, u"Keuken"_s},
                                {u"Afct"_s, u"Set"_s}});
}

QTEST_GUILESS_MAIN(TestRuleBindings)
#include "tst_RuleBindings.moc"
