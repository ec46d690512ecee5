/*
 * Checks the TAbout dialog, built over a FakeShell and FakeDialogs, for the texts and size it
 * shows and for Return accepting it while Escape leaves it open. A click on the Comments label
 * must ask the shell to open the site. When the shell reports failure, one message naming the
 * address appears and the dialog stays open.
 */
#include "tools/testkit/FakeDialogs.h"
#include "tools/testkit/FakeShell.h"

#include "desktop/ClickableLabel.h"
#include "tray/TAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void showsNameVersionAndRelease();
    void enterClosesWithOkAndEscapeDoesNothing();
    void linkOpensTheMakersSite();
    void linkThatCannotOpenSaysTheBrowserDidNotStart();
};

void TestAbout::showsNameVersionAndRelease()
{
    FakeShell shell;
    FakeDialogs dialogs;
    TAbout about(MakerSite(u"http://127.0.0.1:8/"_s), shell, dialogs);
    QCOMPARE(about.windowTitle(), u"About"_s);
    QCOMPARE(about.ProductName->text(), u"Norvex ServerMessages"_s);
    QCOMPARE(about.Version->text(), u"3.0.2"_s);
    QCOMPARE(about.Release->text(), u"02/03/2016"_s);
    // The label shows the site without its trailing slash, while the URL handed to the shell below
    // carries one.
    QCOMPARE(about.Comments->text(), u"http://127.0.0.1:8"_s);
    // Being the default button is what lets Return close the dialog as accepted.
    QVERIFY(about.OKButton->isDefault());
    QCOMPARE(about.size(), QSize(298, 213));
}

void TestAbout::enterClosesWithOkAndEscapeDoesNothing()
{
    FakeShell shell;
    FakeDialogs dialogs;
    TAbout about(MakerSite(u"http://127.0.0.1:8"_s), shell, dialogs);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(about.isVisible());
    QTest::keyClick(&about, Qt::Key_Return);
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));

    // Shown again: the same texts.
    about.show();
    QCOMPARE(about.Version->text(), u"3.0.2"_s);
}

void TestAbout::linkOpensTheMakersSite()
{
    FakeShell shell;
    FakeDialogs dialogs;
    TAbout about(MakerSite(u"http://127.0.0.1:8"_s), shell, dialogs);
    // A real mouse click on the label has to reach the shell; the last test calls CommentsClick
    // directly instead.
    QTest::mouseClick(about.Comments, Qt::LeftButton);
    QCOMPARE(shell.opened, QList<QUrl>{QUrl(u"http://127.0.0.1:8/"_s)});
    QVERIFY(dialogs.messages.isEmpty());
}

// The desktop could not start a browser: the message says so, not that the network is down.
void TestAbout::linkThatCannotOpenSaysTheBrowserDidNotStart()
{
    FakeShell shell;
    shell.fail = true;
    FakeDialogs dialogs;
    TAbout about(MakerSite(u"http://127.0.0.1:8"_s), shell, dialogs);
    about.show();
    about.CommentsClick();
    // The two sentences of the message are separated by a bare carriage return.
    QCOMPARE(dialogs.messages,
             QStringList{u"Er kon geen webbrowser gestart worden om http://127.0.0.1:8/ te openen.\r"
                         u"Open het adres zelf in een browser."_s});
    QVERIFY(about.isVisible());
}

QTEST_MAIN(TestAbout)
#include "tst_About.moc"
