// When the system's reachability reports that the network came up.
#include "platform/net/QtNetworkReachability.h"

#include <QSignalSpy>
#include <QTest>

using Reachability = QNetworkInformation::Reachability;

class TestNetworkReachability : public QObject
{
    Q_OBJECT
private slots:
    void changes_data();
    void changes();
};

void TestNetworkReachability::changes_data()
{
    QTest::addColumn<QList<Reachability>>("reported");
    QTest::addColumn<int>("comingsUp");
    // The last column counts becameAvailable over the steps after the first report; the rows show
    // that leaving Unknown or Disconnected for a reachable state counts, as does Local to Site.
    QTest::newRow("unknown, then online") << QList{Reachability::Unknown, Reachability::Online} << 1;
    QTest::newRow("no network, then the site") << QList{Reachability::Disconnected, Reachability::Site} << 1;
    QTest::newRow("no network, then link-local")
        << QList{Reachability::Disconnected, Reachability::Local} << 1;
    QTest::newRow("link-local, then an address") << QList{Reachability::Local, Reachability::Site} << 1;
    // Site to Online, going down, and a repeated state count nothing.
    QTest::newRow("the site, then the internet") << QList{Reachability::Site, Reachability::Online} << 0;
    QTest::newRow("going down") << QList{Reachability::Online, Reachability::Disconnected} << 0;
    QTest::newRow("the same again") << QList{Reachability::Online, Reachability::Online} << 0;
    // Online to Disconnected to Online counts once, Online to Unknown nothing, Unknown to Site
    // once again: 2 in all.
    QTest::newRow("down and up twice")
        << QList{Reachability::Online, Reachability::Disconnected, Reachability::Online,
                 Reachability::Unknown, Reachability::Site}
        << 2;
}

// Driven as the backend would: the first report stands for the state at start-up.
void TestNetworkReachability::changes()
{
    QFETCH(QList<Reachability>, reported);
    QFETCH(int, comingsUp);
    QtNetworkReachability reachability;
    // The first report is made before the spy exists, so it sets the starting state and can never
    // be counted.
    reachability.reachabilityChanged(reported.first());
    QSignalSpy spy(&reachability, &NetworkReachability::becameAvailable);
    for (qsizetype i = 1; i < reported.size(); ++i)
        reachability.reachabilityChanged(reported[i]);
    QCOMPARE(spy.size(), comingsUp);
    int expected = 0;
    // The static cameUp, applied to each consecutive pair, must give the same count as the
    // signals, which ties the emitting code to that predicate.
    for (qsizetype i = 1; i < reported.size(); ++i)
        expected += NetworkReachability::cameUp(reported[i - 1], reported[i]) ? 1 : 0;
    QCOMPARE(expected, comingsUp);
}

QTEST_GUILESS_MAIN(TestNetworkReachability)
#include "tst_NetworkReachability.moc"
