/*
 * Drives the main window through its handlers directly and checks what a user would see: window
 * visibility, the splash, the first-show count, the update indicator, the exit code and question,
 * the links and the style sheet. Timers are never left to fire, so each test calls the handler in
 * place of a tick, and the order of calls in a test is the order of events. StartedWindow wires a
 * FakeUpdateCheck before the start-up show, so each first show can be counted through its calls
 * list. Each test builds its own fixture, and parameterised tests take their rows from the
 * matching _data method.
 */
#include "tests/support/LogRecorder.h"
#include "tests/support/MessagesFixture.h"

#include "desktop/BrowserLink.h"
#include "desktop/ClickableLabel.h"
#include "desktop/StyleManager.h"
#include "desktop/TrayIcon.h"
#include "platform/core/Timer.h"
#include "update/UpdateCheck.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Update check whose answers are set by hand: each request is recorded, readiness and outcome are
// plain fields, and end() raises the base class's end notification on demand so a test can deliver
// an answer before or after the window's tick.
class FakeUpdateCheck : public UpdateCheck
{
public:
    void Check4Update(const QString &application, int localRelease) override
    {
        // Each request is kept as application, slash, release, e.g. "NXSXEServerMessages/2" after
        // start-up, so the list size equals the number of checks started.
        calls.append(application + u'/' + QString::number(localRelease));
    }
    bool updateReady() const override { return ready; }
    Outcome outcome() const override { return state; }
    void StartTheDownload() override { ++downloads; }

    // The check ends now, with the outcome given.
    void end(Outcome outcome)
    {
        // The outcome is stored before the notification so anything reading outcome() in response
        // already sees the new value.
        state = outcome;
        notifyEnded();
    }

    QStringList calls;
    int downloads = 0;
    // Returned by updateReady(); a test sets it before the window's update tick reads it.
    bool ready = false;
    // Starts as Done, so a tick with no end() call finds a finished check and shows its answer at
    // once.
    Outcome state = Outcome::Done;
};

// The window after start-up: shown, with the splash over it.
struct StartedWindow : MessagesFixture
{
    // With trayHost false the fixture behaves as a desktop without a notification area.
    explicit StartedWindow(bool trayHost = true) : MessagesFixture(trayHost)
    {
        // Must come before showAtStartup so the first show's update request reaches the fake and
        // is counted.
        window->attachForms(&updates, nullptr);
        // The first show: firstShowCount becomes 1 and one update check is requested.
        window->showAtStartup();
    }
    FakeUpdateCheck updates;
};

// Minimised counts as out of sight too, because without a tray the window is minimised instead of
// hidden.
bool outOfSight(const TMessages &w)
{
    return !w.isVisible() || w.isMinimized();
}

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT
private slots:
    void startsWithTheDesignedStateAndSplash();
    void trayIconAndMenu();
    void autoHideLeavesOnlyTheTrayIcon();
    void restoreAfterAutoHideOrMinimiseRunsNoFirstShow_data();
    void restoreAfterAutoHideOrMinimiseRunsNoFirstShow();
    void restoreAfterHideRunsTheFirstShowAgain();
    void onlyTheLeftButtonRestores();
    void hideAlsoClosesTheNewCodeBox();
    void withoutTrayTheWindowWaitsOnTheTaskbar();
    void aTrayAppearingLaterTakesTheIconAndTheWaitingWindow();
    void aTrayAppearingLaterLeavesAShownWindowShown();
    void exitWithAWrongCodeIsRefused();
    void exitWithTheCodeAsksAndNoKeepsRunning();
    void autoCloseSkipsTheQuestion();
    void everyCloseRequestAsksTheQuestion();
    void eventListStartsWithProgramStartedAndClears();
    void onlineDataShowsAHiddenWindowEnlarged_data();
    void onlineDataShowsAHiddenWindowEnlarged();
    void onlineDataEnlargesAShownWindowWithoutAFirstShow();
    void reconnectCounterHasRoomForThreeDigits_data();
    void reconnectCounterHasRoomForThreeDigits();
    void codeOkIsReachedAndClickedWithTheKeyboard_data();
    void codeOkIsReachedAndClickedWithTheKeyboard();
    void updateIndicatorTicksOncePerShow();
    void failedUpdateCheckSaysUnknown();
    void clickOnTheIndicatorDownloadsAWaitingRelease_data();
    void clickOnTheIndicatorDownloadsAWaitingRelease();
    void lateUpdateAnswerShowsWhenItArrives_data();
    void lateUpdateAnswerShowsWhenItArrives();
    void updateAnswerBeforeTheTickWaitsForIt();
    void linksOpenTheMakersPagesAndSayWhenNoBrowserStarts_data();
    void linksOpenTheMakersPagesAndSayWhenNoBrowserStarts();
    void controlsHaveAccessibleNames();
    void auricStyleAppliesAndKeepsTheCodeMasked();
    void missingStyleSaysSoAndKeepsTheDefaultLook();
};

