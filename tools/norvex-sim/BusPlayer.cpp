/*
 * Plays simulated bus traffic into the telegram server from a fixed list of 40 generated modules.
 * start() arms a steady timer and, optionally, a burst timer. Each timeout asks next() for a batch
 * of random telegrams and hands the bytes to the server. The generator has a constant seed, so the
 * same calls give the same traffic on every run. writeMembersFile() saves the list that next()
 * draws from as a members table.
 */
#include "tools/norvex-sim/BusPlayer.h"

#include "platform/core/Error.h"
#include "project/layouts/TableBuilder.h"
#include "project/layouts/TableLayouts.h"
#include "serverlink/Telegram.h"
#include "tables/ClientTable.h"
#include "tools/norvex-sim/TelegramServer.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTickMs = 10;
// Fixed seed: for the same sequence of calls, the telegrams repeat exactly from run to run.
constexpr quint32 kSeed = 20;
// One telegram in this many comes from a module the project does not know.
constexpr int kStrangerEvery = 25;
constexpr int kReset = 1;
constexpr int kToggle = 2;
constexpr int kSet = 3;

// 8 rooms times 5 kinds give 40 members. The kind sets the group (1..5) and the room sets the
// address (10, 18, ... 66), so all kinds in one room share an address. The id is the group
// followed by the address padded to five digits: group 2, address 18 gives "200018".
QList<BusPlayer::Member> generate()
{
    const QStringList rooms{u"hal"_s,    u"keuken"_s, u"living"_s, u"badkamer"_s,
                            u"bureau"_s, u"garage"_s, u"tuin"_s,   u"slaapkamer"_s};
    const QStringList kinds{u"Schakelaar"_s, u"Relais"_s, u"Dimmer"_s, u"Rolluik"_s, u"Bewegingsmelder"_s};
    QList<BusPlayer::Member> members;
    for (int r = 0; r < rooms.size(); ++r) {
        for (int k = 0; k < kinds.size(); ++k) {
            const int group = 1 + k;
            const int address = 10 + r * 8;
            members.append({u"%1%2"_s.arg(group).arg(address, 5, 10, QChar(u'0')), kinds[k] + u' ' + rooms[r],
                            group, address});
        }
    }
    return members;
}

} // namespace

BusPlayer::BusPlayer(TelegramServer &server, QObject *parent)
    : QObject(parent), m_server(server), m_random(kSeed)
{
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &BusPlayer::tick);
    connect(&m_bursts, &QTimer::timeout, this, &BusPlayer::burst);
}

const QList<BusPlayer::Member> &BusPlayer::members()
{
    // Built on the first call and shared by writeMembersFile() and next().
    static const QList<Member> generated = generate();
    return generated;
}

void BusPlayer::writeMembersFile(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw Error(u"cannot create the folder of %1"_s.arg(path));
    const std::unique_ptr<ClientTable> table(
        TableBuilder::build(*TableLayouts::find(u"cdsMembers"_s), {}, nullptr));
    table->CreateDataSet();
    for (const Member &member : members()) {
        table->Append();
        table->FieldByName(u"MemberID"_s)->setAsString(member.id);
        table->FieldByName(u"Name"_s)->setAsString(member.name);
        table->FieldByName(u"Group"_s)->setAsInteger(member.group);
        table->FieldByName(u"Address"_s)->setAsInteger(member.address);
        table->Post();
    }
    table->SaveToFile(path);
}

void BusPlayer::start(int perSecond, int burstCount, int burstEveryMs)
{
    // Stopping first keeps an earlier burst timer from running on when this start asks for no
    // bursts.
    stop();
    // Negative counts become zero, and zero leaves the matching timer off.
    m_perSecond = std::max(0, perSecond);
    m_burstCount = std::max(0, burstCount);
    m_steadySent = 0;
    m_clock.start();
    if (m_perSecond > 0)
        m_tick.start();
    if (m_burstCount > 0 && burstEveryMs > 0)
        m_bursts.start(burstEveryMs);
}

void BusPlayer::stop()
{
    m_tick.stop();
    m_bursts.stop();
}

// The steady rate follows the clock, not the ticks: a late tick sends what is due.
void BusPlayer::tick()
{
    // With 500 per second and 25 ms elapsed, 12 are due; if 10 went out already, this tick sends
    // 2. One tick sends at most a million.
    const qint64 due = m_clock.elapsed() * m_perSecond / 1000;
    const int count = int(std::min<qint64>(due - m_steadySent, 1'000'000));
    if (count <= 0)
        return;
    m_steadySent += count;
    m_server.send(next(count));
}

void BusPlayer::burst()
{
    m_server.send(next(m_burstCount));
}

QByteArray BusPlayer::next(int count)
{
    const QList<Member> &all = members();
    QByteArray bytes;
    bytes.reserve(qsizetype(count) * 2);
    for (int i = 0; i < count; ++i) {
        // The function is drawn before the stranger check, so every telegram uses the random
        // stream in the same order.
        const int function = std::array{kSet, kReset, kToggle}[m_random.bounded(3)];
        if (m_random.bounded(kStrangerEvery) == 0) {
            // Group 0 holds no member of the generated project.
            bytes += Telegram::of(0, int(m_random.bounded(256)), function).bytes();
            continue;
        }
        const Member &member = all[qsizetype(m_random.bounded(quint32(all.size())))];
        bytes += Telegram::of(member.group, member.address, function).bytes();
    }
    // Counts steady and burst telegrams alike.
    m_sent += count;
    return bytes;
}
