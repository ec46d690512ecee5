/*
 * Exercises the main window's settings through MessagesFixture. It covers what the window loads
 * from NXMessages.ini or takes as defaults, how each edit is written at once while the rest of the
 * file is kept, and the file modes it creates and keeps. It also covers the access code that
 * unlocks the settings panel and a new code that takes effect only at the next start. Finally, it
 * checks how unreadable files and failed writes are reported, with failed writes routed through
 * the window's WriteFailureNotice, whose pause the tests end by calling pauseEnded().
 */
#include "tests/support/LogRecorder.h"
#include "tests/support/MessagesFixture.h"

#include "desktop/ClickableLabel.h"
#include "desktop/TrayIcon.h"
#include "desktop/UpDown.h"
#include "platform/core/IniFile.h"
#include "tray/WriteFailureNotice.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void loadsSettingsOrDefaults_data();
    void loadsSettingsOrDefaults();
    void loadingWritesNothing();
    void everyChangeIsWrittenAtOnce();
    void writeKeepsTheRestOfTheFile();
    void actionFunctionFollowsTheUsersChoice();
    void upDownArrowWritesTheGroupAtOnce();
    void failedWriteShowsAnErrorAndTheNextChangeTriesAgain();
    void firstWriteCreatesTheFileForItsOwnerOnly_data();
    void firstWriteCreatesTheFileForItsOwnerOnly();
    void existingFileKeepsItsMode();
    void unlocksWhenTheCodeIsTypedAndNeverLocksAgain();
    void newCodeIsSavedButInForceOnlyFromTheNextStart();
    void emptyNewCodeSavesNothingAndKeepsTheBoxOpen();
    void failedCodeSaveStillClosesTheBox();
    void unreadableFileIsSaidOnceAndTheDefaultsRun_data();
    void unreadableFileIsSaidOnceAndTheDefaultsRun();
    void failedWritesAreSaidOnceTheTypingPauses();
};

void TestSettings::loadsSettingsOrDefaults_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("code");

    // Each row gives the file's bytes and the values the window must show. Keys that are missing
    // or unusable fall back to the values of this row.
    QTest::newRow("no file") << QByteArray() << u"192.168.1.151"_s << u"10001"_s << u"15"_s << u"250"_s
                             << u"Reset"_s << u"6583"_s;
    QTest::newRow("empty file") << QByteArray("") << u"192.168.1.151"_s << u"10001"_s << u"15"_s << u"250"_s
                                << u"Reset"_s << u"6583"_s;
    QTest::newRow("all keys") << QByteArray("[Server]\nHost=10.1.1.1\nPort=2000\nAccess=42\n[SDAction]"
                                            "\nGroup=3\nAddress=219\nFunction=Set\n")
                              << u"10.1.1.1"_s << u"2000"_s << u"3"_s << u"219"_s << u"Set"_s << u"42"_s;
    // Group and Address values that are not numbers fall back to 15 and 250.
    QTest::newRow("group and address no number")
        << QByteArray("[SDAction]\nGroup=x\nAddress=12b\n") << u"192.168.1.151"_s << u"10001"_s << u"15"_s
        << u"250"_s << u"Reset"_s << u"6583"_s;
    // Out of range, Group 40 falls back to its default 15, while Address -1 becomes 0.
    QTest::newRow("group and address beyond the arrows' range")
        << QByteArray("[SDAction]\nGroup=40\nAddress=-1\n") << u"192.168.1.151"_s << u"10001"_s << u"15"_s
        << u"0"_s << u"Reset"_s << u"6583"_s;
    QTest::newRow("function kept as typed")
        << QByteArray("[SDAction]\nFunction=Toggle\n") << u"192.168.1.151"_s << u"10001"_s << u"15"_s
        << u"250"_s << u"Toggle"_s << u"6583"_s;
    // The port is kept as the text it is; load does not check it.
    QTest::newRow("port of letters kept") << QByteArray("[Server]\nPort=abc\n") << u"192.168.1.151"_s
                                          << u"abc"_s << u"15"_s << u"250"_s << u"Reset"_s << u"6583"_s;
    // Section and key names match regardless of case, CRLF line ends are read, and the bytes are
    // taken as cp1252, so E9 gives é and A7 gives §. The literal is split after \xA7 so that the
    // following 1 is not read as part of that hex escape.
    QTest::newRow("old windows file, cp1252 and crlf")
        << QByteArray("[SERVER]\r\nhost=Caf\xE9\r\naccess=\xA7"
                      "1\r\n")
        << u"Café"_s << u"10001"_s << u"15"_s << u"250"_s << u"Reset"_s << u"§1"_s;
}