// Only the start-up show has run, so the update tick, the auto-hide and the reconnect watchdog are
// armed while the link check is not.
void TestMessages::startsWithTheDesignedStateAndSplash()
{
    StartedWindow f;
    TMessages &w = *f.window;
    QCOMPARE(w.windowTitle(), u"Norvex ServerMessages  v3.0.2"_s);
    QCOMPARE(w.firstShowCount(), 1);
    QCOMPARE(f.updates.calls, QStringList{u"NXSXEServerMessages/2"_s});
    QVERIFY(w.tiUpdate->isEnabled());
    QVERIFY(w.HideTimer->isEnabled());
    QVERIFY(w.TimerReconnect->isEnabled());
    QVERIFY(!w.TCPTimer->isEnabled());
    QCOMPARE(w.ReconnectVar, ServerLinkWatchdog::kPreset);
    QVERIFY(w.panCall->isVisible());
    QCOMPARE(w.panCall->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(w.frameGeometry().height(), 400);
    QVERIFY(!w.imgConnected->isVisible() && !w.imgDisconnected->isVisible());
    QVERIFY(!w.imgUpdateOK->isVisible() && !w.imgUpdateNOK->isVisible());
    QVERIFY(!w.gbNewCode->isVisible());
    // The field holds the text "edCode" but echoes it masked, one asterisk per character, six in
    // all.
    QCOMPARE(w.edCode->text(), u"edCode"_s);
    QCOMPARE(w.edCode->displayText(), u"******"_s);
    QVERIFY(!w.AutoClose && !w.Online && !w.ConnectionStatus);
    QVERIFY(w.windowFlags().testFlag(Qt::Tool)); // no taskbar entry while a tray holds the program
}

void TestMessages::trayIconAndMenu()
{
    // A bare fixture with no start-up show, so the tray icon and its menu are checked as built.
    MessagesFixture f;
    const TrayIcon &tray = f.window->trayIcon();
    QVERIFY(tray.isVisible());
    QCOMPARE(tray.hint(), u"Norvex Server wait for connection"_s);
    QCOMPARE(tray.balloonTitle(), u"Norvex Server Messages"_s);
    QCOMPARE(tray.balloonHint(), u"Norvex Server "_s);
    QStringList items;
    // Separators are written as "-" so the comparison also checks where they sit in the menu.
    for (const QAction *action : f.window->PopupMenu1->actions())
        items.append(action->isSeparator() ? u"-"_s : action->text());
    QCOMPARE(items, (QStringList{u"Online data"_s, u"Busmonitor"_s, u"Minimaliseren"_s, u"-"_s,
                                 u"Bezoek onze website"_s, u"About..."_s, u"-"_s, u"Afsluiten"_s}));
}

void TestMessages::autoHideLeavesOnlyTheTrayIcon()
{
    StartedWindow f;
    TMessages &w = *f.window;
    // The handler stops its own timer, so the auto-hide runs once per show.
    w.HideTimerTimer();
    QVERIFY(!w.HideTimer->isEnabled());
    QVERIFY(!w.panCall->isVisible());
    QVERIFY(outOfSight(w));
    QVERIFY(w.trayIcon().isVisible());
    // The form still counts as shown after the auto-hide; this is why a later restore runs no
    // first show.
    QVERIFY(w.isFormVisible());
}

void TestMessages::restoreAfterAutoHideOrMinimiseRunsNoFirstShow_data()
{
    QTest::addColumn<bool>("autoHide");
    QTest::newRow("auto-hide") << true;
    QTest::newRow("Minimaliseren") << false;
}

// Both routes put the window out of sight while the form stays marked as shown, so a left tray
// click restores it without a second first show or update request.
void TestMessages::restoreAfterAutoHideOrMinimiseRunsNoFirstShow()
{
    QFETCH(bool, autoHide);
    StartedWindow f;
    TMessages &w = *f.window;
    if (autoHide)
        w.HideTimerTimer();
    else
        w.Minimaliseren1Click();
    QVERIFY(outOfSight(w));
    w.TrayIcon1MouseDown(Qt::LeftButton);
    QVERIFY(w.isVisible());
    QVERIFY(!w.isMinimized());
    QCOMPARE(w.firstShowCount(), 1);
    QCOMPARE(f.updates.calls.size(), 1);
    // The splash panel never comes back after the auto-hide.
    QCOMPARE(w.panCall->isVisible(), !autoHide);
}

// The tray restore after the auto-hide is not a new show; the later close button is, because it
// clears isFormVisible, so the next tray click runs the first show again.
void TestMessages::restoreAfterHideRunsTheFirstShowAgain()
{
    StartedWindow f;
    TMessages &w = *f.window;
    w.HideTimerTimer();
    w.TrayIcon1MouseDown(Qt::LeftButton);
    w.tiUpdateTimer();
    w.btnCloseClick();
    QVERIFY(!w.isVisible());
    QVERIFY(!w.isFormVisible());
    w.TrayIcon1MouseDown(Qt::LeftButton);
    QVERIFY(w.isVisible());
    QCOMPARE(w.firstShowCount(), 2);
    QCOMPARE(f.updates.calls.size(), 2);
    QVERIFY(w.tiUpdate->isEnabled());
}

// Right and middle clicks on the tray icon are ignored, so the hidden window stays hidden and no
// new show is counted.
void TestMessages::onlyTheLeftButtonRestores()
{
    StartedWindow f;
    TMessages &w = *f.window;
    w.btnCloseClick();
    w.TrayIcon1MouseDown(Qt::RightButton);
    w.TrayIcon1MouseDown(Qt::MiddleButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.firstShowCount(), 1);
}

void TestMessages::hideAlsoClosesTheNewCodeBox()
{
    StartedWindow f;
    TMessages &w = *f.window;
    w.edCode->setText(u"6583"_s);
    w.lblChangeCodesClick();
    QVERIFY(w.gbNewCode->isVisible());
    w.btnCloseClick();
    w.TrayIcon1MouseDown(Qt::LeftButton);
    QVERIFY(w.isVisible());
    QVERIFY(!w.gbNewCode->isVisible());

    // Minimaliseren leaves the box as it was.
    w.lblChangeCodesClick();
    w.Minimaliseren1Click();
    w.TrayIcon1MouseDown(Qt::LeftButton);
    QVERIFY(w.gbNewCode->isVisible());
}

// Without a tray the window keeps its taskbar entry, and both the auto-hide and the close button
// minimise instead of hiding.
void TestMessages::withoutTrayTheWindowWaitsOnTheTaskbar()
{
    LogRecorder log;
    StartedWindow f(false);
    TMessages &w = *f.window;
    QVERIFY(!w.windowFlags().testFlag(Qt::Tool));
    w.HideTimerTimer();
    QVERIFY(w.isVisible());
    QVERIFY(w.isMinimized());
    w.btnCloseClick();
    QVERIFY(w.isVisible());
    QVERIFY(w.isMinimized());
    // Two hides log the fallback message only once.
    QCOMPARE(log.messages().count(
                 u"No notification area on this desktop: the window is minimised to the taskbar"_s),
             1);
    // Bringing it back from the taskbar is the restore a tray click would be.
    w.setWindowState(Qt::WindowNoState);
    // Restoring from the taskbar counts as a new show (count 2) because the close button had
    // marked the form hidden.
    QVERIFY(!w.isApplicationMinimized());
    QVERIFY(w.isFormVisible());
    QCOMPARE(w.firstShowCount(), 2);
}

// A tray that appears while the window waits minimised takes it over: the Tool flag drops the
// taskbar entry and the window becomes hidden, ready for a tray click.
void TestMessages::aTrayAppearingLaterTakesTheIconAndTheWaitingWindow()
{
    StartedWindow f(false);
    TMessages &w = *f.window;
    QVERIFY(!w.trayIcon().inTray());
    w.HideTimerTimer();
    QVERIFY(w.isVisible() && w.isMinimized());

    f.tray.setAvailable(true);
    QVERIFY(w.trayIcon().inTray());
    QVERIFY(w.trayIcon().isVisible());
    QCOMPARE(w.trayIcon().hint(), u"Norvex Server wait for connection"_s);
    QVERIFY(w.windowFlags().testFlag(Qt::Tool));
    QVERIFY(!w.isVisible());
    w.TrayIcon1MouseDown(Qt::LeftButton);
    QVERIFY(w.isVisible() && !w.isMinimized());
    // Still 1: the window was put away by the auto-hide, which leaves the form marked as shown.
    QCOMPARE(w.firstShowCount(), 1);

    // The area goes away again: the fallback returns.
    w.Minimaliseren1Click();
    // Losing the tray while the window is minimised restores the taskbar entry without showing the
    // window.
    f.tray.setAvailable(false);
    QVERIFY(!w.windowFlags().testFlag(Qt::Tool));
    QVERIFY(w.isVisible() && w.isMinimized());
}

// A tray appearing while the window is on screen changes only the flag; no hide and no extra show.
void TestMessages::aTrayAppearingLaterLeavesAShownWindowShown()
{
    StartedWindow f(false);
    TMessages &w = *f.window;
    f.tray.setAvailable(true);
    QVERIFY(w.isVisible() && !w.isMinimized());
    QVERIFY(w.windowFlags().testFlag(Qt::Tool));
    QCOMPARE(w.firstShowCount(), 1);
}

void TestMessages::exitWithAWrongCodeIsRefused()
{
    StartedWindow f;
    TMessages &w = *f.window;
    QSignalSpy closed(&w, &TMessages::closed);
    // First with no code at all, then after replacing the accepted code with a five-digit one;
    // both must be refused with the same message and without the exit question.
    w.Afsluiten1Click();
    w.edCode->setText(u"6583"_s);
    w.edCode->setText(u"65831"_s);
    w.Afsluiten1Click();
    QCOMPARE(f.dialogs.messages,
             QStringList(2, u"Je hebt geen rechten om de serververbinding te verbreken."_s));
    QVERIFY(f.dialogs.questions.isEmpty());
    QCOMPARE(closed.count(), 0);
    QVERIFY(w.isVisible());
}

void TestMessages::exitWithTheCodeAsksAndNoKeepsRunning()
{
    StartedWindow f;
    TMessages &w = *f.window;
    QSignalSpy closed(&w, &TMessages::closed);
    w.edCode->setText(u"6583"_s);
    // The fixture hands out these answers in order: the first exit request gets No, the second
    // gets Yes.
    f.dialogs.answers = {false, true};
    w.Afsluiten1Click();
    QCOMPARE(
        f.dialogs.questions,
        QStringList{u"Ben je zeker om het programma te stoppen?\rAlle verbindingen zullen verbroken worden!\r"
                    u"Neem contact op met Serverbeheerder als je niet zeker bent!"_s});
    QCOMPARE(closed.count(), 0);
    QVERIFY(w.isVisible());
    // After No the watchdog keeps running, so refusing leaves the program working as before.
    QVERIFY(w.TimerReconnect->isEnabled());

    w.Afsluiten1Click();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w.isVisible());
}

