// The monitor's list: numbering, newest on top, the bound on kept rows, pause, clear, the filter,
// copying as text and saving as a bus monitor data packet.
#include "monitor/BusMonitorModel.h"
#include "monitor/BusMonitorPacket.h"
#include "monitor/MemberNames.h"
#include "platform/core/Error.h"
#include "tables/ClientTable.h"
#include "tests/support/MembersFile.h"
#include "tests/support/TestFiles.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace monitor;

namespace {

// Indexed by function code, so code 3 shows as Set and 1 as Reset. A code past the end, such as
// 15, has no text here, and jsonLine then writes the number itself.
const QStringList kFunctions{u"Null"_s, u"Reset"_s, u"Toggle"_s, u"Set"_s};
// 2026-12-13 10:27:01.123 local time.
const qint64 kMoment = QDateTime(QDate(2026, 12, 13), QTime(10, 27, 1, 123)).toMSecsSinceEpoch();

// A model over a project with two members, checked by Qt's model tester as it changes.
struct ModelFixture
{
    // Writes a members packet with Relais keuken at group 1, address 20 and Poort at 3/7. It
    // points the names at the project before the model is built over them. The tester then checks
    // every change signal the model sends.
    explicit ModelFixture(int capacity = BusMonitorModel::kCapacity)
    {
        testfiles::writeFile(project.filePath(u"Members.xml"_s),
                             membersfile::packet({{u"Relais keuken"_s, 1, 20}, {u"Poort"_s, 3, 7}}));
        names.setProjectDir(project.path());
        model = std::make_unique<BusMonitorModel>(names, kFunctions, capacity);
        tester = std::make_unique<QAbstractItemModelTester>(model.get());
    }
    // The display text of one column from the top row down, which is newest first.
    QStringList column(int column) const
    {
        QStringList cells;
        for (int row = 0; row < model->rowCount(); ++row)
            cells.append(model->data(model->index(row, column)).toString());
        return cells;
    }

