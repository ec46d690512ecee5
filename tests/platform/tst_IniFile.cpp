/*
 * Checks IniFile. Reads follow profile rules: section and key names match without case, the first
 * match wins, blanks around values are trimmed and enclosing quotes dropped. A write changes only
 * its own line and replaces the whole file, so a refused or failed write leaves the old bytes in
 * place. Existing files keep their encoding and line breaks, and text Windows-1252 cannot hold
 * turns the file into UTF-8 with a byte order mark. An IniFile object reads its file once and
 * answers later reads, including those after its own writes, from memory. Each test works in a
 * fresh TempProgramDir.
 */
#include "platform/core/IniFile.h"

#include "tests/support/NonRegularFiles.h"
#include "tools/testkit/TempProgramDir.h"

#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void readsWithProfileSemantics_data();
    void readsWithProfileSemantics();
    void readsIntegers_data();
    void readsIntegers();
    void writeTouchesOnlyItsOwnLine_data();
    void writeTouchesOnlyItsOwnLine();
    void firstWriteCreatesTheFile();
    void readsAndKeepsAFileOfTheOldWindowsProgram();
    void keepsCharactersWindows1252CannotHold();
    void valuesWithBlanksOrQuotesRoundTrip_data();
    void valuesWithBlanksOrQuotesRoundTrip();
    void refusesTextThatWouldBreakTheFile();
    void failedWriteRaisesAndKeepsTheOldFile();
    void writeInterruptedMidwayLeavesTheOldFileIntact();
    void namesThatCannotBeReadBackAreRefused_data();
    void namesThatCannotBeReadBackAreRefused();
    void windows1252RewriteKeepsTheOtherValues();
    void severalKeysInOneWrite_data();
    void severalKeysInOneWrite();
    // The data function reuses the table of refused names, so canHoldKey is checked against the
    // same rows that writeString must refuse.
    void canHoldKeyAgreesWithTheWrite_data() { namesThatCannotBeReadBackAreRefused_data(); }
    void canHoldKeyAgreesWithTheWrite();
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void refusesAFileBeyondTheLimit();
    void readsTheFileOnceAndAnswersFromMemory();
    void answersFromMemoryWithTheFirstMatchOfEachName();
    void writesFromMemoryAndReadsTheNewValue();
};

void TestIniFile::readsWithProfileSemantics_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // "Port = 10001 " has blanks around the equals sign and after the value, which must be trimmed
    // away.
    const QByteArray basic = "[Server]\nHost=10.0.0.5\nPort = 10001 \n";
    QTest::newRow("exact names") << basic << u"Server"_s << u"Host"_s << u"10.0.0.5"_s;
    QTest::newRow("names without case") << basic << u"SERVER"_s << u"host"_s << u"10.0.0.5"_s;
    QTest::newRow("blanks around value") << basic << u"Server"_s << u"Port"_s << u"10001"_s;
    // "<default>" is the fallback passed to readString. It differs from the empty string, so the
    // empty-value row can tell a stored empty value from a missing key.
    QTest::newRow("missing key") << basic << u"Server"_s << u"Access"_s << u"<default>"_s;
    QTest::newRow("missing section") << basic << u"SDAction"_s << u"Group"_s << u"<default>"_s;
    QTest::newRow("empty value is a value") << QByteArray("[s]\nk=\n") << u"s"_s << u"k"_s << QString(u""_s);
    QTest::newRow("first key wins") << QByteArray("[s]\nk=1\nK=2\n") << u"s"_s << u"k"_s << u"1"_s;
    // [S] matches [s] without case, but lookup stops at the first matching section, so k in the
    // second one is never found.
    QTest::newRow("first section wins")
        << QByteArray("[s]\na=1\n[S]\nk=2\n") << u"s"_s << u"k"_s << u"<default>"_s;
    QTest::newRow("key of another section")
        << QByteArray("[a]\nk=1\n[b]\n") << u"b"_s << u"k"_s << u"<default>"_s;
    // A line starting with ";" is a comment, so even asking for the key ";k" gives the default.
    QTest::newRow("comment is no key") << QByteArray("[s]\n;k=1\n") << u"s"_s << u";k"_s << u"<default>"_s;
    // Only the enclosing double quotes are removed; the blanks inside them are kept.
    QTest::newRow("enclosing quotes dropped")
        << QByteArray("[s]\nk=\" a \"\n") << u"s"_s << u"k"_s << u" a "_s;
    QTest::newRow("blanks around section name") << QByteArray("[ s ]\nk=v\n") << u"s"_s << u"k"_s << u"v"_s;
    QTest::newRow("no trailing line break") << QByteArray("[s]\nk=v") << u"s"_s << u"k"_s << u"v"_s;
}