void TestMessages::autoCloseSkipsTheQuestion()
{
    // With AutoClose set, closing skips the question and emits closed at once.
    StartedWindow f;
    TMessages &w = *f.window;
    QSignalSpy closed(&w, &TMessages::closed);
    w.AutoClose = true;
    w.close();
    QVERIFY(f.dialogs.questions.isEmpty());
    QCOMPARE(closed.count(), 1);
}

void TestMessages::everyCloseRequestAsksTheQuestion()
{
    StartedWindow f;
    TMessages &w = *f.window;
    QSignalSpy closed(&w, &TMessages::closed);
    w.btnCloseClick();
    // The close button only hides; a close request while hidden still asks once, and closed is not
    // emitted.
    w.close(); // e.g. the session ends while the window is in the tray
    QCOMPARE(f.dialogs.questions.size(), 1);
    QCOMPARE(closed.count(), 0);
}

void TestMessages::eventListStartsWithProgramStartedAndClears()
{
    MessagesFixture f;
    TMessages &w = *f.window;
    // The list starts with one line: the start message followed by a time of one or two hour
    // digits.
    QCOMPARE(w.lbEvents->count(), 1);
    QVERIFY2(QRegularExpression(u"^Program Started \\d{1,2}:\\d{2}:\\d{2}"_s)
                 .match(w.lbEvents->item(0)->text())
                 .hasMatch(),
             qPrintable(w.lbEvents->item(0)->text()));
    w.Button1Click();
    QCOMPARE(w.lbEvents->count(), 0);
    // Lines are added with the given text first, then a space and further text, which startsWith
    // checks.
    w.AddEventLine(u"Reconnect via timer"_s);
    QCOMPARE(w.lbEvents->count(), 1);
    QVERIFY(w.lbEvents->item(0)->text().startsWith(u"Reconnect via timer "_s));
}

