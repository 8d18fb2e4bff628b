/*
 * Pins down the behaviour of the Statistics accumulator: how values are sorted into counters, the
 * moments and bounds derived from its sums, which misuse raises an error, and its two stored
 * forms. Data goes in through AddData() and out through RemoveData(), and the getters compute from
 * running sums. Removing a value makes the extremes unavailable until Reset(). The binary form has
 * a fixed layout checked by offset, while the XML form is matched by element name and read through
 * a stacked handler. fields() and counts() flatten an object for whole comparisons.
 */
#include <cfloat>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include <memory>

#include <QByteArray>
#include <QDataStream>
#include <QStringList>
#include <QXmlInputSource>
#include <QXmlStreamWriter>

#include "ErrorExpectations.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "XmlStackedHandler.h"
#include "XmlStackedHandlerReader.h"

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  //! Every field of the accumulator, in the stream's order, for whole comparisons.
  std::vector<double> fields(const Statistics &s) {
    // Minimum() and Maximum() throw once data has been removed, so a constant stands in for them;
    // the flag itself is the last entry.
    return {s.Sum(), s.SumSquare(), s.RemovedData() ? 0.0 : s.Minimum(),
            s.RemovedData() ? 0.0 : s.Maximum(), s.ValidMinimum(), s.ValidMaximum(),
            double(s.TotalPixels()), double(s.ValidPixels()), double(s.NullPixels()),
            double(s.LrsPixels()), double(s.LisPixels()), double(s.HrsPixels()),
            double(s.HisPixels()), double(s.UnderRangePixels()), double(s.OverRangePixels()),
            double(s.RemovedData())};
  }

  std::vector<qint64> counts(const Statistics &s) {
    // Low and high instrument counts come here in the order of the XML element, lis before lrs and
    // his before hrs. The binary stream and fields() have them the other way round.
    return {s.TotalPixels(), s.ValidPixels(), s.NullPixels(), s.LisPixels(), s.LrsPixels(),
            s.HisPixels(), s.HrsPixels(), s.UnderRangePixels(), s.OverRangePixels()};
  }

  Statistics statisticsOf(std::initializer_list<double> values) {
    Statistics s;
    for (double v : values) s.AddData(v);
    return s;
  }

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  bool parse(XmlStackedHandlerReader &reader, const QByteArray &xml) {
    QXmlInputSource source;
    source.setData(xml);
    return reader.parse(source);
  }

  //! Stands for a document reader that hands its "statistics" child over.
  class DocumentHandler : public XmlStackedHandler {
    public:
      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override {
        XmlStackedHandler::startElement(namespaceURI, localName, qName, atts);
        if (localName == "statistics") {
          // Built at its own start tag with the current reader, the new object receives the child
          // elements that follow, so they do not show up in seen. The handler owns it, which keeps
          // it alive after the parse.
          statistics = std::make_unique<Statistics>(nullptr, reader(), nullptr);
        }
        else {
          seen << localName;
        }
        return true;
      }

      std::unique_ptr<Statistics> statistics;
      QStringList seen;
  };

  QT_WARNING_POP

  QByteArray savedXml(const Statistics &s) {
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    s.save(writer, nullptr);
    return xml;
  }
}

TEST(Statistics, FreshAccumulatorAnswersNullAndCountsNothing) {
  Statistics s;
  // Null is the answer for no data; these getters do not throw on an empty accumulator.
  EXPECT_EQ(s.Average(), Null);
  EXPECT_EQ(s.Minimum(), Null);
  EXPECT_EQ(s.Maximum(), Null);
  EXPECT_EQ(s.Rms(), Null);
  EXPECT_EQ(s.Variance(), Null);
  EXPECT_EQ(s.StandardDeviation(), Null);
  EXPECT_EQ(s.ZScore(1.0), Null);
  EXPECT_EQ(s.BestMinimum(50.0), Null);
  EXPECT_EQ(counts(s), std::vector<qint64>(9, 0));
  EXPECT_EQ(s.ValidMinimum(), ValidMinimum);
  EXPECT_EQ(s.ValidMaximum(), DBL_MAX);
}