void TestSettings::loadsSettingsOrDefaults()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, group);
    QFETCH(QString, address);
    QFETCH(QString, function);
    QFETCH(QString, code);
    MessagesFixture f(true, file);
    TMessages &w = *f.window;
    QCOMPARE(w.edHost->text(), host);
    QCOMPARE(w.edPort->text(), port);
    QCOMPARE(w.edActGr->text(), group);
    QCOMPARE(w.edActAd->text(), address);
    QCOMPARE(w.cbbFunct->currentText(), function);
    QCOMPARE(w.AccessCode, code);
    // Loading leaves LoadIni clear and ActionFunction at 0, even in the all keys row with
    // Function=Set. Loading fills the box but does not set that value.
    QVERIFY(!w.LoadIni);
    QCOMPARE(w.ActionFunction, 0);
}

// Loading must leave the disk untouched: no file is created when none exists, and an existing one
// keeps its exact bytes, CRLF included.
void TestSettings::loadingWritesNothing()
{
    MessagesFixture noFile;
    QVERIFY(!noFile.dir.exists(u"NXMessages.ini"_s));

    const QByteArray file = "[Server]\r\nHost=h\r\n";
    MessagesFixture withFile(true, file);
    QCOMPARE(withFile.dir.read(u"NXMessages.ini"_s), file);
}

void TestSettings::everyChangeIsWrittenAtOnce()
{
    MessagesFixture f;
    TMessages &w = *f.window;
    // A settings object reads its file once: each look at the file takes a fresh one.
    const auto stored = [&w](const QString &section, const QString &key, const QString &defaultValue) {
        return IniFile(w.settingsPath()).readString(section, key, defaultValue);
    };
    w.show();
    // The default code 6583 unlocks the panel, since a disabled field takes no key clicks. Each
    // check below reads the file right after a change, with no save step in between.
    w.edCode->setText(u"6583"_s);
    QTest::keyClicks(w.edHost, u"X"_s);
    QCOMPARE(stored(u"Server"_s, u"Host"_s, QString()), u"192.168.1.151X"_s);
    w.edPort->clear();
    // A cleared port is stored as an empty value rather than removed, so the default none is not
    // returned.
    QCOMPARE(stored(u"Server"_s, u"Port"_s, u"none"_s), QString(u""_s));
    QTest::keyClicks(w.edPort, u"12"_s);
    QCOMPARE(stored(u"Server"_s, u"Port"_s, QString()), u"12"_s);
    w.edActGr->setText(u"abc"_s);
    QCOMPARE(stored(u"SDAction"_s, u"Group"_s, QString()), u"abc"_s);
    w.edActAd->setText(u"7"_s);
    QCOMPARE(stored(u"SDAction"_s, u"Address"_s, QString()), u"7"_s);
    w.cbbFunct->setEditText(u"Toggle"_s);
    QCOMPARE(stored(u"SDAction"_s, u"Function"_s, QString()), u"Toggle"_s);

    // A window built from the written file shows the saved values again.
    MessagesFixture reopened(true, f.dir.read(u"NXMessages.ini"_s));
    QCOMPARE(reopened.window->cbbFunct->currentText(), u"Toggle"_s);
    QCOMPARE(reopened.window->edPort->text(), u"12"_s);
}

// Changing Host rewrites only that value. The comment line, CRLF ends, blank line and other
// section stay byte for byte.
void TestSettings::writeKeepsTheRestOfTheFile()
{
    const QByteArray file =
        "; written by the installer\r\n[Server]\r\nHost=a\r\n\r\n[Maker]\r\nURL=http://x\r\n";
    MessagesFixture f(true, file);
    f.window->edHost->setText(u"b"_s);
    QCOMPARE(
        f.dir.read(u"NXMessages.ini"_s),
        QByteArray("; written by the installer\r\n[Server]\r\nHost=b\r\n\r\n[Maker]\r\nURL=http://x\r\n"));
}

// Only the exact text Set gives 0x30, whether chosen from the list or typed. Lower-case set and
// any other text, such as Toggle, give 0x10.
void TestSettings::actionFunctionFollowsTheUsersChoice()
{
    MessagesFixture f;
    TMessages &w = *f.window;
    w.cbbFunct->setCurrentIndex(w.cbbFunct->findText(u"Set"_s));
    QCOMPARE(w.ActionFunction, 0x30);
    w.cbbFunct->setEditText(u"set"_s);
    QCOMPARE(w.ActionFunction, 0x10);
    w.cbbFunct->setEditText(u"Set"_s);
    QCOMPARE(w.ActionFunction, 0x30);
    w.cbbFunct->setEditText(u"Toggle"_s);
    QCOMPARE(w.ActionFunction, 0x10);
}