    QTemporaryDir project;
    MemberNames names;
    std::unique_ptr<BusMonitorModel> model;
    // Declared last, so it is destroyed first, before the model it watches.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

class TestBusMonitorModel : public QObject
{
    Q_OBJECT
private slots:
    void rowsAreNumberedAndNewestOnTop();
    void rowsShowInBatches();
    void keepsOnlyTheLastRows();
    void pauseHoldsTheViewAndLosesNothing();
    void clearEmptiesAndNumberingGoesOn();
    void filter_data();
    void filter();
    void filterAppliesToLaterRows();
    void copiesTheShownRowsAsText();
    void jsonLineHasEveryField();
    void savedPacketReadsBack();
    void unwritablePacketIsAnError();
};

// Telegram::of takes group, address and function, as the columns show. Numbers count from 1 in
// arrival order and the newest is on top. 9/9 has no member and shows as Undefined Member. The top
// row is 10 ms after kMoment, so it reads .133.
void TestBusMonitorModel::rowsAreNumberedAndNewestOnTop()
{
    ModelFixture f;
    f.model->add(Telegram::of(1, 20, 3), kMoment);
    f.model->add(Telegram::of(3, 7, 1), kMoment + 5);
    f.model->add(Telegram::of(9, 9, 2), kMoment + 10);
    // Makes the pending rows visible at once instead of at the next batch.
    f.model->flush();
    QCOMPARE(f.model->received(), 3);
    QCOMPARE(f.column(BusMonitorModel::NrColumn), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
    QCOMPARE(f.column(BusMonitorModel::NameColumn),
             (QStringList{u"Undefined Member"_s, u"Poort"_s, u"Relais keuken"_s}));
    QCOMPARE(f.column(BusMonitorModel::FunctionColumn), (QStringList{u"Toggle"_s, u"Reset"_s, u"Set"_s}));
    QCOMPARE(f.column(BusMonitorModel::GroupColumn), (QStringList{u"9"_s, u"3"_s, u"1"_s}));
    QCOMPARE(f.column(BusMonitorModel::AddressColumn), (QStringList{u"9"_s, u"7"_s, u"20"_s}));
    QCOMPARE(f.column(BusMonitorModel::DateColumn).first(), u"2026-12-13"_s);
    QCOMPARE(f.column(BusMonitorModel::TimeColumn).last(), u"10:27:01.123"_s);
    QCOMPARE(f.column(BusMonitorModel::TimeColumn).first(), u"10:27:01.133"_s);
}

void TestBusMonitorModel::rowsShowInBatches()
{
    ModelFixture f;
    f.model->add(Telegram::of(1, 20, 3), kMoment);
    // Not yet: the view learns of rows at the next batch.
    QCOMPARE(f.model->rowCount(), 0);
    QTRY_COMPARE(f.model->rowCount(), 1);
}

// With room for 100 rows, 250 telegrams arrive and are flushed at i = 0, 70, 140 and 210 and once
// at the end. All 250 are counted, but only the newest 100 stay, numbered 250 down to 151. Taking
// i % 256 keeps the address within a byte.
void TestBusMonitorModel::keepsOnlyTheLastRows()
{
    ModelFixture f(100);
    for (int i = 0; i < 250; ++i) {
        f.model->add(Telegram::of(0, i % 256, 0), kMoment + i);
        if (i % 70 == 0)
            f.model->flush();
    }
    f.model->flush();
    QCOMPARE(f.model->received(), 250);
    QCOMPARE(f.model->rowCount(), 100);
    QCOMPARE(f.model->kept().size(), std::size_t(100));
    QCOMPARE(f.model->shown().front().nr, 250);
    QCOMPARE(f.model->shown().back().nr, 151);
}

// While paused, a flush does not grow the view, yet the five new telegrams are still received and
// kept. Unpausing shows all six at once, with number 6 on top.
void TestBusMonitorModel::pauseHoldsTheViewAndLosesNothing()
{
    ModelFixture f;
    f.model->add(Telegram::of(1, 20, 3), kMoment);
    f.model->flush();
    f.model->setPaused(true);
    for (int i = 0; i < 5; ++i)
        f.model->add(Telegram::of(3, 7, 1), kMoment + i);
    f.model->flush();
    QCOMPARE(f.model->rowCount(), 1);
    QCOMPARE(f.model->received(), 6);
    f.model->setPaused(false);
    QCOMPARE(f.model->rowCount(), 6);
    QCOMPARE(f.column(BusMonitorModel::NrColumn).first(), u"6"_s);
}

// Clearing drops the shown and kept rows but not the counter: after two telegrams the next one is
// number 3.
void TestBusMonitorModel::clearEmptiesAndNumberingGoesOn()
{
    ModelFixture f;
    f.model->add(Telegram::of(1, 20, 3), kMoment);
    f.model->add(Telegram::of(1, 20, 1), kMoment);
    f.model->flush();
    f.model->clear();
    QCOMPARE(f.model->rowCount(), 0);
    QVERIFY(f.model->kept().empty());
    f.model->add(Telegram::of(3, 7, 3), kMoment);
    f.model->flush();
    QCOMPARE(f.column(BusMonitorModel::NrColumn), QStringList{u"3"_s});
}

// Text matches any field regardless of case, after the spaces around it are dropped, so set also
// finds Reset. A group/address is matched from its start, so 3/7 takes 3/70 as well, while 3/
// leaves out 13/7.
void TestBusMonitorModel::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("numbers");
    // Rows: 1 Relais keuken 1/20 Set, 2 Poort 3/7 Reset, 3 Undefined 3/70 Toggle, 4 Undefined 13/7 Null.
    QTest::newRow("everything") << QString() << QStringList{u"4"_s, u"3"_s, u"2"_s, u"1"_s};
    QTest::newRow("name, any case") << u"KEUKEN"_s << QStringList{u"1"_s};
    QTest::newRow("function") << u"reset"_s << QStringList{u"2"_s};
    QTest::newRow("function part of a name too") << u"set"_s << QStringList{u"2"_s, u"1"_s};
    QTest::newRow("a group") << u"3/"_s << QStringList{u"3"_s, u"2"_s};
    QTest::newRow("one address") << u"3/7"_s << QStringList{u"3"_s, u"2"_s};
    QTest::newRow("group 13 is not group 3") << u"13/7"_s << QStringList{u"4"_s};
    QTest::newRow("unknown members") << u"undefined"_s << QStringList{u"4"_s, u"3"_s};
    QTest::newRow("spaces around") << u"  Poort "_s << QStringList{u"2"_s};
    QTest::newRow("nothing matches") << u"zolder"_s << QStringList{};
}

// Function codes 3, 1, 2 and 0 give the Set, Reset, Toggle and Null of the data rows. Clearing the
// filter brings all four rows back.
void TestBusMonitorModel::filter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, numbers);
    ModelFixture f;
    f.model->add(Telegram::of(1, 20, 3), kMoment);
    f.model->add(Telegram::of(3, 7, 1), kMoment);
    f.model->add(Telegram::of(3, 70, 2), kMoment);
    f.model->add(Telegram::of(13, 7, 0), kMoment);
    f.model->flush();
    f.model->setFilterText(text);
    QCOMPARE(f.column(BusMonitorModel::NrColumn), numbers);
    f.model->setFilterText(QString());
    QCOMPARE(f.model->rowCount(), 4);
}

// A filter set before any rows arrive still applies to them at the flush, so only Poort, number 2,
// shows.
void TestBusMonitorModel::filterAppliesToLaterRows()
{
    ModelFixture f;
    f.model->setFilterText(u"Poort"_s);
    f.model->add(Telegram::of(1, 20, 3), kMoment);
    f.model->add(Telegram::of(3, 7, 1), kMoment);
    f.model->flush();
    QCOMPARE(f.column(BusMonitorModel::NrColumn), QStringList{u"2"_s});
}