void TestIniFile::readsWithProfileSemantics()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TempProgramDir dir;
    dir.write(u"t.ini"_s, file);
    QCOMPARE(IniFile(dir.file(u"t.ini"_s)).readString(section, key, u"<default>"_s), expected);
}

// The whole value must be a decimal integer that fits 32 bits, or the default 99 comes back.
// Unlike StrToInt, "0x10" is refused. 4294967296 is 2 to the 32nd.
void TestIniFile::readsIntegers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("number") << u"12"_s << 12;
    QTest::newRow("negative") << u"-3"_s << -3;
    QTest::newRow("letters") << u"abc"_s << 99;
    QTest::newRow("number and letters") << u"12a"_s << 99;
    QTest::newRow("fraction") << u"1.5"_s << 99;
    QTest::newRow("hexadecimal") << u"0x10"_s << 99;
    QTest::newRow("empty") << QString() << 99;
    QTest::newRow("beyond 32 bits") << u"4294967296"_s << 99;
}

void TestIniFile::readsIntegers()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    TempProgramDir dir;
    dir.write(u"t.ini"_s, "[SDAction]\nGroup=" + text.toUtf8() + "\n");
    QCOMPARE(IniFile(dir.file(u"t.ini"_s)).readInteger(u"SDAction"_s, u"Group"_s, 99), expected);
}

// "after" is the whole expected file, so any change outside the written line fails the comparison.
void TestIniFile::writeTouchesOnlyItsOwnLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");

    const QByteArray file = "; settings\n[Server]\nHost=a\n\n[SDAction]\nGroup=5\n\n[Other]\nx=1\n";
    QTest::newRow("replace a key")
        << file << u"server"_s << u"HOST"_s
        << QByteArray("; settings\n[Server]\nHost=NEW\n\n[SDAction]\nGroup=5\n\n[Other]\nx=1\n");
    // The new key goes straight after the section's last line, before the blank line that
    // separates it from the next section.
    QTest::newRow("add a key after the section's last line")
        << file << u"SDAction"_s << u"Address"_s
        << QByteArray("; settings\n[Server]\nHost=a\n\n[SDAction]\nGroup=5\nAddress=NEW\n\n[Other]\nx=1\n");
    // A missing section is appended at the very end, with no blank line before it.
    QTest::newRow("add a section at the end")
        << file << u"Maker"_s << u"URL"_s
        << QByteArray(
               "; settings\n[Server]\nHost=a\n\n[SDAction]\nGroup=5\n\n[Other]\nx=1\n[Maker]\nURL=NEW\n");
    QTest::newRow("only the first of two equal keys")
        << QByteArray("[s]\nk=1\nk=2\n") << u"s"_s << u"k"_s << QByteArray("[s]\nk=NEW\nk=2\n");
    // When the last line has no line break, the new key is joined with one, and the file still
    // ends without a break.
    QTest::newRow("add to the last section without a final line break")
        << QByteArray("[s]\na=1") << u"s"_s << u"b"_s << QByteArray("[s]\na=1\nb=NEW");
}

