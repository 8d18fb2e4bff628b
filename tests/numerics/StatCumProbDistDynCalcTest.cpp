/*
 * Checks an estimator that keeps a fixed number of quantile nodes and updates them as observations
 * arrive, without storing the whole stream. Tests feed it through fed() or a loop, then query both
 * directions: value() from probability to data, cumProb() from data to probability. Nothing can be
 * queried until as many observations as nodes have arrived. The binary and XML forms are read back
 * and compared through answers(), and documents whose counts and rows disagree must raise an error
 * at the first use rather than while parsing.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDataStream>
#include <QXmlInputSource>
#include <QXmlStreamWriter>

#include "ErrorExpectations.h"
#include "StatCumProbDistDynCalc.h"
#include "XmlStackedHandlerReader.h"

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  StatCumProbDistDynCalc fed(unsigned int nodes, std::initializer_list<double> values) {
    StatCumProbDistDynCalc d(nodes);
    for (double v : values) d.addObs(v);
    return d;
  }

  // QXmlInputSource is deprecated in Qt, so the warning is silenced for this one function and
  // restored right after it.
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  //! An estimator read from the document, which must parse.
  std::unique_ptr<StatCumProbDistDynCalc> readBack(const QByteArray &xml) {
    XmlStackedHandlerReader reader;
    // Passing the reader to the constructor is the only link between the two: parse() then fills
    // the estimator through it. The estimator is returned on the heap and outlives the local
    // reader.
    auto distribution = std::make_unique<StatCumProbDistDynCalc>(nullptr, &reader, nullptr);
    QXmlInputSource source;
    source.setData(xml);
    // A non-fatal check, because gtest's ASSERT macros return without a value and so cannot stand
    // in a function that returns one.
    EXPECT_TRUE(reader.parse(source));
    return distribution;
  }

  QT_WARNING_POP

  QByteArray savedXml(const StatCumProbDistDynCalc &d) {
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    d.save(writer, nullptr);
    return xml;
  }

  //! Answers to a fixed set of queries, so two estimators can be compared whole.
  std::vector<double> answers(const StatCumProbDistDynCalc &d) {
    // The ends, five interior quantiles and four inverse lookups together depend on the node
    // heights and their quantiles, so a field lost in a round trip is likely to show in at least
    // one answer.
    std::vector<double> result = {d.min(), d.max()};
    for (double p : {0.1, 0.25, 0.5, 0.75, 0.9}) result.push_back(d.value(p));
    for (double v : {2.0, 17.5, 50.0, 83.0}) result.push_back(d.cumProb(v));
    return result;
  }
}

TEST(StatCumProbDistDynCalc, AtLeastThreeNodes) {
  // Requests for 0 or 2 nodes are raised to 3, which the [3] in the message shows; three
  // observations are then enough to get an answer.
  for (unsigned int nodes : {0u, 2u}) {
    StatCumProbDistDynCalc d(nodes);
    expectError([&] { d.min(); }, IException::ProgrammerError,
                "StatCumProbDistDynCalc will return no data until the number of observations "
                "added [0] matches the number of quantiles [3] (i.e. number of nodes) selected.");
    d.addObs(1);
    d.addObs(2);
    d.addObs(3);
    EXPECT_EQ(d.max(), 3.0);
  }
}

TEST(StatCumProbDistDynCalc, FirstObservationsAreSortedIntoTheNodes) {
  StatCumProbDistDynCalc d = fed(3, {3, 1});
  expectError([&] { d.cumProb(1.0); }, IException::ProgrammerError,
              "StatCumProbDistDynCalc will return no data until the number of observations "
              "added [2] matches the number of quantiles [3] (i.e. number of nodes) selected.");
  // The third observation fills the last node, and the nodes become 1, 2, 3 at probabilities 0,
  // 0.5, 1. Queries between nodes are linear here: 1.5 lies halfway between 1 and 2, hence 0.25,
  // and value(0.25) inverts that.
  d.addObs(2);
  EXPECT_EQ(d.min(), 1.0);
  EXPECT_EQ(d.max(), 3.0);
  EXPECT_EQ(d.cumProb(2.0), 0.5);
  EXPECT_EQ(d.cumProb(1.5), 0.25);
  EXPECT_EQ(d.value(0.25), 1.5);
  EXPECT_EQ(d.value(0.5), 2.0);
}

TEST(StatCumProbDistDynCalc, MiddleNodeMovesOnlyWhenMoreThanOnePositionOff) {
  // After five values the middle node still sits at position 2 while its ideal is 1 + 4 * 0.5 = 3.
  // A gap of exactly one does not move it, so the median answer stays 2 although the largest value
  // has already become 5.
  StatCumProbDistDynCalc d = fed(3, {3, 1, 2, 4, 5});
  EXPECT_EQ(d.value(0.5), 2.0);
  EXPECT_EQ(d.max(), 5.0);
  // Now the ideal is 3.5 and the gap 1.5, so the node steps to position 3. With heights 1, 2, 6 at
  // positions 1, 2, 6 the parabola gives 2 + (2 * 1 + 3 * 1) / 5 = 3.
  d.addObs(6);
  EXPECT_EQ(d.value(0.5), 3.0);
  EXPECT_EQ(d.max(), 6.0);
  EXPECT_EQ(d.min(), 1.0);
  d.addObs(-1);
  EXPECT_EQ(d.min(), -1.0);
}

TEST(StatCumProbDistDynCalc, NodeFallsBackToTheLinearEstimateWhenTheParabolaOvershoots) {
  // The parabolic height would be -59.35, below the lower neighbour -1.
  StatCumProbDistDynCalc d = fed(3, {0, 0.5, 100, -1, -1});
  EXPECT_EQ(d.value(0.5), 0.5);
  // The middle node is at position 5 with an ideal of 3.5, so it steps down. The linear estimate
  // towards the lower neighbour is 0.5 - (0.5 + 1) / (5 - 1) = 0.125, which keeps the heights in
  // order.
  d.addObs(-1);
  EXPECT_EQ(d.value(0.5), 0.125);
  EXPECT_EQ(d.min(), -1.0);
  EXPECT_EQ(d.max(), 100.0);
}

TEST(StatCumProbDistDynCalc, OrderedStreamPutsNodesOnTheQuartiles) {
  StatCumProbDistDynCalc d(5);
  // With 100 values the ideal positions of the inner nodes are 25.75, 50.5 and 75.25. Nodes at 25,
  // 50 and 75 are within one position of these and stay, and in this stream a position equals its
  // value.
  for (int i = 1; i <= 100; i++) d.addObs(i);
  EXPECT_EQ(d.value(0.5), 50.0);
  EXPECT_EQ(d.value(0.25), 25.0);
  EXPECT_EQ(d.value(0.75), 75.0);
  EXPECT_EQ(d.min(), 1.0);
  EXPECT_EQ(d.max(), 100.0);
  EXPECT_EQ(d.cumProb(50.0), 0.5);
}

TEST(StatCumProbDistDynCalc, EndsAndDomain) {
  // The lowest node itself has probability 0, so cumProb(1.0) equals the answer for values below
  // it; above the highest node the answer is 1.
  StatCumProbDistDynCalc d = fed(5, {5, 1, 4, 2, 3, 2.5});
  EXPECT_EQ(d.cumProb(0.5), 0.0);
  EXPECT_EQ(d.cumProb(1.0), 0.0);
  EXPECT_EQ(d.cumProb(9.0), 1.0);
  EXPECT_EQ(d.value(0.0), d.min());
  EXPECT_EQ(d.value(1.0), d.max());
  for (double p : {1.5, -0.25}) {
    expectError([&] { d.value(p); }, IException::ProgrammerError,
                "Invalid cumulative probability [" + QString(p > 1 ? "1.5" : "-0.25") +
                "] passed in to StatCumProbDistDynCalc::value(double cumProb). "
                "Must be on the domain [0, 1].");
  }
}

TEST(StatCumProbDistDynCalc, StreamRoundTripKeepsEveryFieldAndTheId) {
  StatCumProbDistDynCalc d(7);
  // 37 and 101 share no factor, so the 40 values are distinct and arrive out of order.
  for (int i = 0; i < 40; i++) d.addObs((i * 37) % 101);

  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << d;
  }
  // Starts with 3 nodes so that reading has to replace the node count as well as the data.
  StatCumProbDistDynCalc back(3);
  QDataStream in(bytes);
  in >> back;
  EXPECT_EQ(in.status(), QDataStream::Ok);
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(back.id(), d.id());
  EXPECT_EQ(answers(back), answers(d));

  // id text, three counts, three double lists and one integer list, big-endian.
  QDataStream raw(bytes);
  QString id;
  qint32 cells, quantiles, observations;
  raw >> id >> cells >> quantiles >> observations;
  EXPECT_EQ(id, d.id()->toString());
  // One cell lies between two neighbouring nodes, so the cell count is the number of nodes less
  // one.
  EXPECT_EQ(cells, 6);
  EXPECT_EQ(quantiles, 7);
  EXPECT_EQ(observations, 40);
}

TEST(StatCumProbDistDynCalc, SetQuantilesGivesANewIdentity) {
  StatCumProbDistDynCalc d(5);
  auto first = d.id();
  ASSERT_TRUE(first.has_value());
  // The same node count as before still yields a new id, whereas a copy keeps the id of its
  // source.
  d.setQuantiles(5);
  EXPECT_NE(d.id(), first);
  StatCumProbDistDynCalc copy(d);
  EXPECT_EQ(copy.id(), d.id());
}

TEST(StatCumProbDistDynCalc, SavesTheXmlElement) {
  // Thirds have no exact decimal form; the 17 significant digits expected below are enough to
  // restore the same double.
  StatCumProbDistDynCalc d = fed(3, {4.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0});
  EXPECT_EQ(savedXml(d).toStdString(),
            "<statCumProbDistDynCalc><id>" + d.id()->toString().toStdString() + "</id>"
            "<numberCells>2</numberCells><numberQuantiles>3</numberQuantiles>"
            "<numberObservations>3</numberObservations><distributionData>"
            "<quantileInfo quantile=\"0.0\" dataValue=\"0.33333333333333331\" "
            "idealNumObsBelowQuantile=\"1.0\" actualNumObsBelowQuantile=\"1\"/>"
            "<quantileInfo quantile=\"0.5\" dataValue=\"0.66666666666666663\" "
            "idealNumObsBelowQuantile=\"2.0\" actualNumObsBelowQuantile=\"2\"/>"
            "<quantileInfo quantile=\"1.0\" dataValue=\"1.3333333333333333\" "
            "idealNumObsBelowQuantile=\"3.0\" actualNumObsBelowQuantile=\"3\"/>"
            "</distributionData></statCumProbDistDynCalc>");
}

TEST(StatCumProbDistDynCalc, XmlRoundTripContinuesWhereItStopped) {
  StatCumProbDistDynCalc d(9);
  for (int i = 0; i < 60; i++) d.addObs((i * 29) % 97 + 0.125);
  std::unique_ptr<StatCumProbDistDynCalc> read = readBack(savedXml(d));
  StatCumProbDistDynCalc &back = *read;
  EXPECT_EQ(back.id(), d.id());
  EXPECT_EQ(answers(back), answers(d));
  // One further observation moves nodes according to the stored positions and ideals, so equal
  // answers afterwards show that these were restored too, not just the heights.
  d.addObs(42.0);
  back.addObs(42.0);
  EXPECT_EQ(answers(back), answers(d));
}

TEST(StatCumProbDistDynCalc, XmlWithThreeRowsAnswersAtOnce) {
  // The last row has an empty dataValue and must not become a fourth node: the maximum stays 9 and
  // the three rows match the declared quantile count.
  std::unique_ptr<StatCumProbDistDynCalc> read = readBack(QByteArray(
      "<statCumProbDistDynCalc><numberCells>2</numberCells><numberQuantiles>3</numberQuantiles>"
      "<numberObservations>10</numberObservations><distributionData>"
      "<quantileInfo quantile='0' dataValue='1' idealNumObsBelowQuantile='1' actualNumObsBelowQuantile='1'/>"
      "<quantileInfo quantile='0.5' dataValue='4' idealNumObsBelowQuantile='5.5' actualNumObsBelowQuantile='5'/>"
      "<quantileInfo quantile='1' dataValue='9' idealNumObsBelowQuantile='10' actualNumObsBelowQuantile='10'/>"
      "<quantileInfo quantile='1' dataValue=''/>"
      "</distributionData></statCumProbDistDynCalc>"));
  StatCumProbDistDynCalc &d = *read;
  EXPECT_EQ(d.min(), 1.0);
  EXPECT_EQ(d.max(), 9.0);
  EXPECT_EQ(d.value(0.5), 4.0);
  EXPECT_FALSE(d.id().has_value());
}

TEST(StatCumProbDistDynCalc, EstimatorWithoutIdCanBeWrittenSavedAndCopied) {
  std::unique_ptr<StatCumProbDistDynCalc> read = readBack(QByteArray(
      "<statCumProbDistDynCalc><numberCells>2</numberCells><numberQuantiles>3</numberQuantiles>"
      "<numberObservations>0</numberObservations></statCumProbDistDynCalc>"));
  StatCumProbDistDynCalc &d = *read;
  ASSERT_FALSE(d.id().has_value());

  StatCumProbDistDynCalc copy(d);
  // Has an id of its own from construction, which the assignment must clear; the same holds for
  // the estimator that reads the stream below.
  StatCumProbDistDynCalc assigned(4);
  assigned = d;
  EXPECT_FALSE(copy.id().has_value());
  EXPECT_FALSE(assigned.id().has_value());

  EXPECT_FALSE(readBack(savedXml(d))->id().has_value());

  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << d;
  }
  StatCumProbDistDynCalc back(5);
  QDataStream in(bytes);
  in >> back;
  EXPECT_FALSE(back.id().has_value());
}

TEST(StatCumProbDistDynCalc, InconsistentDocumentIsRefusedNotOverrun) {
  // Declares five nodes but brings one row, so trusting the count would index past the end of the
  // lists.
  std::unique_ptr<StatCumProbDistDynCalc> read = readBack(QByteArray(
      "<statCumProbDistDynCalc><numberCells>4</numberCells><numberQuantiles>5</numberQuantiles>"
      "<numberObservations>10</numberObservations><distributionData>"
      "<quantileInfo quantile='0' dataValue='1' idealNumObsBelowQuantile='1' actualNumObsBelowQuantile='1'/>"
      "</distributionData></statCumProbDistDynCalc>"));
  StatCumProbDistDynCalc &d = *read;
  EXPECT_THROW(d.max(), IException);
  EXPECT_THROW(d.addObs(3.0), IException);

  // Counts and lists agree, but the interpolation takes three nodes around
  // the key, and two nodes have no third.
  for (const char *nodes : {"1", "2"}) {
    QByteArray rows;
    for (int i = 0; i < QByteArray(nodes).toInt(); i++) {
      // Heights are 1 and 9 at quantiles 0 and 1, so with two nodes both queries below fall
      // strictly between them and need the interpolation.
      rows += "<quantileInfo quantile='" + QByteArray::number(i) + "' dataValue='" +
              QByteArray::number(i * 8 + 1) + "' idealNumObsBelowQuantile='1' "
              "actualNumObsBelowQuantile='1'/>";
    }
    std::unique_ptr<StatCumProbDistDynCalc> few = readBack(
        "<statCumProbDistDynCalc><numberCells>" + QByteArray::number(QByteArray(nodes).toInt() - 1) +
        "</numberCells><numberQuantiles>" + QByteArray(nodes) +
        "</numberQuantiles><numberObservations>10</numberObservations><distributionData>" + rows +
        "</distributionData></statCumProbDistDynCalc>");
    const QString message = QString("StatCumProbDistDynCalc holds [%1] nodes, fewer than the "
                                    "three it interpolates between.").arg(nodes);
    expectError([&] { few->cumProb(4.0); }, IException::ProgrammerError, message);
    expectError([&] { few->value(0.25); }, IException::ProgrammerError, message);
  }

  std::unique_ptr<StatCumProbDistDynCalc> none = readBack("<statCumProbDistDynCalc/>");
  expectError([&] { none->addObs(1.0); }, IException::ProgrammerError,
              "StatCumProbDistDynCalc will return no data until the quantiles have been set. "
              "Number of cells = [0].");
}
