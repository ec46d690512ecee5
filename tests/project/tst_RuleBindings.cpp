// Every record event a table layout declares runs exactly one rule, bound through one table.
#include "RulesFixture.h"
#include "project/TDataModuleNXS.h"
#include "project/layouts/TableLayouts.h"
#include "project/rules/RuleBindings.h"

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

int bindingsOf(const QString &handler)
{
    int count = 0;
    for (const rules::RuleBinding &binding : rules::RuleBindings::all())
        count += handler == QStringView(binding.handler) ? 1 : 0;
    return count;
}

} // namespace

void TestRuleBindings::everyDeclaredEventIsBoundExactlyOnce_data()
{
    QTest::addColumn<QString>("handler");
    int declared = 0;
    for (const TableLayout &layout : TableLayouts::all()) {
        for (const QString &handler :
             {layout.events.afterInsert, layout.events.beforePost, layout.events.calcFields}) {
            if (handler.isEmpty())
                continue;
            QTest::newRow(qPrintable(handler)) << handler;
            ++declared;
        }
    }
    QCOMPARE(declared, 75);
}

void TestRuleBindings::everyDeclaredEventIsBoundExactlyOnce()
{
    QFETCH(QString, handler);
    QCOMPARE(bindingsOf(handler), 1);
}

void TestRuleBindings::everyRuleIsForADeclaredEvent()
{
    for (const rules::RuleBinding &binding : rules::RuleBindings::all()) {
        const QString handler = QString::fromUtf16(binding.handler);
        bool declared = false;
        for (const TableLayout &layout : TableLayouts::all())
            declared = declared || handler == layout.events.afterInsert ||
                       handler == layout.events.beforePost || handler == layout.events.calcFields;
        QVERIFY2(declared, qPrintable(handler));
        QVERIFY2(binding.rule, qPrintable(handler));
    }
}

void TestRuleBindings::theModuleRunsItsRulesFromCreation()
{
    RulesFixture f;
    f.addLookupMember(u"K1"_s, 4, 21, u"Keuken"_s);
    f.module.cdsHAQ->CreateDataSet();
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
