// The captions the windowing system shows, read back from a virtual X server: each window's own,
// with nothing that Qt would add to it (" — <display name>" once a display name is set).
#include "tests/support/MessagesFixture.h"
#include "tools/testkit/VirtualDisplay.h"

#include "desktop/ApplicationIdentity.h"
#include "desktop/MessageBoxDialogs.h"
#include "tray/TAbout.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The title the X server holds for the window, as a window manager would show it.
QString shownTitle(const QWidget &window)
{
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QProcess xprop;
        xprop.start(u"xprop"_s, {u"-id"_s, QString::number(window.winId()), u"_NET_WM_NAME"_s});
        xprop.waitForFinished(5000);
        const QRegularExpressionMatch match =
            QRegularExpression(u"= \"(.*)\"$"_s)
                .match(QString::fromUtf8(xprop.readAllStandardOutput()).trimmed());
        if (match.hasMatch())
            return match.captured(1);
        QTest::qWait(20);
    }
    return u"(no title)"_s;
}

// The caption of the modal box that action opens, read while it is open; the box is closed then.
QString captionOfModal(const std::function<void()> &action)
{
    QString title;
    QTimer::singleShot(0, [&title] {
        QWidget *box = QApplication::activeModalWidget();
        for (int i = 0; !box && i < 100; ++i) {
            QTest::qWait(20);
            box = QApplication::activeModalWidget();
        }
        if (!box)
            return;
        title = shownTitle(*box);
        box->close();
    });
    action();
    return title;
}

} // namespace

class TestDialogCaptions : public QObject
{
    Q_OBJECT
private slots:
    void captionsAreTheWindowsOwn_data();
    void captionsAreTheWindowsOwn();
};

void TestDialogCaptions::captionsAreTheWindowsOwn_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::newRow("about box") << u"about"_s << u"About"_s;
    QTest::newRow("message box") << u"message"_s << u"NXSXEServerMessages"_s;
    QTest::newRow("close question") << u"question"_s << u"NXSXEServerMessages"_s;
    QTest::newRow("error dialog") << u"error"_s << u"NXSXEServerMessages"_s;
    QTest::newRow("main window") << u"main"_s << u"Norvex ServerMessages  v3.0.2"_s;
}

void TestDialogCaptions::captionsAreTheWindowsOwn()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    MessageBoxDialogs dialogs;
    QString shown;
    if (window == u"about"_s) {
        FakeShell shell;
        TAbout about(MakerSite(u"http://127.0.0.1:9"_s), shell, dialogs);
        shown = captionOfModal([&] { about.exec(); });
    } else if (window == u"message"_s) {
        shown = captionOfModal([&] { dialogs.showMessage(nullptr, u"Je hebt geen rechten."_s); });
    } else if (window == u"question"_s) {
        shown = captionOfModal([&] { dialogs.askYesNo(nullptr, u"Ben je zeker?"_s); });
    } else if (window == u"error"_s) {
        shown = captionOfModal([&] { dialogs.showError(nullptr, u"Kan niet schrijven"_s); });
    } else {
        MessagesFixture f(true, "[Server]\nHost=127.0.0.1\nPort=9\n[Maker]\nURL=http://127.0.0.1:9\n");
        f.window->showAtStartup();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        shown = shownTitle(*f.window);
    }
    QCOMPARE(shown, caption);
}

// On an X server of the test's own, with the program's names as it sets them at start-up.
int main(int argc, char *argv[])
{
    VirtualDisplay display;
    if (display.name().isEmpty()) {
        qCritical("%s", qPrintable(display.error()));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", display.name().toLocal8Bit());
    QApplication app(argc, argv);
    ApplicationIdentity::apply();
    TestDialogCaptions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DialogCaptions.moc"