void TestIniFile::writeTouchesOnlyItsOwnLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    TempProgramDir dir;
    dir.write(u"t.ini"_s, before);
    IniFile(dir.file(u"t.ini"_s)).writeString(section, key, u"NEW"_s);
    QCOMPARE(dir.read(u"t.ini"_s), after);
}

// Reading a missing file returns the default and creates nothing. The first write creates the
// file, and the second write appends its own section.
void TestIniFile::firstWriteCreatesTheFile()
{
    TempProgramDir dir;
    IniFile ini(dir.file(u"NXMessages.ini"_s));
    QCOMPARE(ini.readString(u"Server"_s, u"Host"_s, u"d"_s), u"d"_s);
    QVERIFY(!dir.exists(u"NXMessages.ini"_s));
    ini.writeString(u"Server"_s, u"Host"_s, u"h"_s);
    ini.writeInteger(u"SDAction"_s, u"Group"_s, 7);
    QCOMPARE(dir.read(u"NXMessages.ini"_s), QByteArray("[Server]\nHost=h\n[SDAction]\nGroup=7\n"));
}

void TestIniFile::readsAndKeepsAFileOfTheOldWindowsProgram()
{
    // These bytes are not valid UTF-8, so the file is read as Windows-1252. The write keeps that
    // encoding and the CRLF line breaks.
    TempProgramDir dir;
    // Windows-1252, CRLF: "Zoë" as the host.
    dir.write(u"t.ini"_s, "[Server]\r\nHost=Zo\xEB\r\nPort=10001\r\n");
    IniFile ini(dir.file(u"t.ini"_s));
    QCOMPARE(ini.readString(u"Server"_s, u"Host"_s, QString()), u"Zoë"_s);
    ini.writeString(u"Server"_s, u"Port"_s, u"Café"_s);
    QCOMPARE(dir.read(u"t.ini"_s), QByteArray("[Server]\r\nHost=Zo\xEB\r\nPort=Caf\xE9\r\n"));
}

void TestIniFile::keepsCharactersWindows1252CannotHold()
{
    TempProgramDir dir;
    dir.write(u"t.ini"_s, "[Server]\r\nHost=Zo\xEB\r\n");
    IniFile ini(dir.file(u"t.ini"_s));
    // Ω has no Windows-1252 byte, so the file is rewritten as UTF-8 with a byte order mark. The
    // old host must still read back unchanged.
    ini.writeString(u"Server"_s, u"Access"_s, u"Ω1"_s);
    QCOMPARE(ini.readString(u"Server"_s, u"Host"_s, QString()), u"Zoë"_s);
    QCOMPARE(ini.readString(u"Server"_s, u"Access"_s, QString()), u"Ω1"_s);
    QVERIFY(dir.read(u"t.ini"_s).startsWith("\xEF\xBB\xBF"));
}

// Each value would change on reading if stored as a plain key=value line, through trimming, quote
// dropping or a leading ";". Whatever form the writer stores, readString must give back the exact
// value.
void TestIniFile::valuesWithBlanksOrQuotesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("leading blank") << u" 6583"_s;
    QTest::newRow("trailing blank") << u"6583 "_s;
    QTest::newRow("quoted") << u"\"x\""_s;
    QTest::newRow("single quote inside") << u"it's"_s;
    QTest::newRow("equals sign") << u"a=b"_s;
    QTest::newRow("semicolon") << u";x"_s;
}

void TestIniFile::valuesWithBlanksOrQuotesRoundTrip()
{
    QFETCH(QString, value);
    TempProgramDir dir;
    IniFile ini(dir.file(u"t.ini"_s));
    ini.writeString(u"Server"_s, u"Access"_s, value);
    QCOMPARE(ini.readString(u"Server"_s, u"Access"_s, QString()), value);
}