TEST(Statistics, EachSpecialValueRaisesOnlyItsOwnCounter) {
  struct Case { double value; std::vector<qint64> expected; };
  // total, valid, null, lis, lrs, his, hrs, under, over
  const Case cases[] = {
    {Null, {1, 0, 1, 0, 0, 0, 0, 0, 0}},
    {Lis, {1, 0, 0, 1, 0, 0, 0, 0, 0}},
    {Lrs, {1, 0, 0, 0, 1, 0, 0, 0, 0}},
    {His, {1, 0, 0, 0, 0, 1, 0, 0, 0}},
    {Hrs, {1, 0, 0, 0, 0, 0, 1, 0, 0}},
    {-INFINITY, {1, 0, 0, 0, 0, 0, 0, 1, 0}},
    {ValidMinimum, {1, 1, 0, 0, 0, 0, 0, 0, 0}},
  };
  // Negative infinity is not a special value and counts as under range even with the default
  // range, whose lower edge ValidMinimum is itself valid.
  for (const Case &c : cases) {
    Statistics s;
    s.AddData(c.value);
    EXPECT_EQ(counts(s), c.expected) << c.value;
  }
}

TEST(Statistics, ValidRangeIsInclusiveAndNeverHidesSpecialValues) {
  Statistics s;
  s.SetValidRange(0.0, 10.0);
  const double values[] = {10.0, 0.0, 10.5, -0.5, Lis, His};
  // Both edges, 10.0 and 0.0, are valid; 10.5 and -0.5 are the two out-of-range values. Lis and
  // His are far below the minimum of 0 but still go to their own counters.
  s.AddData(values, 6);
  // total, valid, null, lis, lrs, his, hrs, under, over
  EXPECT_EQ(counts(s), (std::vector<qint64>{6, 2, 0, 1, 0, 1, 0, 1, 1}));
  EXPECT_EQ(s.OutOfRangePixels(), 2);
  EXPECT_EQ(s.Sum(), 10.0);
  EXPECT_EQ(s.Minimum(), 0.0);
  EXPECT_EQ(s.Maximum(), 10.0);
}

TEST(Statistics, MomentsUseTheSampleVariance) {
  Statistics s = statisticsOf({1, 2, 3, 4});
  EXPECT_DOUBLE_EQ(s.Average(), 2.5);
  // The squares sum to 30 and the values to 10, so the variance is (30 - 10 * 10 / 4) / 3 = 5/3,
  // divided by n - 1 and not n.
  EXPECT_DOUBLE_EQ(s.Variance(), 5.0 / 3.0);
  EXPECT_DOUBLE_EQ(s.StandardDeviation(), std::sqrt(5.0 / 3.0));
  EXPECT_DOUBLE_EQ(s.Rms(), std::sqrt(7.5));
  EXPECT_EQ(s.Sum(), 10.0);
  EXPECT_EQ(s.SumSquare(), 30.0);
  // At 75 percent the bound lies 1 / sqrt(1 - 0.75) = 2 standard deviations from the mean, here
  // about -0.08 and 5.08.
  EXPECT_DOUBLE_EQ(s.ChebyshevMaximum(75.0), 2.5 + 2.0 * std::sqrt(5.0 / 3.0));
  EXPECT_DOUBLE_EQ(s.ChebyshevMinimum(75.0), 2.5 - 2.0 * std::sqrt(5.0 / 3.0));
  // The best bound is the tighter of the Chebyshev bound and the observed extreme. At 75 percent
  // the data's 1 and 4 win; at 10 percent the Chebyshev maximum of about 3.86 lies below 4 and is
  // taken.
  EXPECT_EQ(s.BestMinimum(75.0), 1.0);
  EXPECT_EQ(s.BestMaximum(75.0), 4.0);
  EXPECT_DOUBLE_EQ(s.BestMaximum(10.0), s.ChebyshevMaximum(10.0));
}

TEST(Statistics, OneValueHasNoSpreadButBoundsAtTheValue) {
  Statistics s = statisticsOf({7.0});
  EXPECT_EQ(s.Average(), 7.0);
  EXPECT_EQ(s.Rms(), 7.0);
  // The sample variance divides by n - 1, which is zero here, so the spread and what builds on it
  // answer Null. The best bounds fall back on the observed value.
  EXPECT_EQ(s.Variance(), Null);
  EXPECT_EQ(s.StandardDeviation(), Null);
  EXPECT_EQ(s.ChebyshevMinimum(90.0), Null);
  EXPECT_EQ(s.ChebyshevMaximum(90.0), Null);
  EXPECT_EQ(s.BestMinimum(90.0), 7.0);
  EXPECT_EQ(s.BestMaximum(90.0), 7.0);
  EXPECT_EQ(s.ZScore(7.0), Null);
}