void TestMessages::onlineDataShowsAHiddenWindowEnlarged_data()
{
    // Only the close button marks the form hidden, so only that row runs a second first show.
    QTest::addColumn<QString>("hiddenBy");
    QTest::addColumn<int>("firstShows");
    QTest::newRow("Scherm verbergen") << u"hide"_s << 2;
    QTest::newRow("auto-hide") << u"auto-hide"_s << 1;
    QTest::newRow("Minimaliseren") << u"minimise"_s << 1;
}

// Tray hosts that keep the left click to themselves leave the menu as the only way back.
void TestMessages::onlineDataShowsAHiddenWindowEnlarged()
{
    QFETCH(QString, hiddenBy);
    QFETCH(int, firstShows);
    StartedWindow f;
    TMessages &w = *f.window;
    if (hiddenBy == u"hide")
        w.btnCloseClick();
    else if (hiddenBy == u"auto-hide")
        w.HideTimerTimer();
    else
        w.Minimaliseren1Click();
    QVERIFY(outOfSight(w));
    // The menu entry sets Online, brings the window back un-minimised and grows it to 500 with the
    // online panel shown, whatever hid it.
    w.Onlinedata1Click();
    QVERIFY(w.Online);
    QVERIFY(w.isVisible());
    QVERIFY(!w.isMinimized());
    QVERIFY(!w.isApplicationMinimized());
    QCOMPARE(w.frameGeometry().height(), 500);
    QVERIFY(w.panOnline->isVisible());
    QCOMPARE(w.firstShowCount(), firstShows);
}