// The up arrow moves Group from 3 to 4 and writes it at once; Address at 255 stays 255 after
// stepping up.
void TestSettings::upDownArrowWritesTheGroupAtOnce()
{
    MessagesFixture f(true, QByteArray("[SDAction]\nGroup=3\nAddress=255\n"));
    TMessages &w = *f.window;
    w.udSDActGr->stepUp();
    QCOMPARE(w.edActGr->text(), u"4"_s);
    QCOMPARE(IniFile(w.settingsPath()).readString(u"SDAction"_s, u"Group"_s, QString()), u"4"_s);
    w.udSDActAd->stepUp();
    QCOMPARE(w.edActAd->text(), u"255"_s);
    // An arrow steps on from what was typed.
    w.edActGr->setText(u"9"_s);
    w.udSDActGr->stepDown();
    QCOMPARE(w.edActGr->text(), u"8"_s);
}

// The window keeps the typed host although the write failed, and the error names the file. Once
// the folder is gone, the next change is written and raises no further error.
void TestSettings::failedWriteShowsAnErrorAndTheNextChangeTriesAgain()
{
    MessagesFixture f;
    TMessages &w = *f.window;
    // A folder where the settings file should be: no write can replace it.
    QVERIFY(QDir(f.dir.path()).mkdir(u"NXMessages.ini"_s));
    w.edHost->setText(u"new-host"_s);
    // pauseEnded() ends the typing pause at once; the error is shown only then.
    w.writeFailureNotice().pauseEnded();
    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY2(f.dialogs.errors.first().contains(u"NXMessages.ini"_s), qPrintable(f.dialogs.errors.first()));
    QCOMPARE(w.edHost->text(), u"new-host"_s);

    QVERIFY(QDir(f.dir.path()).rmdir(u"NXMessages.ini"_s));
    w.edPort->setText(u"10002"_s);
    QCOMPARE(f.dialogs.errors.size(), 1);
    QCOMPARE(IniFile(w.settingsPath()).readString(u"Server"_s, u"Port"_s, QString()), u"10002"_s);
}

void TestSettings::firstWriteCreatesTheFileForItsOwnerOnly_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a setting") << u"host"_s;
    QTest::newRow("a new code") << u"code"_s;
}

