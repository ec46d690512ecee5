/*
 * Declares a Qt test class with no test slots and runs it through QTEST_MAIN.
 */
#include <QTest>
class TestAbout : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(TestAbout)
#include "tst_About.moc"
