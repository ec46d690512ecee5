/*
 * Empty Qt Test case: the class has no test slots to run.
 */
#include <QTest>
class TestSettings : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(TestSettings)
#include "tst_Settings.moc"
