// Qt's standard buttons in Dutch, beside the program's Dutch texts.
#include "desktop/QtDutch.h"
#include "tests/support/LogRecorder.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestQtDutch : public QObject
{
    Q_OBJECT
private slots:
    void missingTranslationsKeepEnglishAndSaySo();
    void standardButtonsReadDutch_data();
    void standardButtonsReadDutch();
};

// An empty temporary folder holds no translations. install must then return false, log exactly one
// message naming the package, and leave the buttons in English.
void TestQtDutch::missingTranslationsKeepEnglishAndSaySo()
{
    LogRecorder log;
    const QTemporaryDir empty;
    QVERIFY(!QtDutch::install(empty.path()));
    QCOMPARE(log.messages().size(), 1);
    QVERIFY(log.messages().constFirst().contains(u"qt6-translations-l10n"_s));
    QMessageBox box(QMessageBox::NoIcon, {}, u"?"_s, QMessageBox::Yes);
    // remove('&') drops any mnemonic marker, so the comparison sees only the visible text.
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), u"Yes"_s);
}

void TestQtDutch::standardButtonsReadDutch_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << u"Ja"_s;
    QTest::newRow("No") << int(QMessageBox::No) << u"Nee"_s;
    // OK reads the same in Dutch, so this row checks that installing leaves it as it is.
    QTest::newRow("OK") << int(QMessageBox::Ok) << u"OK"_s;
}

void TestQtDutch::standardButtonsReadDutch()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    // static, so the translations load once for every row; a failed install fails each row with
    // the same message.
    static const bool installed = QtDutch::install();
    QVERIFY2(installed, "Qt's Dutch translations (qt6-translations-l10n) are not installed");
    QMessageBox box(QMessageBox::NoIcon, {}, u"?"_s, QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::StandardButton(button))->text().remove(u'&'), text);
}

QTEST_MAIN(TestQtDutch)
#include "tst_QtDutch.moc"
