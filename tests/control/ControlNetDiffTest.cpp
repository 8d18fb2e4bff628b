/*
 * Compares pairs of control network files and checks the PVL report of their differences, mostly
 * as exact text. Networks come from two sources: the fixture's write builds one in memory and
 * stores it as binary or PVL, while version4, point and measureGroup put together PVL text for
 * values that are easier to set by hand. A ControlNetDiff made from a definition follows its
 * Tolerances or IgnoreKeys group; one made without compares plainly. Line and date have fixed
 * defaults, so a test's differences are the ones it asks for.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <QString>
#include <QStringList>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetDiff.h"
#include "ControlPoint.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The line is fixed at 50 to agree with the one in measureGroup, so a stored network and a
  // hand-written one can be compared without a difference there.
  ControlMeasure *measure(const QString &serial, double sample, const QString &date) {
    ControlMeasure *m = new ControlMeasure;
    m->SetCubeSerialNumber(serial);
    m->SetCoordinate(sample, 50.0);
    m->SetDateTime(date);
    return m;
  }

  QString text(Pvl &pvl) {
    std::ostringstream out;
    out << pvl;
    return QString::fromStdString(out.str());
  }

  // Parses the text just as a definition file would be read, which lets a test state its
  // tolerances or ignored keywords inline.
  Pvl definition(const QString &text) {
    Pvl pvl;
    std::istringstream in(text.toStdString());
    in >> pvl;
    return pvl;
  }

  class NetworkComparison : public ::testing::Test {
    protected:
      //! One network "first": P1 with a measure in S1 at the sample given.
      QString write(const QString &name, double sample, bool pvl = false,
                    const QString &date = "2020-01-01T00:00:00") {
        ControlNet net;
        net.SetNetworkId("first");
        net.SetTarget("Mars");
        ControlPoint *point = new ControlPoint("P1");
        point->Add(measure("S1", sample, date));
        net.AddPoint(point);
        const QString path = m_folder.path() + "/" + name;
        // The flag picks the stored form, PVL when true and binary otherwise; the network's
        // content is the same in both.
        net.Write(path, pvl);
        return path;
      }

      Pvl compare(ControlNetDiff &differ, const QString &first, const QString &second) {
        FileName one(first), two(second);
        return differ.compare(one, two);
      }

      TemporaryFolder m_folder;
  };
}

TEST_F(NetworkComparison, AFileWithItselfAndOneStoredInAnotherFormDifferOnlyInName) {
  const QString binary = write("a.net", 100.25);
  const QString pvl = write("b.pvl", 100.25, true);
  ControlNetDiff differ;
  Pvl same = compare(differ, binary, binary);
  // Even the Filename keyword is missing when both names are equal, so an empty Differences object
  // means no difference at all.
  EXPECT_EQ("Object = Differences\nEnd_Object\nEnd", text(same).trimmed());

  Pvl forms = compare(differ, binary, pvl);
  // The report shows the names without their folder, so the expected text does not depend on where
  // the temporary folder lies.
  EXPECT_EQ("Object = Differences\n  Filename = (a.net, b.pvl)\nEnd_Object\nEnd",
            text(forms).trimmed());

  // Listing Filename under IgnoreKeys removes the one difference left between the two forms, and
  // the report becomes empty.
  Pvl ignoring = definition("Group = IgnoreKeys\n  Filename = yes\nEnd_Group\n");
  ControlNetDiff ignorer(ignoring);
  Pvl nothing = compare(ignorer, binary, pvl);
  EXPECT_EQ("Object = Differences\nEnd_Object\nEnd", text(nothing).trimmed());
}

namespace {
  //! A version-4 PVL network of the given points.
  QByteArray version4(const QString &points, const QString &description = "D") {
    // The points are inserted before End_Object and so must be complete ControlPoint objects, as
    // point returns them.
    return ("Object = ControlNetwork\n"
            "  NetworkId = N\n  TargetName = Mars\n  UserName = U\n  Created = C\n"
            "  LastModified = L\n  Description = " + description + "\n  Version = 4\n" +
            points + "End_Object\nEnd\n")
        .toUtf8();
  }

  QString point(const QString &id, const QString &type, const QString &measures) {
    return "  Object = ControlPoint\n    PointType = " + type + "\n    PointId = " + id + "\n" +
           measures + "  End_Object\n";
  }

  // The sample is passed as text and not as a number, so that a test can also write nan.
  QString measureGroup(const QString &serial, const QString &sample,
                       const QString &date = "2020-01-01T00:00:00") {
    return "    Group = ControlMeasure\n      SerialNumber = " + serial +
           "\n      MeasureType = Candidate\n      Sample = " + sample + "\n      Line = 50\n"
           "      DateTime = " + date + "\n    End_Group\n";
  }
}

TEST_F(NetworkComparison, PointsMeasuresAndKeywordsAreReportedInOrderUnderTolerances) {
  const QString first = m_folder.writeFile(
      "first.pvl",
      version4(point("P1", "Free", measureGroup("S1", "100.25")) +
               point("P2", "Free", measureGroup("S1", "7")) +
               point("a1", "Free", measureGroup("S1", "1"))));
  // Against the first file, P1 has a moved sample, a later date and a second measure, P2 has
  // another type, Z9 replaces a1, and the description is changed. The date and the description do
  // not appear in the report.
  const QString second = m_folder.writeFile(
      "second.pvl",
      version4(point("P1", "Free",
                     measureGroup("S1", "100.5", "2021-05-05T00:00:00") +
                         measureGroup("S2", "3")) +
                   point("P2", "Fixed", measureGroup("S1", "7")) +
                   point("Z9", "Free", measureGroup("S1", "1")),
               "Other"));
  Pvl tolerances = definition("Group = Tolerances\n  Sample = 0.1\nEnd_Group\n");
  ControlNetDiff differ(tolerances);
  Pvl report = compare(differ, first, second);
  // Points come in order of id, with capitals before small letters, so Z9 from the second file
  // precedes a1 from the first. S1's samples differ by 0.25, beyond the tolerance of 0.1, which is
  // added as a third value. N/A stands for the side that lacks a point or measure, and such an
  // entry gives the id or serial number alone. P2 has no Measure group because its measures agree.
  EXPECT_EQ("Object = Differences\n"
            "  Filename = (first.pvl, second.pvl)\n"
            "\n"
            "  Object = Point\n"
            "    PointId  = P1\n"
            "    Measures = (1, 2)\n"
            "\n"
            "    Group = Measure\n"
            "      SerialNumber = S1\n"
            "      Sample       = (100.25, 100.5, 0.1)\n"
            "    End_Group\n"
            "\n"
            "    Group = Measure\n"
            "      SerialNumber = (N/A, S2)\n"
            "    End_Group\n"
            "  End_Object\n"
            "\n"
            "  Object = Point\n"
            "    PointId   = P2\n"
            "    PointType = (Free, Fixed)\n"
            "  End_Object\n"
            "\n"
            "  Object = Point\n"
            "    PointId = (N/A, Z9)\n"
            "  End_Object\n"
            "\n"
            "  Object = Point\n"
            "    PointId = (a1, N/A)\n"
            "  End_Object\n"
            "End_Object\n"
            "End",
            text(report).trimmed());

  // Within the tolerance, or exactly at it, a value is not reported; without one any text is.
  const QString near = m_folder.writeFile(
      "near.pvl", version4(point("P1", "Free", measureGroup("S1", "100.35"))));
  // Lies 0.1 below the sample in near.pvl, which is the tolerance given to differ.
  const QString base = m_folder.writeFile(
      "base.pvl", version4(point("P1", "Free", measureGroup("S1", "100.25"))));
  Pvl within = compare(differ, base, near);
  EXPECT_FALSE(within.findObject("Differences").hasObject("Point")) << text(within).toStdString();
  // A value that is not a number differs from every number, whatever the
  // tolerance, and not from another that is not one.
  const QString unknown = m_folder.writeFile(
      "unknown.pvl", version4(point("P1", "Free", measureGroup("S1", "nan"))));
  Pvl toUnknown = compare(differ, base, unknown);
  ASSERT_TRUE(toUnknown.findObject("Differences").hasObject("Point"))
      << text(toUnknown).toStdString();
  // Looks at the first Measure group of the first Point reported; the assertion before it ensures
  // that there is a Point to find.
  const PvlKeyword &lost =
      toUnknown.findObject("Differences").findObject("Point").group(0)["Sample"];
  // The size checks turn missing values into empty strings, so a shorter keyword fails the
  // comparison without an index out of range.
  EXPECT_EQ(QStringList({"100.25", "nan", "0.1"}),
            QStringList({lost[0], lost.size() > 1 ? lost[1] : "", lost.size() > 2 ? lost[2] : ""}));
  // NaN is unequal to itself as a double, so a bare numeric comparison would not do to find these
  // two equal.
  Pvl bothUnknown = compare(differ, unknown, unknown);
  EXPECT_FALSE(bothUnknown.findObject("Differences").hasObject("Point"))
      << text(bothUnknown).toStdString();
  // Without a definition the same pair, 100.25 and 100.35, is reported, and the keyword holds two
  // values because there is no tolerance to add as a third.
  ControlNetDiff plain;
  Pvl anyText = compare(plain, base, near);
  const PvlKeyword &sample =
      anyText.findObject("Differences").findObject("Point").group(0)["Sample"];
  ASSERT_EQ(2, sample.size());
  EXPECT_EQ("100.35", sample[1]);
}

TEST_F(NetworkComparison, FilesOfTwoVersionsAndATextKeywordWithATolerance) {
  const QString binary = write("binary.net", 100.25);
  const QString text4 = m_folder.writeFile(
      "text4.pvl", version4(point("P1", "Free", measureGroup("S1", "100.25"))));
  ControlNetDiff differ;
  // Sample, line, target and point type agree between the two files. What remains is the network
  // id and the chooser names, which the binary file gives as Unknown; for the text file the point
  // shows Null and the measure N/A.
  Pvl report = compare(differ, binary, text4);
  // Network keywords besides the id and target are not compared (users, dates, versions).
  EXPECT_EQ("Object = Differences\n"
            "  Filename  = (binary.net, text4.pvl)\n"
            "  NetworkId = (first, N)\n"
            "\n"
            "  Object = Point\n"
            "    PointId     = P1\n"
            "    ChooserName = (Unknown, Null)\n"
            "\n"
            "    Group = Measure\n"
            "      SerialNumber = S1\n"
            "      ChooserName  = (Unknown, N/A)\n"
            "    End_Group\n"
            "  End_Object\n"
            "End_Object\n"
            "End",
            text(report).trimmed());

  // A tolerance makes its keyword compare as a number. Free cannot be converted, so the comparison
  // raises even though the point types are the same in both files.
  Pvl tolerances = definition("Group = Tolerances\n  PointType = 1\nEnd_Group\n");
  ControlNetDiff numeric(tolerances);
  expectError([&] { compare(numeric, binary, text4); }, IException::UnclassifiedError,
              "Failed to convert string [Free] to a double");

  // A tolerance that is not a number is none: no difference lies beyond it.
  for (const char *notANumber : {"NaN", "nan"}) {
    Pvl unknown = definition(QString("Group = Tolerances\n  Sample = %1\nEnd_Group\n")
                                 .arg(notANumber));
    // The error comes from the constructor, before any file is compared, and quotes the value as
    // it was spelled. As a measure's sample, nan is accepted and compared; as a tolerance it is
    // refused.
    expectError([&] { ControlNetDiff refused(unknown); }, IException::UnclassifiedError,
                QString("Failed to convert string [%1] to a double").arg(notANumber));
  }
}