TEST(Statistics, RemovingUpdatesSumsButDistrustsExtremes) {
  Statistics s = statisticsOf({1, 2, 3, 4});
  // Subtracting from the sums is exact enough to leave 6 / 3 = 2, but an extreme cannot be undone:
  // nothing stored tells what the next largest value was. Hence the errors below, which
  // BestMaximum() passes on.
  s.RemoveData(4.0);
  EXPECT_DOUBLE_EQ(s.Average(), 2.0);
  EXPECT_TRUE(s.RemovedData());
  EXPECT_EQ(s.TotalPixels(), 3);
  expectError([&] { s.Minimum(); }, IException::ProgrammerError,
              "Minimum is invalid since you removed data");
  expectError([&] { s.Maximum(); }, IException::ProgrammerError,
              "Maximum is invalid since you removed data");
  expectError([&] { s.BestMaximum(50.0); }, IException::ProgrammerError,
              "Maximum is invalid since you removed data");

  const double specials[] = {Null, Null};
  s.AddData(specials, 2);
  // Removing a special value lowers its own counter, here from two to one.
  s.RemoveData(specials, 1);
  EXPECT_EQ(s.NullPixels(), 1);

  s.Reset();
  EXPECT_FALSE(s.RemovedData());
  EXPECT_EQ(s.Minimum(), Null);
}

TEST(Statistics, RemovingFromEmptyFailsAfterCounting) {
  Statistics s;
  expectError([&] { s.RemoveData(5.0); }, IException::ProgrammerError,
              "You are removing non-existant data in [Statistics::RemoveData]");
  // The error is raised after the subtraction, so a caller who catches it holds an accumulator
  // with negative counts and a changed sum.
  EXPECT_EQ(s.TotalPixels(), -1);
  EXPECT_EQ(s.ValidPixels(), -1);
  EXPECT_EQ(s.Sum(), -5.0);
}

TEST(Statistics, ChebyshevPercentMustLieStrictlyInsideZeroToHundred) {
  Statistics empty;
  Statistics s = statisticsOf({1, 2, 3});
  for (double percent : {0.0, 100.0, -1.0, 150.0}) {
    // Both ends are excluded. The Chebyshev getters check the percent before they look for data,
    // so the empty accumulator throws as well.
    expectError([&] { s.ChebyshevMaximum(percent); }, IException::ProgrammerError,
                "Invalid value for percent");
    expectError([&] { empty.ChebyshevMinimum(percent); }, IException::ProgrammerError,
                "Invalid value for percent");
    expectError([&] { s.BestMinimum(percent); }, IException::ProgrammerError,
                "Invalid value for percent");
    // Without a valid value there is no bound to check the percent for.
    EXPECT_EQ(empty.BestMinimum(percent), Null) << percent;
    EXPECT_EQ(empty.BestMaximum(percent), Null) << percent;
  }
}

TEST(Statistics, ZScoreOfConstantData) {
  Statistics s = statisticsOf({5, 5, 5});
  // With no spread the score is 0 for the constant value itself and undefined for others, where
  // dividing by zero would otherwise give infinity.
  EXPECT_EQ(s.ZScore(5.0), 0.0);
  expectError([&] { s.ZScore(6.0); }, IException::ProgrammerError,
              "Undefined Z-score. Standard deviation is zero and the input value[6.0] is "
              "out of range [5.0].");
  Statistics t = statisticsOf({1, 2, 3});
  // The mean is 2 and the standard deviation 1, so 4 lies two deviations above.
  EXPECT_DOUBLE_EQ(t.ZScore(4.0), 2.0);
}

TEST(Statistics, SetValidRangeStoresBeforeChecking) {
  Statistics s;
  // Equal limits are allowed and leave a range of a single value.
  s.SetValidRange(3.0, 3.0);
  EXPECT_EQ(s.ValidMinimum(), 3.0);
  expectError([&] { s.SetValidRange(4.0, 3.0); }, IException::ProgrammerError,
              "Invalid Range: Minimum [4.0] must be less than the Maximum [3.0].");
  // The refused limits stay in place, so after catching the error a valid range must be set again.
  EXPECT_EQ(s.ValidMinimum(), 4.0);
  EXPECT_EQ(s.ValidMaximum(), 3.0);
}

TEST(Statistics, CopiesCarryEveryFieldButNoParent) {
  // Declared before the accumulators so that it is destroyed last. A QObject deletes the children
  // it still has, which must not happen to objects on the stack.
  QObject owner;
  Statistics s(&owner);
  s.SetValidRange(0.0, 10.0);
  const double values[] = {1, 2, 11, Null, Lis};
  s.AddData(values, 5);
  Statistics copy(s);
  EXPECT_EQ(copy.parent(), nullptr);
  EXPECT_EQ(fields(copy), fields(s));

  Statistics assigned(&owner);
  assigned = s;
  // Assignment copies the data but keeps the target's own parent, while the copy constructor
  // starts without one.
  EXPECT_EQ(assigned.parent(), &owner);
  EXPECT_EQ(fields(assigned), fields(s));
}

