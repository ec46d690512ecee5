// Reads any bytes as a data packet; what reads must write in both formats (or be refused by the
// writer with an error) and read back with the same fields, values and params, and rewriting what
// was read back must give the same bytes again.
#include "tables/TableError.h"
#include "tables/datapacket/DataPacketReader.h"
#include "tables/datapacket/DataPacketWriter.h"

#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Reports a broken round trip on stderr and aborts, so a fuzzer records the input as a crash and a
// replay run fails; because it never returns, the code after the catch around the reread only runs
// with reread set.
[[noreturn]] void mismatch(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "data packet round trip: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// Two invalid variants count as equal. Two double NaNs count as equal too: a NaN never equals
// itself, so a NaN that reads back would otherwise be reported as a changed value.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (a.metaType() == QMetaType::fromType<double>() && b.metaType() == QMetaType::fromType<double>() &&
        std::isnan(a.toDouble()) && std::isnan(b.toDouble()))
        return true;
    return a == b;
}

// Name, type, size and required are compared for every column, but decimals only for Bcd and
// FmtBcd columns, since decimalsKept is false exactly for those. Params and the live row count
// must match before any cell is checked.
void compare(const ColumnStore &original, const ColumnStore &reread)
{
    if (original.columnCount() != reread.columnCount())
        mismatch("column count");
    for (int c = 0; c < original.columnCount(); ++c) {
        const FieldDef &a = original.columns()[c];
        const FieldDef &b = reread.columns()[c];
        const bool decimalsKept = a.type != FieldType::Bcd && a.type != FieldType::FmtBcd;
        if (a.name != b.name || a.type != b.type || a.size != b.size || a.required != b.required ||
            (!decimalsKept && a.decimals != b.decimals))
            mismatch("column", a.name);
    }
    if (original.params != reread.params)
        mismatch("params");
    if (original.rowCount() != reread.rowCount())
        mismatch("row count");
    // The original is walked by slot and skips deleted slots, while the reread store is walked
    // densely. With slot 1 deleted, original slots 0, 2 and 3 are compared with reread rows 0, 1
    // and 2.
    quint32 other = 0;
    for (quint32 row = 0; row < original.rowSlots(); ++row) {
        if (original.isDeleted(row))
            continue;
        for (int c = 0; c < original.columnCount(); ++c) {
            if (!sameValue(original.cell(row, c), reread.cell(other, c)))
                mismatch("value of", original.columns()[c].name);
        }
        ++other;
    }
}

} // namespace

// Runs once before any input, both under libFuzzer and in the replay main, and discards every Qt
// message.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The reader logs the elements it passes over; a fuzzing run would drown in them.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

// Bytes the reader refuses end the case quietly. A refusal by the writer skips only that format,
// but written bytes that cannot be read again, or that read back with other fields or values,
// abort.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::unique_ptr<ColumnStore> packet;
    try {
        packet = DataPacketReader::read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
                                        u"fuzz"_s);
    } catch (const TableError &) {
        return 0;
    }
    for (const DataPacketFormat format : {DataPacketFormat::Xml, DataPacketFormat::XmlUtf8}) {
        QByteArray written;
        try {
            written = DataPacketWriter::write(*packet, format);
        } catch (const TableError &) {
            continue;
        }
        std::unique_ptr<ColumnStore> reread;
        try {
            reread = DataPacketReader::read(written, u"rewritten"_s);
        } catch (const TableError &error) {
            mismatch("the written packet does not read:", error.message());
        }
        compare(*packet, *reread);
        // A second write from the reread store must give the first bytes exactly: the first write
        // may change the input's form, but writing must be stable from then on.
        if (DataPacketWriter::write(*reread, format) != written)
            mismatch("rewriting changed the bytes");
    }
    return 0;
}