// On a window already shown the online view only enlarges it; no first show runs.
void TestMessages::onlineDataEnlargesAShownWindowWithoutAFirstShow()
{
    StartedWindow f;
    TMessages &w = *f.window;
    w.Onlinedata1Click();
    QVERIFY(w.isVisible());
    QCOMPARE(w.frameGeometry().height(), 500);
    QCOMPARE(w.firstShowCount(), 1);
}

void TestMessages::reconnectCounterHasRoomForThreeDigits_data()
{
    QTest::addColumn<int>("before");
    // Values before the tick; the tick adds one, e.g. 99 shows "100", the first three-digit value.
    QTest::newRow("one digit") << 8;
    QTest::newRow("two digits") << 9;
    QTest::newRow("three digits") << 99;
    QTest::newRow("the last before an attempt") << 179;
}

void TestMessages::reconnectCounterHasRoomForThreeDigits()
{
    QFETCH(int, before);
    StartedWindow f;
    TMessages &w = *f.window;
    w.ReconnectVar = before;
    w.TimerReconnectTimer();
    QCOMPARE(w.lblReconnect->text(), QString::number(before + 1));
    // The label must fit "199" in its current font, measured with the font's advance width.
    const int needed = w.lblReconnect->fontMetrics().horizontalAdvance(u"199"_s);
    QVERIFY2(w.lblReconnect->contentsRect().width() >= needed,
             qPrintable(u"%1 < %2"_s.arg(w.lblReconnect->contentsRect().width()).arg(needed)));
    // Still inside its group box.
    QVERIFY(w.lblReconnect->geometry().right() < w.gbServerConnection->width());
}