// Whether the first write comes from a setting or from a new access code, the new file must give
// its owner read and write, and give group and others nothing.
void TestSettings::firstWriteCreatesTheFileForItsOwnerOnly()
{
    QFETCH(QString, change);
    MessagesFixture f;
    TMessages &w = *f.window;
    QVERIFY(!QFileInfo::exists(w.settingsPath()));
    if (change == u"host") {
        w.edHost->setText(u"new-host"_s);
    } else {
        w.edCode->setText(u"6583"_s);
        w.lblChangeCodesClick();
        w.edNewCode->setText(u"1111"_s);
        w.btnNewCodeClick();
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions mode = QFile::permissions(w.settingsPath());
    QVERIFY(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(mode & others, QFileDevice::Permissions());
    QVERIFY(f.dialogs.errors.isEmpty());
    const IniFile ini(w.settingsPath());
    QVERIFY(ini.readString(u"Server"_s, u"Host"_s, QString()) == u"new-host"_s ||
            ini.readString(u"Server"_s, u"Access"_s, QString()) == u"1111"_s);
}

// An existing file's wider mode survives a rewrite. ReadUser and WriteUser are masked out because
// Qt reports them for the current user alongside the owner bits.
void TestSettings::existingFileKeepsItsMode()
{
    MessagesFixture f(true, "[Server]\nHost=h\n");
    TMessages &w = *f.window;
    const QFileDevice::Permissions shared =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(w.settingsPath(), shared));
    w.edHost->setText(u"other"_s);
    QCOMPARE(QFile::permissions(w.settingsPath()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             shared);
    QCOMPARE(IniFile(w.settingsPath()).readString(u"Server"_s, u"Host"_s, QString()), u"other"_s);
}

// The stored code 12 A holds a space. Prefixes and the lower-case 12 a keep the panel locked, and
// only the exact text unlocks it. Text typed after that, such as 12 AB, does not lock it again.
void TestSettings::unlocksWhenTheCodeIsTypedAndNeverLocksAgain()
{
    MessagesFixture f(true, QByteArray("[Server]\nAccess=12 A\n"));
    TMessages &w = *f.window;
    QVERIFY(!w.panTop->isEnabled());
    QVERIFY(!w.gbSDAction->isEnabled());
    QVERIFY(!w.lblChangeCodes->isEnabled());
    QCOMPARE(w.lblChangeCodes->text(), u"Wijzigen..."_s);

    w.edCode->clear();
    for (const QString &typed : {u"1"_s, u"12"_s, u"12 "_s, u"12 a"_s}) {
        w.edCode->setText(typed);
        QVERIFY2(!w.panTop->isEnabled(), qPrintable(typed));
    }
    w.edCode->setText(u"12 A"_s);
    QVERIFY(w.panTop->isEnabled());
    QVERIFY(w.gbSDAction->isEnabled());
    QVERIFY(w.lblChangeCodes->isEnabled());
    QCOMPARE(w.lblChangeCodes->text(), u"Code: OK"_s);
    QVERIFY(w.edNewCode->isEnabled());
    QVERIFY(w.btnNewCode->isEnabled());

    w.edCode->setText(u"12 AB"_s);
    QVERIFY(w.panTop->isEnabled());
    QVERIFY(w.gbSDAction->isEnabled());
}

// Saving a new code writes Access and hides the box, but AccessCode keeps the old value for this
// run.
void TestSettings::newCodeIsSavedButInForceOnlyFromTheNextStart()
{
    MessagesFixture f;
    TMessages &w = *f.window;
    w.show();
    w.edCode->setText(u"6583"_s);
    w.lblChangeCodesClick();
    QVERIFY(w.gbNewCode->isVisible());
    w.edNewCode->setText(u"1111"_s);
    w.btnNewCodeClick();
    QVERIFY(!w.gbNewCode->isVisible());
    QCOMPARE(w.edNewCode->text(), u"1111"_s);
    QCOMPARE(IniFile(w.settingsPath()).readString(u"Server"_s, u"Access"_s, QString()), u"1111"_s);
    QCOMPARE(w.AccessCode, u"6583"_s);

    // A further match hides the box again.
    w.lblChangeCodesClick();
    w.edCode->setText(u"658"_s);
    w.edCode->setText(u"6583"_s);
    QVERIFY(!w.gbNewCode->isVisible());

    // The old code still permits the exit in this run...
    f.dialogs.answers = {false};
    w.Afsluiten1Click();
    QCOMPARE(f.dialogs.questions.size(), 1);
    QVERIFY(f.dialogs.messages.isEmpty());

    // ...and only the new one from the next start.
    MessagesFixture next(true, f.dir.read(u"NXMessages.ini"_s));
    next.window->edCode->setText(u"6583"_s);
    QVERIFY(!next.window->panTop->isEnabled());
    next.window->edCode->setText(u"1111"_s);
    QVERIFY(next.window->panTop->isEnabled());
}

// With the new code field left empty, the button saves nothing, so no file appears and the box
// stays open.
void TestSettings::emptyNewCodeSavesNothingAndKeepsTheBoxOpen()
{
    MessagesFixture f;
    TMessages &w = *f.window;
    w.show();
    w.edCode->setText(u"6583"_s);
    w.lblChangeCodesClick();
    w.btnNewCodeClick();
    QVERIFY(w.gbNewCode->isVisible());
    QVERIFY(!f.dir.exists(u"NXMessages.ini"_s));
}

// With a folder where the file should be, saving the code shows one error yet still closes the
// box.
void TestSettings::failedCodeSaveStillClosesTheBox()
{
    MessagesFixture f;
    TMessages &w = *f.window;
    w.show();
    w.edCode->setText(u"6583"_s);
    w.lblChangeCodesClick();
    QVERIFY(QDir(f.dir.path()).mkdir(u"NXMessages.ini"_s));
    w.edNewCode->setText(u"9"_s);
    w.btnNewCodeClick();
    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY(!w.gbNewCode->isVisible());
}

void TestSettings::unreadableFileIsSaidOnceAndTheDefaultsRun_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Each row turns the settings path into something that cannot be read as a settings file, and
    // gives the reason text the report must contain.
    QTest::newRow("a folder") << u"folder"_s << u"a folder, not a file"_s;
    QTest::newRow("a pipe") << u"pipe"_s << u"not a regular file"_s;
    QTest::newRow("a link to nothing") << u"dangling link"_s << u"a link to a file that does not exist"_s;
    QTest::newRow("a picture") << u"binary"_s << u"not a settings file (it holds binary data)"_s;
    QTest::newRow("no permission") << u"no permission"_s << u"Permission denied"_s;
}

void TestSettings::unreadableFileIsSaidOnceAndTheDefaultsRun()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // Permission bits do not stop root from reading, so that row is skipped for root.
    if (kind == u"no permission"_s && geteuid() == 0)
        QSKIP("root reads every file");
    MessagesFixture f;
    // The fixture's first window is dropped so that a new one is built only after the path is
    // prepared, with the log recorder already listening to its construction.
    f.window.reset();
    const QString path = f.dir.file(u"NXMessages.ini"_s);
    if (kind == u"folder"_s) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"pipe"_s) {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"dangling link"_s) {
        QVERIFY(QFile::link(f.dir.file(u"gone.ini"_s), path));
    } else {
        // The explicit length 16 keeps the zero bytes, which would otherwise end the literal.
        f.dir.write(u"NXMessages.ini"_s, kind == u"binary"_s ? QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                                             : QByteArray("[Server]\nHost=127.0.0.1\n"));
        // Write-only for the owner: the file exists but cannot be read.
        if (kind == u"no permission"_s)
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
    LogRecorder log;
    f.window = std::make_unique<TMessages>(MessagesServices{f.dir.path(), f.dialogs, f.shell, f.tray,
                                                            MakerSite(u"http://127.0.0.1:1"_s), f.power});
    TMessages &w = *f.window;
    // One log line and one balloon, both naming the file and the reason.
    const QStringList lines = log.messages().filter(u"Cannot read the settings file"_s);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(path) && lines.first().contains(reason), qPrintable(lines.first()));
    QCOMPARE(w.trayIcon().noticesShown().size(), 1);
    QVERIFY(w.trayIcon().noticesShown().first().contains(path));
    QVERIFY(w.trayIcon().noticesShown().first().contains(reason));
    QVERIFY(f.dialogs.errors.isEmpty());
    // The defaults, as without a file.
    QCOMPARE(w.edHost->text(), u"192.168.1.151"_s);
    QCOMPARE(w.edPort->text(), u"10001"_s);
    QCOMPARE(w.AccessCode, u"6583"_s);
}