// One line per shown row, newest first. Fields are padded to fixed widths, so 9/255 and 1/20 end
// at the same column, and Reset and Set are padded to the same width before the name.
void TestBusMonitorModel::copiesTheShownRowsAsText()
{
    ModelFixture f;
    f.model->add(Telegram::of(1, 20, 3), kMoment);
    f.model->add(Telegram::of(9, 255, 1), kMoment + 1);
    f.model->flush();
    QCOMPARE(f.model->shownText(), u"      2  2026-12-13 10:27:01.124  9/255   Reset     Undefined Member\n"
                                   u"      1  2026-12-13 10:27:01.123  1/20    Set       Relais keuken\n"_s);
}

// Quotes and backslashes in the name are escaped. An empty name becomes null, and a function code
// with no text in kFunctions gives its number as text.
void TestBusMonitorModel::jsonLineHasEveryField()
{
    const MonitorRow known{7, kMoment, Telegram::of(1, 20, 3), u"Relais \"keuken\"\\1"_s};
    QCOMPARE(known.jsonLine(kFunctions),
             u"{\"nr\":7,\"date\":\"2026-12-13\",\"time\":\"10:27:01.123\",\"group\":1,\"address\":20,"
             u"\"function\":3,\"functionText\":\"Set\",\"name\":\"Relais \\\"keuken\\\"\\\\1\"}"_s);
    const MonitorRow unknown{8, kMoment, Telegram::of(15, 255, 15), QString()};
    QVERIFY(
        unknown.jsonLine(kFunctions).endsWith(u"\"function\":15,\"functionText\":\"15\",\"name\":null}"_s));
}

// The rewritten members file holds only one member, at 2/2, with a name longer than twenty
// characters, and reload picks it up. The telegram to 5/6 thus has no member.
void TestBusMonitorModel::savedPacketReadsBack()
{
    ModelFixture f;
    const QString longName = u"Een naam die langer is dan twintig tekens"_s;
    testfiles::writeFile(f.project.filePath(u"Members.xml"_s), membersfile::packet({{longName, 2, 2}}));
    f.names.reload();
    f.model->add(Telegram::of(2, 2, 3), kMoment);
    f.model->add(Telegram::of(5, 6, 1), kMoment + 1000);
    f.model->flush();
    QTemporaryDir out;
    const QString path = out.filePath(u"BusMonitor.xml"_s);
    const std::deque<MonitorRow> &shown = f.model->shown();
    // The shown rows are newest first, so reversing them saves the oldest first. The first record
    // read back is therefore number 1.
    BusMonitorPacket::save(std::vector<MonitorRow>(shown.rbegin(), shown.rend()), kFunctions, path);

    ClientTable table(u"read"_s);
    table.LoadFromFile(path);
    QStringList names;
    for (const Field *field : table.Fields())
        names.append(field->FieldName());
    // The packet's fields come back in this order, with Aad before Agr.
    QCOMPARE(names, (QStringList{u"Nr"_s, u"Date"_s, u"Time"_s, u"Aad"_s, u"Agr"_s, u"AName"_s, u"AFct"_s,
                                 u"ts"_s}));
    QCOMPARE(table.RecordCount(), 2);
    table.First();
    QCOMPARE(table.FieldByName(u"Nr"_s)->AsInteger(), 1);
    QCOMPARE(table.FieldByName(u"Date"_s)->AsString(), u"2026-12-13"_s);
    QCOMPARE(table.FieldByName(u"Time"_s)->AsString(), u"10:27:01.123"_s);
    QCOMPARE(table.FieldByName(u"Agr"_s)->AsInteger(), 2);
    QCOMPARE(table.FieldByName(u"Aad"_s)->AsInteger(), 2);
    // The long name reads back whole.
    QCOMPARE(table.FieldByName(u"AName"_s)->AsString(), longName);
    QCOMPARE(table.FieldByName(u"AFct"_s)->AsString(), u"Set"_s);
    table.Next();
    QCOMPARE(table.FieldByName(u"Nr"_s)->AsInteger(), 2);
    QCOMPARE(table.FieldByName(u"AName"_s)->AsString(), u"Undefined Member"_s);
    QCOMPARE(table.FieldByName(u"AFct"_s)->AsString(), u"Reset"_s);
}

// A path in a directory that does not exist throws Error, even with no rows to save.
void TestBusMonitorModel::unwritablePacketIsAnError()
{
    QVERIFY_THROWS_EXCEPTION(Error,
                             BusMonitorPacket::save({}, kFunctions, u"/nonexistent/dir/BusMonitor.xml"_s));
}

// The model and its tester need no window, so no GUI application is started.
QTEST_GUILESS_MAIN(TestBusMonitorModel)
#include "tst_BusMonitorModel.moc"