void TestMessages::codeOkIsReachedAndClickedWithTheKeyboard_data()
{
    // Keys are stored as int because the data column needs a plain type, and cast back to Qt::Key
    // when clicked.
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestMessages::codeOkIsReachedAndClickedWithTheKeyboard()
{
    QFETCH(int, key);
    StartedWindow f;
    TMessages &w = *f.window;
    // The label takes Tab focus, so it can be reached from the keyboard.
    QVERIFY(w.lblChangeCodes->focusPolicy() & Qt::TabFocus);
    // Locked: the label takes no keys.
    QTest::keyClick(w.lblChangeCodes, Qt::Key(key));
    QVERIFY(!w.gbNewCode->isVisible());

    w.edCode->setText(u"6583"_s);
    QCOMPARE(w.lblChangeCodes->text(), u"Code: OK"_s);
    // Tab from the code field goes to the label.
    QCOMPARE(w.edCode->nextInFocusChain(), static_cast<QWidget *>(w.lblChangeCodes));
    // Once unlocked, each key in the rows opens the new-code box just as a mouse click does.
    QTest::keyClick(w.lblChangeCodes, Qt::Key(key));
    QVERIFY(w.gbNewCode->isVisible());
}

void TestMessages::updateIndicatorTicksOncePerShow()
{
    StartedWindow f;
    TMessages &w = *f.window;
    f.updates.ready = true;
    // ready true means a newer release: the label says "Update Niet OK" with the down thumb, and
    // the tick stops tiUpdate so it runs once per show.
    w.tiUpdateTimer();
    QVERIFY(!w.tiUpdate->isEnabled());
    QCOMPARE(w.lblUpdate->text(), u"Update Niet OK"_s);
    QVERIFY(w.imgUpdateNOK->isVisible());
    QVERIFY(!w.imgUpdateOK->isVisible());

    // A later show with the other outcome leaves both thumbs in sight.
    w.btnCloseClick();
    w.TrayIcon1MouseDown(Qt::LeftButton);
    f.updates.ready = false;
    // The close and tray click ran a new first show, which re-armed the tick; now no newer release
    // is reported.
    w.tiUpdateTimer();
    QCOMPARE(w.lblUpdate->text(), u"Update OK"_s);
    QVERIFY(w.imgUpdateOK->isVisible());
    QVERIFY(w.imgUpdateNOK->isVisible());
}

void TestMessages::failedUpdateCheckSaysUnknown()
{
    StartedWindow f;
    TMessages &w = *f.window;
    // An answered check showed a thumb before; the failed one shows neither.
    f.updates.ready = true;
    w.tiUpdateTimer();
    QVERIFY(w.imgUpdateNOK->isVisible());
    // A failed check overrides readiness: the label says "Update onbekend" and both thumbs are
    // hidden, even though one was shown before.
    f.updates.state = UpdateCheck::Outcome::Failed;
    w.btnCloseClick();
    w.TrayIcon1MouseDown(Qt::LeftButton);
    w.tiUpdateTimer();
    QCOMPARE(w.lblUpdate->text(), u"Update onbekend"_s);
    QVERIFY(!w.imgUpdateOK->isVisible());
    QVERIFY(!w.imgUpdateNOK->isVisible());
}

void TestMessages::clickOnTheIndicatorDownloadsAWaitingRelease_data()
{
    // Clicking the thumb or the label starts a download only when a newer release is ready.
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("onTheThumb");
    QTest::addColumn<int>("downloads");
    QTest::newRow("newer release, the thumb") << true << true << 1;
    QTest::newRow("newer release, the text") << true << false << 1;
    QTest::newRow("no newer release, the text") << false << false << 0;
}

void TestMessages::clickOnTheIndicatorDownloadsAWaitingRelease()
{
    QFETCH(bool, ready);
    QFETCH(bool, onTheThumb);
    QFETCH(int, downloads);
    StartedWindow f;
    TMessages &w = *f.window;
    f.updates.ready = ready;
    w.tiUpdateTimer();
    // The down thumb is the one shown when a release is ready; the cast gives both branches one
    // widget type.
    QWidget *target = onTheThumb ? static_cast<QWidget *>(w.imgUpdateNOK) : w.lblUpdate;
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(f.updates.downloads, downloads);
}

void TestMessages::lateUpdateAnswerShowsWhenItArrives_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("thumbUp");
    QTest::addColumn<bool>("thumbDown");
    QTest::newRow("newer release") << int(UpdateCheck::Outcome::Done) << true << u"Update Niet OK"_s << false
                                   << true;
    QTest::newRow("no newer release")
        << int(UpdateCheck::Outcome::Done) << false << u"Update OK"_s << true << false;
    QTest::newRow("failed") << int(UpdateCheck::Outcome::Failed) << false << u"Update onbekend"_s << false
                            << false;
}