// Every key writes; a failing write is said once the typing pauses, once per failure, and no key
// is lost to the dialog.
void TestSettings::failedWritesAreSaidOnceTheTypingPauses()
{
    MessagesFixture f;
    TMessages &w = *f.window;
    w.show();
    w.edCode->setText(u"6583"_s);
    QVERIFY(QDir(f.dir.path()).mkdir(u"NXMessages.ini"_s));
    w.edPort->clear();
    QTest::keyClicks(w.edPort, u"10001"_s);
    QCOMPARE(w.edPort->text(), u"10001"_s);
    QVERIFY(f.dialogs.errors.isEmpty());
    // While typing goes on, the failure is only pending: no dialog yet, and the notice is waiting
    // for the pause.
    QVERIFY(w.writeFailureNotice().waiting());
    w.writeFailureNotice().pauseEnded();
    QCOMPARE(f.dialogs.errors.size(), 1);
    // The same failure goes on: typing on says nothing more.
    QTest::keyClicks(w.edHost, u"x"_s);
    QVERIFY(!w.writeFailureNotice().waiting());
    w.writeFailureNotice().pauseEnded();
    QCOMPARE(f.dialogs.errors.size(), 1);
    // The file can be written again, then fails anew: a new failure, said again.
    QVERIFY(QDir(f.dir.path()).rmdir(u"NXMessages.ini"_s));
    // This write succeeds and creates the file, which the remove below depends on.
    QTest::keyClicks(w.edHost, u"y"_s);
    QVERIFY(QFile::remove(w.settingsPath()));
    QVERIFY(QDir(f.dir.path()).mkdir(u"NXMessages.ini"_s));
    QTest::keyClicks(w.edHost, u"z"_s);
    w.writeFailureNotice().pauseEnded();
    QCOMPARE(f.dialogs.errors.size(), 2);
    // The pause itself is pinned at 1000 ms here, since the test never waits it out.
    QCOMPARE(WriteFailureNotice::kPauseMs, 1000);
}

QTEST_MAIN(TestSettings)
#include "tst_Settings.moc"
