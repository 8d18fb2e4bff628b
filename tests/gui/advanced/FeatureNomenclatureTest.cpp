/*
 * Checks FeatureNomenclature from both ends: the HTTP search it sends and the features it reads
 * from the XML reply. The fixture cases queue a reply or install a responder, run query(), and
 * then compare the recorded requests, the features held by the object and the message boxes the
 * answerer saw. The other cases read one hand-built ReplyFeature through parsed() and check texts,
 * numbers, ordering, addresses and the details widget. The host is a preference shared by the
 * whole process, so a case sets it before the call that depends on it.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QDomDocument>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "Angle.h"
#include "Distance.h"
#include "FeatureNomenclature.h"
#include "GuiScreenshot.h"
#include "Latitude.h"
#include "LoopbackHttpService.h"
#include "Longitude.h"
#include "ModalAnswerer.h"
#include "NomenclatureReplies.h"
#include "Preference.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Feature = FeatureNomenclature::Feature;
  using Reply = LoopbackHttpService::Reply;

  Latitude lat(double degrees) {
    return Latitude(degrees, Angle::Degrees);
  }

  Longitude lon(double degrees) {
    return Longitude(degrees, Angle::Degrees);
  }

  //! The form every search sends, up to the target and the range.
  const char *FixedFields =
      "additionalInfoColumn=true&approvalDateColumn=true&approvalStatusColumn=true&"
      "centerLatLonColumn=true&cleanFeatureNameColumn=true&contEthColumn=true&"
      "coordSystemColumn=true&diameterColumn=true&featureIDColumn=true&featureNameColumn=true&"
      "featureTypeCodeColumn=true&featureTypeColumn=true&lastUpdatedColumn=true&"
      "latLonColumn=true&originColumn=true&quadColumn=true&referenceColumn=true&"
      "targetColumn=true&is_0_360=true&is_planetographic=false&is_positive_east=true&"
      "displayType=XML&sort_asc=true&sort_column=name&approvalStatus=&beginDate=&continent=&"
      "endDate=&ethnicity=&feature=&featureType=&minFeatureDiameter=&maxFeatureDiameter=&"
      "reference=&system=&";

  // Fixture for the cases that send requests. GoogleTest builds a new one for each case, so the
  // recorded requests and the seen boxes start empty each time.
  class FeatureNomenclatureQuery : public ::testing::Test {
    protected:
      // Runs before the case body. A case that sets another host afterwards has to call
      // useAsService() again before its queries reach the service.
      void SetUp() override {
        service.useAsService();
      }

      //! Runs a query over the range and waits for its one emission.
      void query(FeatureNomenclature &searcher, double startLat, double startLon, double endLat,
                 double endLon, const QString &target = "mars") {
        // The spy has to exist before the query starts, so that an emission made while
        // queryFeatures() is still running is counted as well.
        QSignalSpy emitted(&searcher, &FeatureNomenclature::featuresIdentified);
        searcher.queryFeatures(target, lat(startLat), lon(startLon), lat(endLat), lon(endLon));
        // The wait ends when the count is exactly 1, so two emissions arriving between two looks
        // fail it too. A failed ASSERT leaves only this helper, which keeps emitted[0] from being
        // read on an empty spy; the calling case runs on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return emitted.count() == 1; }, 20000));
        // Nothing more follows the query's last reply.
        QTest::qWait(50);
        EXPECT_EQ(emitted.count(), 1);
        // The signal carries the emitting object as its first argument, so one receiver can tell
        // several searches apart.
        EXPECT_EQ(emitted[0][0].value<FeatureNomenclature *>(), &searcher);
      }

      // Runs after the case body, so an unexpected box fails a case even if the case itself looks
      // only at features or requests.
      void TearDown() override {
        EXPECT_TRUE(answerer.unanswered().isEmpty()) << answerer.unanswered().join(", ").toStdString();
      }

      LoopbackHttpService service;
      //! Every box of a case is answered or, unexpected, rejected and reported.
      ModalAnswerer answerer{"nomenclature-query"};
  };

  //! A feature read from a one-feature reply document, kept alive by the feature.
  Feature parsed(const ReplyFeature &feature, FeatureNomenclature::IAUStatus status =
                                                  FeatureNomenclature::Approved) {
    // QDomDocument and its elements share one tree by reference count, so the element copied into
    // the feature keeps the tree in memory after this local handle is gone.
    QDomDocument document;
    document.setContent(searchResults({feature}));
    // The status is handed in and not taken from the reply: a feature is told its status by
    // whoever builds it, and the status element of the reply has no say here.
    return Feature(document.documentElement().firstChildElement("feature"), status);
  }
}


TEST_F(FeatureNomenclatureQuery, PostsTheFormWithItsHeadersToTheSearchPath) {
  service.queue(Reply(200, searchResults({})));
  FeatureNomenclature searcher;
  query(searcher, -12.3456789, 10.25, 45.5, 20.75);

  // An ASSERT, because the next line takes the first request by index.
  ASSERT_EQ(service.requests().size(), 1u);
  const LoopbackHttpService::Request &request = service.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/nomenclature/SearchResults");
  EXPECT_EQ(request.headers.value("user-agent"),
            "Mozilla/5.0 (X11; Linux i686; rv:6.0) Gecko/20100101 Firefox/6.0");
  EXPECT_EQ(request.headers.value("content-type"), "application/x-www-form-urlencoded");
  // The whole body is compared as one text, so an added, missing or moved field fails the case.
  // The range fields go east, west, north, south, which is not the order in which query() takes
  // them.
  EXPECT_EQ(request.body, QByteArray(FixedFields) +
                              "target=MARS&easternLongitude=20.75&westernLongitude=10.25&"
                              "northernLatitude=45.5&southernLatitude=-12.3457");
  // A reply with no features is still a result: hasResult() is true while the list is empty. A
  // failed search gives an empty list too, but with hasResult() false.
  EXPECT_TRUE(searcher.hasResult());
  EXPECT_TRUE(searcher.features().isEmpty());
}


// The numbers follow the rule of printf's %g with six digits: 89.99999 rounds to 90.0000 and loses
// its zeros, 10.123456789 becomes 10.1235, and 0.000123456 stays in plain notation because its
// exponent is -4. Smaller numbers take an exponent of at least two digits, so 1e-5 becomes 1e-05
// and 1e-7 becomes 1e-07.
TEST_F(FeatureNomenclatureQuery, NumbersAreSixDigitsInGeneralNotation) {
  struct Case {
    double south, west, north, east;
    const char *fields;
  } cases[] = {
      {1e-7, 10.123456789, 89.99999, 359.5,
       "easternLongitude=359.5&westernLongitude=10.1235&northernLatitude=90&"
       "southernLatitude=1e-07"},
      {-90, 0, 0.000123456, 1e-5,
       "easternLongitude=1e-05&westernLongitude=0&northernLatitude=0.000123456&"
       "southernLatitude=-90"},
  };
  for (const Case &c : cases) {
    service.queue(Reply(200, searchResults({})));
    FeatureNomenclature searcher;
    query(searcher, c.south, c.west, c.north, c.east, "Moon");
    // The service keeps the requests of earlier rounds, so the newest is at the back. Only the end
    // of the body is compared, since the fixed fields before it do not vary with the range.
    EXPECT_TRUE(service.requests().back().body.endsWith(QByteArray("target=MOON&") + c.fields))
        << service.requests().back().body.toStdString();
  }
}


// The range from 350 to 370 passes 360 and is split into 350 to 360 and 0 to 10, each sent as its
// own request with the same latitudes. The caller still gets a single signal, once both replies
// are in.
TEST_F(FeatureNomenclatureQuery, ARangeAcrossTheSeamIsTwoSearchesWithOneEmissionAfterBoth) {
  // The first search's reply is held back, so the replies come in reverse order.
  int emittedAfterAnswers = -1;
  // A responder is used in place of queued replies because the two requests may arrive in either
  // order; each reply is chosen by the western longitude of its own request.
  service.respondWith([](const LoopbackHttpService::Request &request) {
    ReplyFeature feature;
    // The name carries the western longitude, so a feature in the list shows which of the two
    // searches it came from.
    feature.name = feature.cleanName = "West " + request.field("westernLongitude");
    Reply reply(200, searchResults({feature}));
    // Holding back the search that starts at 0 makes the other one finish first, whichever was
    // sent first. The list must then read West 350 before West 0.
    if (request.field("westernLongitude") == "0") reply.delayMilliseconds = 200;
    return reply;
  });
  FeatureNomenclature searcher;
  // Notes how many replies had gone out when the signal came: 1 would mean it came after the first
  // search alone, and the starting -1 that it did not come at all.
  QObject::connect(&searcher, &FeatureNomenclature::featuresIdentified,
                   [&] { emittedAfterAnswers = service.answered(); });
  query(searcher, -5, 350, 5, 370);

  EXPECT_EQ(emittedAfterAnswers, 2);
  ASSERT_EQ(service.requests().size(), 2u);
  QStringList ranges;
  for (const LoopbackHttpService::Request &request : service.requests()) {
    ranges << request.field("westernLongitude") + " to " + request.field("easternLongitude") +
                  " at " + request.field("southernLatitude") + " to " +
                  request.field("northernLatitude");
  }
  // The order of arrival is not fixed, so the ranges are sorted as texts before the comparison; "0
  // to 10" sorts before "350 to 360".
  ranges.sort();
  EXPECT_EQ(ranges, QStringList({"0 to 10 at -5 to 5", "350 to 360 at -5 to 5"}));
  // Features are appended in the order the replies arrived.
  ASSERT_EQ(searcher.features().size(), 2);
  EXPECT_EQ(searcher.features()[0].name(), "West 350");
  EXPECT_EQ(searcher.features()[1].name(), "West 0");

  // A later query of the same object appends to the same list.
  query(searcher, 0, 20, 10, 30);
  // The range from 20 to 30 does not cross the seam, so it takes one request and adds one feature
  // to the two already held.
  EXPECT_EQ(searcher.features().size(), 3);
}


namespace {
  // The title tells the two kinds of failure apart: QueryFailed when the exchange itself failed or
  // the reply was too long, ReadFailed when a reply came in but its content could not be read as
  // XML.
  const QString QueryFailed = "Failed to query nomenclature database";
  const QString ReadFailed = "Failed to read nomenclature database result";
  // The box texts are compared character by character, so a change of wording in the box has to be
  // made here too. The text stops at an open bracket; each case adds its own error and the closing
  // bracket.
  const QString NetworkText = "An error occurred when querying the nomenclature database for "
                              "features that intersect the qeuried ground range. Please make "
                              "sure you have an active internet connection. The error returned "
                              "was [";
  const QString ParseText = "An error occurred when parsing the data sent back from the "
                            "nomenclature database. The XML result was invalid. The parse is [";
  // Built from NetworkText during static initialisation, which follows the order of definition
  // within a source file, so it has to stay below NetworkText.
  const QString NoHostText = NetworkText + "No nomenclature service host is set: the preference "
                                           "Nomenclature, ServiceHost names it as host or "
                                           "host:port]";
}


// Each round makes one object fail, checks its box, and then lets the same object search again
// with a good reply. This shows that a failure leaves neither a stuck search nor leftover features
// behind.
TEST_F(FeatureNomenclatureQuery, RepliesThatFailShowOneBoxAndTheObjectAsksAgain) {
  QByteArray malformed = "<searchresults>\n";
  for (int line = 2; line < 12; line++) malformed += "<a/>\n";
  malformed += "   </x>\n";
  QByteArray deep = "<searchresults>";
  // The root is level 1, so the 256th inner tag reaches level 257, one past the limit. The root
  // tag has 15 characters and each inner tag 3, which gives the reported column: 15 + 256 * 3 =
  // 783.
  for (int i = 0; i < 100000; i++) deep += "<a>";
  // 33 MiB are 34603008 bytes, just over the limit of 33554432 bytes, which is 32 MiB.
  const QByteArray huge(33 * 1024 * 1024, ' ');

  struct Case {
    const char *name;
    Reply reply;
    QString title;
    QString text;
  } cases[] = {
      {"server error", Reply(500, "<searchresults/>"), QueryFailed,
       NetworkText + "Error transferring http://" + service.host() +
           "/nomenclature/SearchResults - server replied: Internal Server Error]"},
      {"closed without answer", Reply(200, "").closedWithoutAnswer(), QueryFailed,
       NetworkText + "Connection closed]"},
      {"too long, said ahead", Reply(200, huge), QueryFailed,
       NetworkText + "The reply was longer than 33554432 bytes and was not read]"},
      {"too long, until closed", Reply(200, huge).endingAtClose(), QueryFailed,
       NetworkText + "The reply was longer than 33554432 bytes and was not read]"},
      {"malformed", Reply(200, malformed), ReadFailed,
       ParseText + "Opening and ending tag mismatch.] on line [12], column [7]"},
      {"redirected", Reply(302, "").withHeaders("Location: http://127.0.0.1:1/elsewhere\r\n"),
       ReadFailed, ParseText + "Premature end of document.] on line [1], column [0]"},
      {"document type",
       Reply(200, "<?xml version=\"1.0\"?>\n<!DOCTYPE s [<!ENTITY e \"x\">]>\n<searchresults/>"),
       ReadFailed,
       ParseText + "The reply holds a document type declaration, which is not read] on line "
                   "[2], column [30]"},
      {"nested too deep", Reply(200, deep), ReadFailed,
       ParseText + "The reply nests elements more than 256 deep] on line [1], column [783]"},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Qt sends a request again on a new connection when one closes unanswered,
    // so every request of the case gets the case's reply.
    bool failing = true;
    // The responder refers to locals of this round, so it may run only within the round. The next
    // round installs its own before it sends anything.
    service.respondWith([&](const LoopbackHttpService::Request &) {
      return failing ? c.reply : Reply(200, searchResults({ReplyFeature()}));
    });
    // The answerer keeps the boxes of the earlier rounds, so each round counts from where it
    // started.
    const size_t before = answerer.seen().size();
    // The answer is queued first, because the box opens while query() is still waiting for the
    // signal.
    answerer.answer("OK");
    FeatureNomenclature searcher;
    query(searcher, 0, 10, 10, 20);
    ASSERT_EQ(answerer.seen().size(), before + 1);
    EXPECT_EQ(answerer.seen().back().title.toStdString(), c.title.toStdString());
    EXPECT_EQ(answerer.seen().back().text.toStdString(), c.text.toStdString());
    EXPECT_FALSE(searcher.hasResult());

    // From here the responder gives a good reply to the same object. The list then holds exactly
    // one feature, so the failed search added nothing, and the number of boxes stays as it was.
    failing = false;
    query(searcher, 0, 10, 10, 20);
    EXPECT_EQ(searcher.features().size(), 1);
    EXPECT_EQ(answerer.seen().size(), before + 1);
  }
}


TEST_F(FeatureNomenclatureQuery, AnUnreachableOrUnsetHostShowsOneBox) {
  // Port 0 lets the system pick a free port. Once the server is closed nobody listens there, so a
  // connection is refused at once and does not run into a timeout.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost, 0);
  const QString refusedHost = "127.0.0.1:" + QString::number(closed.serverPort());
  closed.close();

  // Only a plain host or host:port counts as a host. A value with a user part or a path is treated
  // like an unset one and gets the same text, and no connection is tried.
  struct Case {
    QString host;
    QString text;
  } cases[] = {
      {refusedHost, NetworkText + "Connection refused]"},
      {"", NoHostText},
      {"user@127.0.0.1", NoHostText},
      {"127.0.0.1/other", NoHostText},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.host.toStdString());
    setPreference("Nomenclature", "ServiceHost", c.host);
    const size_t before = answerer.seen().size();
    answerer.answer("OK");
    FeatureNomenclature searcher;
    query(searcher, 0, 10, 10, 20);
    ASSERT_EQ(answerer.seen().size(), before + 1);
    EXPECT_EQ(answerer.seen().back().title.toStdString(), QueryFailed.toStdString());
    EXPECT_EQ(answerer.seen().back().text.toStdString(), c.text.toStdString());
  }
  // None of the hosts above is the service, so not one request may have reached it.
  EXPECT_TRUE(service.requests().empty());

  // With the host set, a new query object reaches the service.
  service.useAsService();
  service.queue(Reply(200, searchResults({ReplyFeature()})));
  FeatureNomenclature searcher;
  query(searcher, 0, 10, 10, 20);
  EXPECT_EQ(searcher.features().size(), 1);
}


TEST_F(FeatureNomenclatureQuery, OnlySearchResultElementsAreReadAndTheSixteenthChildGivesTheStatus) {
  // The first feature keeps the default status id of ReplyFeature, which reads as status 1. The
  // ids 6 and 7 read as 2 and 3, and the unknown 55 reads as 0.
  ReplyFeature approved, six, seven, other, short_;
  six.statusId = "6";
  seven.statusId = "7";
  other.statusId = "55";
  // One element less puts the status element at index 14: no status at all.
  short_.omit = QStringList({"system"});
  // Well-formed XML under another root element is no result, but it is no error either:
  // hasResult() stays false and no box opens.
  service.queue(Reply(200, "<?xml version=\"1.0\"?>\n<other><feature/></other>"));
  // The comment behind the root element must not disturb the reading of the features before it.
  service.queue(Reply(200, searchResults({approved, six, seven, other, short_}) +
                               "<!-- after -->"));

  FeatureNomenclature searcher;
  query(searcher, 0, 10, 10, 20);
  EXPECT_FALSE(searcher.hasResult());
  EXPECT_TRUE(searcher.features().isEmpty());

  query(searcher, 0, 10, 10, 20);
  // The first search added nothing, so the list holds just the five features of the second, in
  // document order.
  QList<int> statuses;
  for (const Feature &feature : searcher.features()) statuses << feature.status();
  EXPECT_EQ(statuses, QList<int>({1, 2, 3, 0, 0}));
  EXPECT_TRUE(answerer.seen().empty());
}


TEST(FeatureNomenclatureFeature, AccessorsReadTheTrimmedTextsOfTheirTags) {
  ReplyFeature reply;
  reply.id = "305";
  reply.name = "Alpha";
  // The spaces around the text test the trimming. Without it the clean name would differ from the
  // name, and displayName() would add it in parentheses.
  reply.cleanName = " Alpha ";
  reply.target = "Mars";
  reply.system = "Planetocentric, +East, 0 - 360";
  reply.featureType = "Crater, craters";
  reply.diameter = "12.5";
  reply.centerLatitude = "-20.25";
  reply.centerLongitude = "190.5";
  reply.northernLatitude = "95";
  reply.southernLatitude = "-20.5";
  reply.easternLongitude = "191";
  reply.westernLongitude = "190";
  reply.ethnicity = "Plain words";
  reply.continent = "Nowhere";
  reply.approvalStatus = "Approved";
  const Feature feature = parsed(reply, FeatureNomenclature::StatusId6);

  EXPECT_EQ(feature.status(), FeatureNomenclature::StatusId6);
  // The dates, the origin and the reference are not set above, so the texts expected for them are
  // the defaults of ReplyFeature.
  EXPECT_EQ(QStringList({feature.id(), feature.name(), feature.cleanName(), feature.target(),
                         feature.system(), feature.featureType(), feature.approvalDate(),
                         feature.approvalStatus(), feature.lastUpdated(), feature.origin(),
                         feature.referenceString(), feature.originatingEthnicity(),
                         feature.originatingContinent()}),
            QStringList({"305", "Alpha", "Alpha", "Mars", "Planetocentric, +East, 0 - 360",
                         "Crater, craters", "2001-01-01", "Approved", "2002-02-02",
                         "A test feature.", "Test reference", "Plain words", "Nowhere"}));
  EXPECT_EQ(feature.displayName(), "Alpha");
  EXPECT_DOUBLE_EQ(feature.centerLatitude().degrees(), -20.25);
  EXPECT_DOUBLE_EQ(feature.centerLongitude().degrees(), 190.5);
  // Latitudes past a pole are let through.
  EXPECT_DOUBLE_EQ(feature.northernLatitude().degrees(), 95.0);
  // The reply gives diameters in kilometres: 12.5 is read as 12500 metres.
  EXPECT_DOUBLE_EQ(feature.diameter().meters(), 12500.0);
  // Whole numbers get one decimal place, so 190 shows as 190.0, while -20.25 keeps both of its
  // own.
  EXPECT_EQ(QStringList({feature.westernLongitudeString(), feature.easternLongitudeString(),
                         feature.centerLongitudeString(), feature.southernLatitudeString(),
                         feature.northernLatitudeString(), feature.centerLatitudeString(),
                         feature.diameterString()}),
            QStringList({"190.0 degrees", "191.0 degrees", "190.5 degrees", "-20.5 degrees",
                         "95.0 degrees", "-20.25 degrees", "12500.0 meters"}));
}


// Covers an element that is absent, one that is empty, a text that is no number and a negative
// diameter. All of them end in an invalid value and an empty text, so callers test isValid()
// before they calculate.
TEST(FeatureNomenclatureFeature, MissingAndMalformedValuesGiveEmptyTextsAndInvalidValues) {
  ReplyFeature reply;
  reply.omit = QStringList({"centerlatitude", "target"});
  reply.centerLongitude = "east";
  reply.diameter = "-3";
  reply.northernLatitude = "";
  const Feature feature = parsed(reply);
  EXPECT_FALSE(feature.centerLatitude().isValid());
  EXPECT_FALSE(feature.centerLongitude().isValid());
  EXPECT_FALSE(feature.northernLatitude().isValid());
  EXPECT_FALSE(feature.diameter().isValid());
  EXPECT_EQ(feature.centerLatitudeString(), "");
  EXPECT_EQ(feature.diameterString(), "");
  EXPECT_EQ(feature.target(), "");
  // The control network is derived from the target, so a feature without a target has none.
  EXPECT_EQ(feature.controlNet(), "");

  // Texts the number reader takes for no finite number place and size nothing.
  for (const QString text : {"nan", "NaN", "inf", "-inf"}) {
    ReplyFeature unusable;
    unusable.centerLatitude = text;
    unusable.centerLongitude = text;
    unusable.diameter = text;
    const Feature read = parsed(unusable);
    EXPECT_FALSE(read.centerLatitude().isValid()) << text.toStdString();
    EXPECT_FALSE(read.centerLongitude().isValid()) << text.toStdString();
    EXPECT_FALSE(read.diameter().isValid()) << text.toStdString();
  }

  // A default-constructed feature has no XML element behind it. Its accessors and its copy must
  // still work and give empty texts.
  const Feature none;
  EXPECT_EQ(none.status(), FeatureNomenclature::NoStatus);
  EXPECT_EQ(none.name(), "");
  EXPECT_FALSE(none.diameter().isValid());
  EXPECT_EQ(Feature(none).id(), "");
}


TEST(FeatureNomenclatureFeature, NamesAndControlNetworks) {
  // The clean name is added in parentheses only where it differs from the name, as for "Ålpha
  // (Alpha)". The target is matched without regard to case, so "moon" and "MoOn" give the same
  // network, and a target without a known network gives an empty text.
  struct Case {
    QString name, cleanName, target, displayName, controlNet;
  } cases[] = {
      {"Alpha", "Alpha", "moon", "Alpha", "Lunar Reference Network"},
      {"Ålpha", "Alpha", "MoOn", "Ålpha (Alpha)", "Lunar Reference Network"},
      {"Beta", "Beta", "Mars", "Beta", "Mars Reference Network"},
      {"Gamma", "Gamma", "MERCURY", "Gamma", "Mercury Reference Network"},
      {"Delta", "Delta", "Phobos", "Delta", ""},
  };
  for (const Case &c : cases) {
    ReplyFeature reply;
    reply.name = c.name;
    reply.cleanName = c.cleanName;
    reply.target = c.target;
    const Feature feature = parsed(reply);
    EXPECT_EQ(feature.displayName(), c.displayName);
    EXPECT_EQ(feature.controlNet(), c.controlNet) << c.target.toStdString();
  }
}


// The comparison serves as a sort order, so it must be false for equal features. An empty diameter
// and the unreadable "wide" rank equal to each other and behind a feature that has a number.
TEST(FeatureNomenclatureFeature, DiameterOrderPutsLargerFirstAndMissingLast) {
  auto withDiameter = [](const QString &diameter) {
    ReplyFeature reply;
    reply.diameter = diameter;
    return parsed(reply);
  };
  const Feature large = withDiameter("100"), small = withDiameter("2.5"),
                none = withDiameter(""), broken = withDiameter("wide");
  struct Case {
    // The table holds references, so the features above must outlive it.
    const Feature &left, &right;
    bool greater;
  } cases[] = {{large, small, true}, {small, large, false}, {large, large, false},
               {small, none, true}, {none, small, false}, {none, broken, false},
               {broken, none, false}};
  for (const Case &c : cases) {
    EXPECT_EQ(FeatureNomenclature::featureDiameterGreaterThan(c.left, c.right), c.greater)
        << c.left.getTagText("diameter").toStdString() << " vs "
        << c.right.getTagText("diameter").toStdString();
  }
}


// The id is encoded as a single path segment. An encoded slash keeps ".." from climbing out of
// /Feature/, encoded ? and # start no query or fragment, and the encoded quote and angle brackets
// cannot end the href of the link text.
TEST(FeatureNomenclatureFeature, ThePageAddressKeepsTheIdInsideItsPath) {
  setPreference("Nomenclature", "ServiceHost", "planets.example:8080");
  ReplyFeature reply;
  reply.id = "12/../x?y#z'<b>";
  const Feature feature = parsed(reply);
  EXPECT_EQ(feature.referenceUrl().toString(QUrl::FullyEncoded),
            "http://planets.example:8080/Feature/12%2F..%2Fx%3Fy%23z%27%3Cb%3E");
  EXPECT_EQ(feature.referenceUrl().path(QUrl::FullyEncoded), "/Feature/12%2F..%2Fx%3Fy%23z%27%3Cb%3E");
  EXPECT_EQ(feature.referenceUrlString(),
            "<a href='http://planets.example:8080/Feature/12%2F..%2Fx%3Fy%23z%27%3Cb%3E'>"
            "http://planets.example:8080/Feature/12%2F..%2Fx%3Fy%23z%27%3Cb%3E</a>");
  // The host is read when the address is asked for, not when the feature is built: the same
  // feature loses its valid address as soon as the preference is gone.
  Preference::Preferences().deleteGroup("Nomenclature");
  EXPECT_FALSE(feature.referenceUrl().isValid());
}


TEST(FeatureNomenclatureFeature, TheDetailsWidgetShowsFilledRowsAsPlainText) {
  setPreference("Nomenclature", "ServiceHost", "planets.example");
  ReplyFeature reply;
  reply.id = "305";
  reply.name = "Alpha";
  reply.cleanName = "Alpha";
  reply.target = "Phobos";
  reply.omit = QStringList({"centerlatitude"});
  reply.centerLongitude = "190.5";
  reply.origin = "<a href='http://elsewhere.example/'>planted</a> & more";
  reply.ethnicity = "";
  // The feature is a temporary that is gone after this line, so the widget has to hold its own
  // texts. It has no parent, hence the unique_ptr.
  std::unique_ptr<QWidget> widget(parsed(reply).toWidget());

  auto *grid = qobject_cast<QGridLayout *>(widget->layout());
  ASSERT_NE(grid, nullptr);
  QStringList rows;
  QString originText, urlText;
  // rowCount() includes rows without items, and itemAtPosition() gives null for them. They are
  // noted as empty texts, which shows that a missing value leaves its row unused and does not move
  // the later rows up.
  for (int row = 0; row < grid->rowCount(); row++) {
    QLayoutItem *name = grid->itemAtPosition(row, 0);
    QLayoutItem *value = grid->itemAtPosition(row, 1);
    if (!name) {
      rows << "";
      continue;
    }
    const QString label = qobject_cast<QLabel *>(name->widget())->text();
    rows << label;
    // The heading spans both columns.
    if (!value || value == name) continue;
    auto *valueLabel = qobject_cast<QLabel *>(value->widget());
    EXPECT_TRUE(valueLabel->wordWrap());
    EXPECT_TRUE(valueLabel->openExternalLinks());
    if (label == "Origin:") originText = valueLabel->text();
    if (label == "URL:") urlText = valueLabel->text();
  }
  EXPECT_EQ(rows, QStringList({"<h2>Feature Details</h2>", "Feature Name:", "Feature ID:",
                               "Target:", "System:", "", "Diameter:", "Originating Continent:",
                               "", "Feature Type:", "", "Center Longitude:", "", "", "", "",
                               "Approval Date:", "Approval Status:", "Last Updated:",
                               "Reference:", "Origin:", "URL:"}));
  // The labels open external links, so markup in the reply's own text must be shown as typed and
  // not become a link. The URL row is the one value here that holds a real link.
  EXPECT_EQ(originText,
            "&lt;a href='http://elsewhere.example/'&gt;planted&lt;/a&gt; &amp; more");
  EXPECT_EQ(urlText, "<a href='http://planets.example/Feature/305'>"
                     "http://planets.example/Feature/305</a>");
  widget->resize(widget->sizeHint());
  GuiScreenshot::save(widget.get(), "nomenclature-feature-details");
}