void TestMessages::lateUpdateAnswerShowsWhenItArrives()
{
    QFETCH(int, outcome);
    QFETCH(bool, ready);
    QFETCH(QString, label);
    QFETCH(bool, thumbUp);
    QFETCH(bool, thumbDown);
    StartedWindow f;
    TMessages &w = *f.window;
    // The check is still pending when the tick runs, so the tick shows no answer and the later
    // end() must supply it.
    f.updates.state = UpdateCheck::Outcome::Pending;
    w.tiUpdateTimer();
    // Slower than five seconds: nothing is claimed yet.
    QCOMPARE(w.lblUpdate->text(), u"Update"_s);
    QVERIFY(!w.imgUpdateOK->isVisible() && !w.imgUpdateNOK->isVisible());
    f.updates.ready = ready;
    f.updates.end(UpdateCheck::Outcome(outcome));
    QCOMPARE(w.lblUpdate->text(), label);
    QCOMPARE(w.imgUpdateOK->isVisible(), thumbUp);
    QCOMPARE(w.imgUpdateNOK->isVisible(), thumbDown);
}

// An answer that arrives before the tick is held back until the tick; after the answer is shown, a
// later end() is ignored.
void TestMessages::updateAnswerBeforeTheTickWaitsForIt()
{
    StartedWindow f;
    TMessages &w = *f.window;
    f.updates.ready = true;
    f.updates.end(UpdateCheck::Outcome::Done);
    QCOMPARE(w.lblUpdate->text(), u"Update"_s);
    w.tiUpdateTimer();
    QCOMPARE(w.lblUpdate->text(), u"Update Niet OK"_s);
    // A later end of a check whose answer was shown changes nothing.
    f.updates.end(UpdateCheck::Outcome::Failed);
    QCOMPARE(w.lblUpdate->text(), u"Update Niet OK"_s);
}