TEST(Statistics, StreamIsTheLittleEndian124ByteLayout) {
  Statistics s;
  s.SetValidRange(-100.0, 100.0);
  // The counts mostly differ, so swapping two neighbouring counters such as lrs and lis or hrs and
  // his changes the expected bytes.
  const double values[] = {1.5, -2.25, Lrs, Lrs, Lis, Hrs, Hrs, Hrs, His, Null, 200.0, -200.0, -201.0};
  s.AddData(values, sizeof(values) / sizeof(values[0]));
  s.RemoveData(1.5);

  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << s;
    // Writing switches the caller's stream to little-endian and leaves it so, which affects
    // whatever is written to it next. Reading does the same.
    EXPECT_EQ(out.byteOrder(), QDataStream::LittleEndian);
  }
  // Six doubles take 48 bytes, nine 64-bit counts 72 and the removal flag 4, together 124.
  ASSERT_EQ(bytes.size(), 124);

  // Copied with memcpy because the offset need not be aligned; the bytes are taken in host order,
  // so these checks hold on a little-endian machine.
  auto doubleAt = [&](int offset) { double v; std::memcpy(&v, bytes.constData() + offset, 8); return v; };
  auto int64At = [&](int offset) { qint64 v; std::memcpy(&v, bytes.constData() + offset, 8); return v; };
  auto int32At = [&](int offset) { qint32 v; std::memcpy(&v, bytes.constData() + offset, 4); return v; };
  EXPECT_EQ(doubleAt(0), -2.25);
  EXPECT_EQ(doubleAt(8), 2.25 * 2.25);
  EXPECT_EQ(doubleAt(16), -2.25);
  // Still the removed 1.5: the raw extremes are stored as they are, and the flag at offset 120
  // marks them as stale.
  EXPECT_EQ(doubleAt(24), 1.5);
  EXPECT_EQ(doubleAt(32), -100.0);
  EXPECT_EQ(doubleAt(40), 100.0);
  // total, valid, null, lrs, lis, hrs, his, under, over
  const qint64 expected[] = {12, 1, 1, 2, 1, 3, 1, 2, 1};
  for (int i = 0; i < 9; i++) EXPECT_EQ(int64At(48 + 8 * i), expected[i]) << "count " << i;
  EXPECT_EQ(int32At(120), 1);

  Statistics back;
  {
    QDataStream in(bytes);
    in >> back;
    EXPECT_EQ(in.byteOrder(), QDataStream::LittleEndian);
    EXPECT_EQ(in.status(), QDataStream::Ok);
  }
  EXPECT_EQ(back.Sum(), s.Sum());
  EXPECT_EQ(counts(back), counts(s));
  EXPECT_EQ(back.ValidMinimum(), -100.0);
  EXPECT_TRUE(back.RemovedData());

  // The flag is read as zero or not zero, so 7 also means removed.
  bytes[120] = 7;
  QDataStream again(bytes);
  again >> back;
  EXPECT_TRUE(back.RemovedData());
}

TEST(Statistics, SavesTheXmlElementWithLisBeforeLrs) {
  Statistics s = statisticsOf({1, 2, 3, 4, Lis, Lrs, Lrs});
  EXPECT_EQ(savedXml(s).toStdString(),
            "<statistics><sum>10.0</sum><sumSquares>30.0</sumSquares>"
            "<range><minimum>1.0</minimum><maximum>4.0</maximum>"
            "<validMinimum>-1.79769313486231e+308</validMinimum>"
            "<validMaximum>1.79769313486232e+308</validMaximum></range>"
            "<pixelCounts><totalPixels>7</totalPixels><validPixels>4</validPixels>"
            "<nullPixels>0</nullPixels><lisPixels>1</lisPixels><lrsPixels>2</lrsPixels>"
            "<hisPixels>0</hisPixels><hrsPixels>0</hrsPixels>"
            "<underRangePixels>0</underRangePixels><overRangePixels>0</overRangePixels>"
            "</pixelCounts><removedData>No</removedData></statistics>");

  // The raw starting extremes are written, the largest double as minimum and its negative as
  // maximum, not the Null that the getters answer.
  Statistics empty;
  QString text = savedXml(empty);
  EXPECT_TRUE(text.contains("<minimum>1.79769313486232e+308</minimum>"
                            "<maximum>-1.79769313486232e+308</maximum>"));
}