void TestIniFile::refusesTextThatWouldBreakTheFile()
{
    TempProgramDir dir;
    dir.write(u"t.ini"_s, "[s]\nk=1\n");
    IniFile ini(dir.file(u"t.ini"_s));
    // Each write is refused: a line break in a value, an equals sign in a key, a closing bracket
    // in a section name. The file is left as it was.
    QVERIFY_THROWS_EXCEPTION(IniWriteError, ini.writeString(u"s"_s, u"k"_s, u"1\n[evil]"_s));
    QVERIFY_THROWS_EXCEPTION(IniWriteError, ini.writeString(u"s"_s, u"a=b"_s, u"1"_s));
    QVERIFY_THROWS_EXCEPTION(IniWriteError, ini.writeString(u"s]x"_s, u"k"_s, u"1"_s));
    QCOMPARE(dir.read(u"t.ini"_s), QByteArray("[s]\nk=1\n"));
}

void TestIniFile::failedWriteRaisesAndKeepsTheOldFile()
{
    TempProgramDir dir;
    IniFile ini(dir.file(u"missing-folder/t.ini"_s));
    try {
        ini.writeString(u"s"_s, u"k"_s, u"v"_s);
        // Reached only if writeString returned without throwing.
        QFAIL("no error raised");
    } catch (const IniWriteError &error) {
        QVERIFY2(error.message().contains(u"missing-folder/t.ini"_s), qPrintable(error.message()));
    }
}

void TestIniFile::writeInterruptedMidwayLeavesTheOldFileIntact()
{
    TempProgramDir dir;
    const QByteArray old = "[Server]\nHost=old\n";
    dir.write(u"t.ini"_s, old);

    // Let the disk "fill up" part-way through the new file.
    struct rlimit saved
    {
    };
    // The file size limit is capped at 64 bytes for this process, so writing the 4096-character
    // value fails part-way. SIGXFSZ is ignored, because by default exceeding the limit ends the
    // process; ignored, the write itself fails instead.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        IniFile(dir.file(u"t.ini"_s)).writeString(u"Server"_s, u"Host"_s, QString(4096, u'x'));
    } catch (const IniWriteError &) {
        raised = true;
    }
    // The limit and the handler are restored before any QVERIFY, since a failing check returns at
    // once and would leave them in force for the later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(raised);
    // The old file is intact, so the new contents must go somewhere other than the old file until
    // they are complete.
    QCOMPARE(dir.read(u"t.ini"_s), old);
}

// Each name would read back differently or not at all: blanks are trimmed, a leading ";" reads as
// a comment, a leading "[" reads as a section, and a lone low surrogate (0xDC00) has no encoding.
void TestIniFile::namesThatCannotBeReadBackAreRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");

    QTest::newRow("section with a leading blank") << u" Server"_s << u"Host"_s;
    QTest::newRow("section with a trailing blank") << u"Server "_s << u"Host"_s;
    QTest::newRow("key with a leading blank") << u"Server"_s << u" Host"_s;
    QTest::newRow("key with a trailing tab") << u"Server"_s << u"Host\t"_s;
    QTest::newRow("key that reads as a comment") << u"Server"_s << u";Host"_s;
    QTest::newRow("key that reads as a section") << u"Server"_s << u"[Host"_s;
    QTest::newRow("key with half a surrogate pair") << u"Server"_s << QString(QChar(0xDC00));
}

void TestIniFile::namesThatCannotBeReadBackAreRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    TempProgramDir dir;
    const QByteArray old = "[Server]\nHost=old\n";
    dir.write(u"t.ini"_s, old);
    QVERIFY_THROWS_EXCEPTION(IniWriteError, IniFile(dir.file(u"t.ini"_s)).writeString(section, key, u"v"_s));
    QCOMPARE(dir.read(u"t.ini"_s), old);
}