void TestMessages::linksOpenTheMakersPagesAndSayWhenNoBrowserStarts_data()
{
    QTest::addColumn<bool>("website");
    QTest::addColumn<QUrl>("address");
    // Each row pairs a link with the exact address the fixture's shell must receive; the help link
    // adds a manual page path to the site address.
    QTest::newRow("Bezoek onze website") << true << QUrl(u"http://127.0.0.1:1/"_s);
    QTest::newRow("the help symbol") << false
                                     << QUrl(u"http://127.0.0.1:1/SrvMsgManualNL/Introductie.html"_s);
}

void TestMessages::linksOpenTheMakersPagesAndSayWhenNoBrowserStarts()
{
    QFETCH(bool, website);
    QFETCH(QUrl, address);
    LogRecorder log;
    MessagesFixture f;
    // Both links go through the same path, so one lambda runs whichever link the row names.
    const auto click = [&] { website ? f.window->Bezoekonzewebsite1Click() : f.window->imgHelpClick(); };
    click();
    QCOMPARE(f.shell.opened, QList<QUrl>{address});
    QVERIFY(f.dialogs.messages.isEmpty() && f.dialogs.errors.isEmpty());
    // No browser: one message that names the address, and the desktop's reason in the log.
    f.shell.fail = true;
    click();
    // Exactly one message, the text BrowserLink builds for this address, and one log line holding
    // the desktop's reason.
    QCOMPARE(f.dialogs.messages, QStringList{BrowserLink::failureText(address)});
    QVERIFY(f.dialogs.messages.first().contains(address.toString()));
    QVERIFY(!f.dialogs.messages.first().contains(u"internet"_s, Qt::CaseInsensitive));
    QCOMPARE(log.messages().size(), 1);
}

void TestMessages::controlsHaveAccessibleNames()
{
    MessagesFixture f;
    TMessages &w = *f.window;
    // Checks one control's accessible name against the expected Dutch label.
    const auto named = [](const QWidget *widget, const QString &name) {
        QCOMPARE(widget->accessibleName(), name);
    };
    named(w.edHost, u"Verbind met server"_s);
    named(w.edPort, u"Poort"_s);
    named(w.edActGr, u"Groep"_s);
    named(w.edActAd, u"Adres"_s);
    named(w.cbbFunct, u"Functie"_s);
    named(w.edCode, u"Geef code"_s);
    named(w.edNewCode, u"Nieuwe code"_s);
    named(w.cbAutoConnection, u"Probeer automatisch verbinding te maken"_s);
    // For the pictures and the event list only a non-empty name is required; the object name is
    // printed on failure.
    for (QWidget *picture :
         {static_cast<QWidget *>(w.imgConnected), static_cast<QWidget *>(w.imgDisconnected),
          static_cast<QWidget *>(w.imgLogo), static_cast<QWidget *>(w.lbEvents)})
        QVERIFY2(!picture->accessibleName().isEmpty(), qPrintable(picture->objectName()));
}

void TestMessages::auricStyleAppliesAndKeepsTheCodeMasked()
{
    FakeDialogs dialogs;
    // Loading the style must succeed without errors and set an application style sheet that styles
    // group boxes.
    QVERIFY(StyleManager::TrySetStyle(u"Auric"_s, dialogs));
    QVERIFY(dialogs.errors.isEmpty());
    QVERIFY(qApp->styleSheet().contains(u"QGroupBox"_s));
    MessagesFixture f;
    // The style sheet must not unmask the code field.
    QCOMPARE(f.window->edCode->displayText(), u"******"_s);
    // The style sheet is application-wide and all tests share one application, so it is cleared to
    // keep the others on the default look.
    qApp->setStyleSheet(QString());
}

void TestMessages::missingStyleSaysSoAndKeepsTheDefaultLook()
{
    FakeDialogs dialogs;
    const QString before = qApp->styleSheet();
    // An unknown style returns false, reports one error naming it and leaves the style sheet
    // untouched.
    QVERIFY(!StyleManager::TrySetStyle(u"Nowhere"_s, dialogs));
    QCOMPARE(dialogs.errors.size(), 1);
    QVERIFY(dialogs.errors.first().contains(u"Nowhere"_s));
    QCOMPARE(qApp->styleSheet(), before);
}

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMessages)
#include "tst_Messages.moc"
