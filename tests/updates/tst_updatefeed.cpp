/*
 * Table-driven tests of the feed layer's static functions: version ordering, JSON parsing,
 * choosing the newest item, which feed addresses may be fetched, and how errors map to user texts.
 * The item() and feed() helpers build feed JSON by plain concatenation. Each rejection row
 * therefore changes one field of an otherwise valid item. Each test reads its rows with QFETCH and
 * checks one call per row.
 */
#include "TestMain.h"

#include "updates/UpdateFeed.h"
#include "updates/UpdateManager.h"

namespace {

// Release notes are left out of the object entirely when notes is null; that is how a feed without
// them is built.
QByteArray item(const char* version, const char* display = "1.2.0",
                const char* download = "https://morvane.app/download", const char* notes = nullptr)
{
    QByteArray json = QByteArray("{\"version\":\"") + version + "\",\"displayVersion\":\"" + display
                      + "\",\"downloadPage\":\"" + download + "\"";
    if (notes)
        json += QByteArray(",\"releaseNotes\":\"") + notes + "\"";
    return json + "}";
}

QByteArray feed(const QByteArrayList& items) { return "{\"items\":[" + items.join(',') + "]}"; }

} // namespace

// The feed format, version comparison, the address rule and the error texts.
class UpdateFeedTest : public QObject {
    Q_OBJECT
private slots:
    // Rows expect numeric comparison per dot-separated component. "1.10" beats "1.9" because 10 >
    // 9, and "1" equals "1.0" because a missing component counts as zero.
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::addRow("equal build numbers") << "42" << "42" << 0;
        QTest::addRow("greater build number") << "43" << "42" << 1;
        QTest::addRow("numeric, not textual") << "10" << "9" << 1;
        QTest::addRow("dotted: later component numeric") << "1.10" << "1.9" << 1;
        QTest::addRow("missing component counts as zero") << "1.0" << "1" << 0;
        QTest::addRow("extra component is newer") << "1.0.1" << "1" << 1;
        QTest::addRow("leading zeros ignored") << "007" << "7" << 0;
        // Thirty digits exceed any 64-bit integer, so the comparison cannot rest on turning a
        // component into a fixed-size number.
        QTest::addRow("beyond 64 bits") << "123456789012345678901234567890" << "123456789012345678901234567889"
                                        << 1;
        QTest::addRow("older") << "2.3" << "2.10" << -1;
        // "abc" counts as zero, so it is older than "1".
        QTest::addRow("invalid counts as zero") << "abc" << "1" << -1;
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(UpdateFeed::compareVersions(a, b), order);
        // Swapping the arguments must negate the result, so each row checks both directions and
        // expects exactly -1, 0 or 1.
        QCOMPARE(UpdateFeed::compareVersions(b, a), -order);
    }

    void parseRejectsInvalidFeeds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addRow("not JSON") << QByteArray("<rss></rss>");
        QTest::addRow("empty reply") << QByteArray();
        QTest::addRow("root is an array") << QByteArray("[]");
        QTest::addRow("no items") << QByteArray("{\"releases\":[]}");
        QTest::addRow("items not a list") << QByteArray("{\"items\":{}}");
        QTest::addRow("item not an object") << feed({"\"42\""});
        QTest::addRow("version missing") << feed({"{\"displayVersion\":\"1\",\"downloadPage\":\"https://a.b/\"}"});
        QTest::addRow("version not numeric") << feed({item("1.2-beta")});
        QTest::addRow("version with empty component") << feed({item("1..2")});
        QTest::addRow("display version empty") << feed({item("42", "  ")});
        // The C++ escape yields a JSON \n, so the parsed display version would contain real line
        // breaks.
        QTest::addRow("display version with a line break") << feed({item("42", "1.2\\n\\nRestart now")});
        QTest::addRow("display version too long") << feed({item("42", QByteArray(65, 'x').constData())});
        QTest::addRow("download page plain http") << feed({item("42", "1.2", "http://morvane.app/download")});
        QTest::addRow("download page script") << feed({item("42", "1.2", "javascript:alert(1)")});
        QTest::addRow("download page local file") << feed({item("42", "1.2", "file:///etc/passwd")});
        QTest::addRow("release notes plain http")
            << feed({item("42", "1.2", "https://morvane.app/d", "http://morvane.app/notes")});
        // A single invalid item rejects the whole feed rather than being skipped.
        QTest::addRow("one bad item among good ones") << feed({item("41"), item("x")});
    }
    void parseRejectsInvalidFeeds()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!UpdateFeed::parse(json).has_value());
    }

    void parseReadsItems()
    {
        const auto items = UpdateFeed::parse(
            feed({item("41", "1.1.0"), item("43", "1.3.0", "https://morvane.app/get", "https://morvane.app/n/13"),
                  item("42", "1.2.0")}));
        QVERIFY(items.has_value());
        QCOMPARE(items->size(), 3);
        QCOMPARE(items->at(1).displayVersion, QStringLiteral("1.3.0"));
        QCOMPARE(items->at(1).downloadPage, QUrl("https://morvane.app/get"));
        QCOMPARE(items->at(1).releaseNotes, QUrl("https://morvane.app/n/13"));
        // The first item was built without notes, so its URL is empty.
        QVERIFY(items->at(0).releaseNotes.isEmpty());

        // The newest is chosen by version, not by place in the list.
        QCOMPARE(UpdateFeed::newest(*items)->displayVersion, QStringLiteral("1.3.0"));

        // Unknown keys such as "channel" are ignored, and an empty list is a valid feed that has
        // no newest item.
        const auto empty = UpdateFeed::parse("{\"items\":[], \"channel\":\"stable\"}");
        QVERIFY(empty.has_value());
        QVERIFY(!UpdateFeed::newest(*empty).has_value());
    }

    void fetchableAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fetchable");
        // https is accepted for any host. Plain http is accepted only for loopback hosts, and ftp
        // and file are refused even there.
        QTest::addRow("https") << "https://morvane.app/feed.json" << true;
        QTest::addRow("http elsewhere") << "http://morvane.app/feed.json" << false;
        QTest::addRow("http on 127.0.0.1") << "http://127.0.0.1:8080/feed.json" << true;
        QTest::addRow("http on 127.x") << "http://127.4.5.6/feed.json" << true;
        QTest::addRow("http on localhost") << "http://localhost:9/feed" << true;
        QTest::addRow("http on ::1") << "http://[::1]:8080/feed" << true;
        // The host must be exactly localhost; a name that merely starts with it is refused.
        QTest::addRow("lookalike host") << "http://localhost.example.com/feed" << false;
        QTest::addRow("private address") << "http://192.168.1.2/feed" << false;
        QTest::addRow("ftp on loopback") << "ftp://127.0.0.1/feed" << false;
        QTest::addRow("local file") << "file:///tmp/feed.json" << false;
        QTest::addRow("no host") << "https:///feed.json" << false;
    }
    void fetchableAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, fetchable);
        QCOMPARE(UpdateFeed::isFetchableAddress(QUrl(address)), fetchable);
    }

    void errorMessages_data()
    {
        using E = UpdateError;
        QTest::addColumn<int>("topDomain"); // 0 updater, 1 URL loading
        QTest::addColumn<int>("topCode");
        QTest::addColumn<int>("underlyingCode"); // 0: none
        QTest::addColumn<QString>("message");
        // Rows expect an attached URL-loading error to choose the text. Timeouts, lost or missing
        // connections, and missing resources or bad responses each get their own message; any
        // other URL code reads as unreachable.
        QTest::addRow("timed out, underlying") << 0 << int(E::FeedLoadFailed) << int(E::TimedOut)
                                               << "The update server timed out.";
        QTest::addRow("connection lost") << 0 << int(E::FeedLoadFailed) << int(E::NetworkConnectionLost)
                                         << "No internet connection.";
        QTest::addRow("offline, underlying") << 0 << int(E::FeedLoadFailed) << int(E::NotConnectedToInternet)
                                             << "No internet connection.";
        QTest::addRow("resource unavailable") << 0 << int(E::FeedLoadFailed) << int(E::ResourceUnavailable)
                                              << "The update feed is missing or malformed.";
        QTest::addRow("bad response") << 0 << int(E::FeedMalformed) << int(E::BadServerResponse)
                                      << "The update feed is missing or malformed.";
        QTest::addRow("missing feed") << 0 << int(E::FeedLoadFailed) << int(E::FileDoesNotExist)
                                      << "The update feed is missing or malformed.";
        QTest::addRow("other URL code") << 0 << int(E::FeedLoadFailed) << int(E::CannotConnectToHost)
                                        << "Could not reach the update server.";
        QTest::addRow("URL error itself") << 1 << int(E::TimedOut) << 0 << "The update server timed out.";
        // With no underlying error, an updater-domain error shows its own description, here
        // "described".
        QTest::addRow("no URL error: own description") << 0 << int(E::NotConfigured) << 0 << "described";
    }
    void errorMessages()
    {
        QFETCH(int, topDomain);
        QFETCH(int, topCode);
        QFETCH(int, underlyingCode);
        QFETCH(QString, message);
        // A top domain of 1 makes a URL-loading error directly, without a description; 0 makes an
        // updater error whose description is "described".
        UpdateError error = topDomain == 1 ? UpdateError::urlLoading(topCode)
                                           : UpdateError::updater(topCode, QStringLiteral("described"));
        // An underlying code of 0 leaves underlying unset.
        if (underlyingCode)
            error.underlying = std::make_shared<const UpdateError>(UpdateError::urlLoading(underlyingCode));
        QCOMPARE(updateErrorMessage(error), message);
    }

    void feedAddressUnset()
    {
        // This build is configured without a feed address.
        QCOMPARE(feedAddress(), QStringLiteral("not configured"));
    }
};

MORVANE_TEST_MAIN(UpdateFeedTest)
#include "tst_updatefeed.moc"