// A's bytes make the file invalid UTF-8, so the whole file reads as Windows-1252 and B's two bytes
// read as two characters. After A is rewritten as plain ASCII, B and C must still read exactly as
// before.
void TestIniFile::windows1252RewriteKeepsTheOtherValues()
{
    TempProgramDir dir;
    // A is the only value whose bytes are not UTF-8; B's two bytes happen to be UTF-8 for "é".
    dir.write(u"t.ini"_s, "[s]\nA=\xE9t\xE9\nB=\xC3\xA9\nC=plain\n");
    IniFile ini(dir.file(u"t.ini"_s));
    QCOMPARE(ini.readString(u"s"_s, u"B"_s, QString()), u"Ã©"_s);
    ini.writeString(u"s"_s, u"A"_s, u"ascii"_s);
    QCOMPARE(ini.readString(u"s"_s, u"A"_s, QString()), u"ascii"_s);
    QCOMPARE(ini.readString(u"s"_s, u"B"_s, QString()), u"Ã©"_s);
    QCOMPARE(ini.readString(u"s"_s, u"C"_s, QString()), u"plain"_s);
}

void TestIniFile::refusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<nonregular::Kind>("kind");
    nonregular::addRows();
}

void TestIniFile::refusesWhatIsNotARegularFile()
{
    QFETCH(nonregular::Kind, kind);
    TempProgramDir dir;
    const QString path = dir.file(u"NXMessages.ini"_s);
    // make() puts something other than a regular file at the path.
    QVERIFY(nonregular::make(kind, path));
    const IniFile ini(path);
    try {
        // Even for a key that is not there, the read throws instead of returning the default.
        ini.readString(u"Server"_s, u"Host"_s, u"d"_s);
        QFAIL("read without an error");
    } catch (const IniReadError &error) {
        QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        QCOMPARE(error.path(), path);
        QVERIFY(!error.reason().isEmpty());
    }
    // A write reports it as a write error and leaves it as it was.
    IniFile writer(path);
    QVERIFY_THROWS_EXCEPTION(IniWriteError, writer.writeString(u"Server"_s, u"Host"_s, u"h"_s));
    // After the refused write, the path still does not hold a regular file.
    QVERIFY(!QFileInfo(path).isFile());
}

