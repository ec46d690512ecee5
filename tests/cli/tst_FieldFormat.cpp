/*
 * Checks that the JSON which FieldFormat writes by hand matches the text of FieldFormat::jsonText,
 * which the test takes as the reference. Strings are tried over every single UTF-16 code unit and
 * some mixed texts. Fields are tried over one empty record and one record holding edge values of
 * each field type.
 */
#include "cli/FieldFormat.h"

#include "tables/ClientTable.h"

#include <QDateTime>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// nxproject writes JSON values by hand; they must read exactly as a JSON document writes them.
class TestFieldFormat : public QObject
{
    Q_OBJECT
private slots:
    void stringsAreWrittenAsJsonDocumentsWriteThem();
    void fieldsAreWrittenAsJsonDocumentsWriteThem();
};

void TestFieldFormat::stringsAreWrittenAsJsonDocumentsWriteThem()
{
    // The texts cover a null string, quotes, backslashes and a slash, non-ASCII characters, and
    // surrogate pairs up to U+10FFFF.
    QList<QString> texts{QString(), u"plain"_s, u"a \"quoted\" \\ back\\slash/"_s, u"Muriaé \u20ac"_s,
                         QString::fromUcs4(U"\U0001F600 and \U0010FFFF")};
    // Every UTF-16 code unit on its own: controls, surrogate halves, the last ones.
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit)
        texts.append(QString(QChar(char16_t(unit))));
    // A lone high surrogate followed by an ordinary character, so the unpaired half is not at the
    // end of the text.
    texts.append(QString(QChar(0xD83D)) + u'x');
    for (const QString &text : texts) {
        QString written;
        FieldFormat::appendJsonString(written, text);
        QCOMPARE(written, FieldFormat::jsonText(text));
    }
}

void TestFieldFormat::fieldsAreWrittenAsJsonDocumentsWriteThem()
{
    ClientTable table(u"t"_s);
    table.addFieldDef(u"Text"_s, FieldType::Text, 20);
    table.addFieldDef(u"Int"_s, FieldType::Int32);
    table.addFieldDef(u"Big"_s, FieldType::Int64);
    table.addFieldDef(u"On"_s, FieldType::Boolean);
    table.addFieldDef(u"Real"_s, FieldType::Float);
    table.addFieldDef(u"Stamp"_s, FieldType::DateTime);
    table.CreateDataSet();
    // The first record is posted without values, so every field is tried as null.
    table.Append();
    table.Post();
    table.Append();
    table.FieldByName(u"Text"_s)->setAsString(u"tab\there \"q\""_s);
    // Values at the edges: the smallest 32-bit and largest 64-bit integers, 0.1 which binary
    // cannot hold exactly, and a leap-day time with milliseconds in UTC.
    table.FieldByName(u"Int"_s)->setAsInteger(-2147483647 - 1);
    table.FieldByName(u"Big"_s)->setAsLargeInt(std::numeric_limits<qlonglong>::max());
    table.FieldByName(u"On"_s)->setAsBoolean(true);
    table.FieldByName(u"Real"_s)->setAsFloat(0.1);
    table.FieldByName(u"Stamp"_s)
        ->setAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 7), Qt::UTC));
    table.Post();
    int records = 0;
    // records is counted in the loop step, so it ends at the number of records visited.
    for (table.First(); !table.Eof(); table.Next(), ++records) {
        for (const Field *field : table.Fields()) {
            QString written;
            FieldFormat::appendJson(written, *field);
            QCOMPARE(written, FieldFormat::jsonText(FieldFormat::jsonValue(*field)));
        }
    }
    QCOMPARE(records, 2);
}

QTEST_GUILESS_MAIN(TestFieldFormat)
#include "tst_FieldFormat.moc"