TEST(Statistics, ReadsItsXmlElementBackInsideADocument) {
  Statistics s;
  s.SetValidRange(-5.0, 50.0);
  const double values[] = {1.25, 2.5, 60.0, His, Null};
  s.AddData(values, 5);

  XmlStackedHandlerReader reader;
  DocumentHandler document;
  reader.pushContentHandler(&document);
  // The second minimum element comes after the end of the statistics element. It must reach the
  // document handler again and must not overwrite the 1.25 already read.
  ASSERT_TRUE(parse(reader, "<project><other>9</other>" + savedXml(s) +
                            "<after><minimum>3</minimum></after></project>"));
  ASSERT_TRUE(document.statistics);
  EXPECT_EQ(fields(*document.statistics), fields(s));
  EXPECT_EQ(document.statistics->parent(), nullptr);
  EXPECT_EQ(document.seen, (QStringList{"project", "other", "after", "minimum"}));
}

TEST(Statistics, XmlFieldsAreMatchedByNameAndMissingOnesKeepDefaults) {
  XmlStackedHandlerReader reader;
  Statistics s(nullptr, &reader, nullptr);
  // Nesting does not matter, so validPixels is found inside an unrelated element, while an empty
  // element leaves its field at the default.
  ASSERT_TRUE(parse(reader, "<statistics><sum>12.5</sum><deep><validPixels>3</validPixels></deep>"
                            "<unknown>x</unknown><maximum></maximum></statistics>"));
  EXPECT_EQ(s.Sum(), 12.5);
  EXPECT_EQ(s.ValidPixels(), 3);
  EXPECT_EQ(s.TotalPixels(), 0);
  EXPECT_EQ(s.SumSquare(), 0.0);
  // The three valid pixels just read are what let Maximum() show the untouched starting value;
  // with a count of zero it would answer Null.
  EXPECT_EQ(s.Maximum(), -DBL_MAX);
  EXPECT_EQ(s.ValidMinimum(), ValidMinimum);
  EXPECT_FALSE(s.RemovedData());
}

TEST(Statistics, XmlValidRangeIsTakenAsRead) {
  XmlStackedHandlerReader reader;
  Statistics s(nullptr, &reader, nullptr);
  // SetValidRange() would refuse 9 to 1, but limits from a document are stored without that check.
  ASSERT_TRUE(parse(reader, "<statistics><validMinimum>9</validMinimum>"
                            "<validMaximum>1</validMaximum><removedData>Yes</removedData>"
                            "</statistics>"));
  EXPECT_EQ(s.ValidMinimum(), 9.0);
  EXPECT_EQ(s.ValidMaximum(), 1.0);
  EXPECT_TRUE(s.RemovedData());
}

TEST(Statistics, XmlConversionAndParseFailuresPropagate) {
  XmlStackedHandlerReader reader;
  Statistics s(nullptr, &reader, nullptr);
  // A value that cannot be converted throws out of parse(), whereas malformed XML, as in the
  // missing end tag below, is reported by a false result.
  expectError([&] { parse(reader, "<statistics><sum>abc</sum></statistics>"); },
              IException::UnclassifiedError, "Failed to convert string [abc] to a double");

  XmlStackedHandlerReader broken;
  Statistics t(nullptr, &broken, nullptr);
  EXPECT_FALSE(parse(broken, "<statistics><sum>1</sum>"));
}

TEST(Statistics, ArrayAndSingleAddsClassifyAlike) {
  // NaN cannot be part of this list: it would make the sums NaN, and the comparison with == would
  // then fail even for equal results.
  const double values[] = {Null, Lis, Lrs, His, Hrs, -INFINITY, INFINITY, ValidMinimum, -3.0,
                           0.0, 2.5, 9.75, 10.0, 10.5, -0.5, 1e300, -1e300, 4.0};
  const unsigned int count = sizeof(values) / sizeof(values[0]);
  for (auto range : {std::make_pair(ValidMinimum, DBL_MAX), std::make_pair(0.0, 10.0)}) {
    Statistics one;
    Statistics many;
    one.SetValidRange(range.first, range.second);
    many.SetValidRange(range.first, range.second);
    for (double v : values) one.AddData(v);
    many.AddData(values, count);
    // A length of zero must change nothing, not even the total.
    many.AddData(values, 0);
    EXPECT_EQ(fields(many), fields(one)) << range.first;
  }
}