void TestIniFile::refusesAFileBeyondTheLimit()
{
    TempProgramDir dir;
    const QString path = dir.file(u"Functions.ini"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // resize() pads the file with zero bytes to one byte over the limit, so the read throws
    // instead of loading it.
    QVERIFY(file.resize(IniFile::kMaxFileBytes + 1));
    file.close();
    QVERIFY_THROWS_EXCEPTION(IniReadError, IniFile(path).readString(u"FunctionText"_s, u"0"_s, u"d"_s));
}

// Each key of a large file used to read the whole file again: it is read once and kept.
void TestIniFile::readsTheFileOnceAndAnswersFromMemory()
{
    // After the first read, changing the file on disk does not change what this object answers,
    // for the same key or for other keys. A new IniFile sees the new contents.
    TempProgramDir dir;
    dir.write(u"t.ini"_s, "[Server]\nHost=first\nPort=1\n");
    const IniFile ini(dir.file(u"t.ini"_s));
    QCOMPARE(ini.readString(u"Server"_s, u"Host"_s, QString()), u"first"_s);
    dir.write(u"t.ini"_s, "[Server]\nHost=second\nPort=2\n");
    QCOMPARE(ini.readString(u"Server"_s, u"Host"_s, QString()), u"first"_s);
    QCOMPARE(ini.readString(u"server"_s, u"PORT"_s, QString()), u"1"_s);
    QCOMPARE(IniFile(dir.file(u"t.ini"_s)).readString(u"Server"_s, u"Host"_s, QString()), u"second"_s);
}

void TestIniFile::answersFromMemoryWithTheFirstMatchOfEachName()
{
    TempProgramDir dir;
    // "k=before" comes before any section, so it belongs to none. Lookup of "a" stops at the first
    // matching section, [A], and its first k.
    dir.write(u"t.ini"_s, "k=before\n[A]\nk=1\nK=2\n[B]\nk=3\n[a]\nk=4\nx=5\n");
    const IniFile ini(dir.file(u"t.ini"_s));
    QCOMPARE(ini.readString(u"a"_s, u"K"_s, u"d"_s), u"1"_s);
    QCOMPARE(ini.readString(u"B"_s, u"k"_s, u"d"_s), u"3"_s);
    // The keys of a second section of the same name are not found, as with the profile functions.
    QCOMPARE(ini.readString(u"A"_s, u"x"_s, u"d"_s), u"d"_s);
    // sectionExists also matches names without case.
    QVERIFY(ini.sectionExists(u"b"_s));
    QVERIFY(!ini.sectionExists(u"C"_s));
}

void TestIniFile::writesFromMemoryAndReadsTheNewValue()
{
    // The writes update both the kept copy and the file, so the later reads see the new values
    // without reading the file again.
    TempProgramDir dir;
    dir.write(u"version.ini"_s, "[files]\n0=1\n");
    IniFile ini(dir.file(u"version.ini"_s));
    QCOMPARE(ini.readInteger(u"files"_s, u"0"_s, -1), 1);
    ini.writeInteger(u"files"_s, u"0"_s, 2);
    ini.writeInteger(u"files"_s, u"1"_s, 7);
    QCOMPARE(ini.readInteger(u"files"_s, u"0"_s, -1), 2);
    QCOMPARE(ini.readInteger(u"files"_s, u"1"_s, -1), 7);
    QCOMPARE(dir.read(u"version.ini"_s), QByteArray("[files]\n0=2\n1=7\n"));
}

// writeStrings applies its pairs in order, as successive writeString calls would, but replaces the
// file only once.
void TestIniFile::severalKeysInOneWrite_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("new file") << QByteArray() << QByteArray("[version]\na=1\nb=2\n");
    QTest::newRow("new section after another")
        << QByteArray("[x]\ny=0\n") << QByteArray("[x]\ny=0\n[version]\na=1\nb=2\n");
    // The existing key A is matched without case and keeps its stored spelling. The new key b is
    // added after it.
    QTest::newRow("one replaced, one added, case kept")
        << QByteArray("[Version]\nA=7\n\n[x]\n") << QByteArray("[Version]\nA=1\nb=2\n\n[x]\n");
    QTest::newRow("the same key twice: the last value")
        << QByteArray("[version]\n") << QByteArray("[version]\na=1\nb=2\n");
}

// Written as one writeString after the other would write them, in one replacement of the file.
void TestIniFile::severalKeysInOneWrite()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    TempProgramDir dir;
    if (!before.isEmpty())
        dir.write(u"t.ini"_s, before);
    QList<std::pair<QString, QString>> values{{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}};
    // Only this row gets a=9 in front, so key a is written twice and the last value, 1, ends on a
    // single line.
    if (QByteArray(QTest::currentDataTag()).startsWith("the same key"))
        values.prepend({u"a"_s, u"9"_s});
    IniFile(dir.file(u"t.ini"_s)).writeStrings(u"version"_s, values);
    QCOMPARE(dir.read(u"t.ini"_s), after);

    // A key that cannot be stored spoils the whole write, before anything is written.
    values.append({u"=bad"_s, u"3"_s});
    QVERIFY_THROWS_EXCEPTION(IniWriteError, IniFile(dir.file(u"t.ini"_s)).writeStrings(u"version"_s, values));
    QCOMPARE(dir.read(u"t.ini"_s), after);
}

void TestIniFile::canHoldKeyAgreesWithTheWrite()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    // Only the rows with section "Server" test a bad key. In the rows with a bad section the key
    // is "Host", which can be held, so it is not checked there. Blanks, ";" and brackets inside a
    // key, not at its start, are accepted.
    if (section == u"Server"_s)
        QVERIFY(!IniFile::canHoldKey(key));
    QVERIFY(IniFile::canHoldKey(u"iPad mini"_s));
    QVERIFY(IniFile::canHoldKey(u"a;b[c]"_s));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"
