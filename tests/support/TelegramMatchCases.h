/*
 * Fills a data-driven test with rows of shutdown settings (function, group and address as text)
 * and a two-byte telegram. Each row states whether the settings match the telegram. The hex text
 * of each row becomes the telegram's bytes. The rows show that the first byte must equal the
 * address and that the second byte differs between Reset and Set: 0x15 against 0x35 for group 5.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QTest>

// The shutdown settings against telegrams: one table for the rule itself and for the main window
// that receives the telegram over a real link. Columns: function, group, address, telegram, match.
inline void addTelegramMatchCases()
{
    using namespace Qt::StringLiterals;
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("telegram");
    QTest::addColumn<bool>("match");

    const auto row = [](const char *name, const QString &function, const QString &group,
                        const QString &address, const char *hex, bool match) {
        // fromHex turns "c832" into the two bytes 0xc8 and 0x32, which the tests read as
        // telegram[0] and telegram[1].
        QTest::newRow(name) << function << group << address << QByteArray::fromHex(hex) << match;
    };
    row("Reset g5 a0: 00 15", u"Reset"_s, u"5"_s, u"0"_s, "0015", true);
    row("Reset g5 a0: 00 35 is Set", u"Reset"_s, u"5"_s, u"0"_s, "0035", false);
    row("Reset g5 a0: 01 15 other address", u"Reset"_s, u"5"_s, u"0"_s, "0115", false);
    row("Set g2 a200: c8 32", u"Set"_s, u"2"_s, u"200"_s, "c832", true);
    row("Set g2 a200: c8 12 is Reset", u"Set"_s, u"2"_s, u"200"_s, "c812", false);
    // Only the exact text "Reset" selects Reset. "Toggle" and "reset" in lower case are taken as
    // Set.
    row("Toggle counts as Set", u"Toggle"_s, u"2"_s, u"200"_s, "c832", true);
    row("reset in lower case counts as Set", u"reset"_s, u"5"_s, u"0"_s, "0035", true);
    // Group 16 expects second byte 0x20 while group 0 with Reset expects 0x10, so the two never
    // meet.
    row("group 16 is added, not masked", u"Reset"_s, u"16"_s, u"0"_s, "0020", true);
    row("group 16 never matches group 0", u"Reset"_s, u"16"_s, u"0"_s, "0010", false);
    row("group 15 address 255", u"Set"_s, u"15"_s, u"255"_s, "ff3f", true);
    // "$10" is read as hexadecimal and so matches the first byte 0x10.
    row("hexadecimal address text", u"Reset"_s, u"5"_s, u"$10"_s, "1015", true);
    // 256 does not fit in the address byte, so the match fails although its low eight bits are
    // 0x00.
    row("address 256 never matches", u"Reset"_s, u"5"_s, u"256"_s, "0015", false);
}
