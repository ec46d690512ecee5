/*
 * Empty Qt Test case: the class has no test slots to run.
 */
#include <QTest>
class TestMessages : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(TestMessages)
#include "tst_Messages.moc"
