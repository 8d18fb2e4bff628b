/*
 * Reads a control network from a binary or a PVL text file into version 2 binary messages, and
 * writes such messages back as binary or as text. Older text is first edited in place, one version
 * step at a time, until it reaches version 4; a version 1 binary is turned into text and takes the
 * same path, while a version 2 binary is read directly. The final conversion takes keywords out of
 * the PVL as it copies them, so what remains in a measure can be recognised as logged data. The
 * readers hand back a raw pointer that the caller owns.
 */
#include "ControlNetVersioner.h"

#include <cmath>
#include <memory>
#include <sstream>

#include <QSaveFile>

#include "ControlCovariance.h"
#include "ControlMeasureLogData.h"
#include "ControlNetFileInput.h"
#include "ControlNetFileV0001.h"
#include "ControlNetFileV0002.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetPvlRendering.h"
#include "Displacement.h"
#include "Distance.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "Message.h"
#include "NaifStatus.h"
#include "Pvl.h"
#include "PvlFileReading.h"
#include "PvlFormat.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "PvlWriteScope.h"
#include "SurfacePoint.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    using Point = ControlPointFileEntryV0002;
    using Measure = ControlPointFileEntryV0002_Measure;

    //! The first keyword of the name, or the end of the container.
    PvlContainer::PvlKeywordIterator keywordNamed(PvlContainer &container, const QString &name) {
      return container.findKeyword(name, container.begin(), container.end());
    }


    // Turns the iterator into an index, because deletion goes by position. The iterator must not
    // be used afterwards, so callers take the value out of the keyword first.
    void deleteAt(PvlContainer &container, PvlContainer::PvlKeywordIterator keyword) {
      container.deleteKeyword(static_cast<int>(keyword - container.begin()));
    }


    //! Text of a PVL value as the 8-bit bytes of a message field.
    std::string bytesOf(const QString &text) {
      return toEightBit(text).toStdString();
    }


    // Moves a yes/no keyword into a message field. Only "true" and "yes", in either case, call the
    // setter: "Yes" sets the field, while "False" is removed from the container and leaves the
    // field unset, the same result as an absent keyword.
    template <typename Message>
    void copyFlag(PvlContainer &container, const QString &name, Message &message,
                  void (Message::*setter)(bool)) {
      PvlContainer::PvlKeywordIterator keyword = keywordNamed(container, name);
      if (keyword == container.end()) {
        return;
      }
      // This is a copy, since the next line deletes the keyword that holds the text.
      const QString value = (*keyword)[0].toLower();
      deleteAt(container, keyword);
      if (value == "true" || value == "yes") {
        (message.*setter)(true);
      }
    }


    // Moves a numeric keyword into a message field. An absent keyword leaves the field unset,
    // whereas a value of 0 does set it, so the two stay distinguishable. The first value is used
    // and its unit is not looked at.
    template <typename Message>
    void copyNumber(PvlContainer &container, const QString &name, Message &message,
                    void (Message::*setter)(double)) {
      PvlContainer::PvlKeywordIterator keyword = keywordNamed(container, name);
      if (keyword == container.end()) {
        return;
      }
      // Converted before the deletion: text that is not a number raises an error here, with the
      // keyword still in the container.
      const double value = toDouble((*keyword)[0]);
      deleteAt(container, keyword);
      (message.*setter)(value);
    }


    // Moves a text keyword into a message field. Unlike a false flag, an empty text still calls
    // the setter, so the field then counts as present.
    template <typename Message>
    void copyText(PvlContainer &container, const QString &name, Message &message,
                  void (Message::*setter)(const std::string &)) {
      PvlContainer::PvlKeywordIterator keyword = keywordNamed(container, name);
      if (keyword == container.end()) {
        return;
      }
      const std::string value = bytesOf((*keyword)[0]);
      deleteAt(container, keyword);
      (message.*setter)(value);
    }


    /**
     * A point type of the text: the three the writer writes, and the older
     * Tie and the empty type, which are free points. Any other text is
     * refused rather than read as a free point, which would silently
     * release a fixed or constrained one.
     */
    Point::PointType pointTypeNamed(const QString &text, const Point &point) {
      if (text == "Fixed") return Point::Fixed;
      if (text == "Constrained") return Point::Constrained;
      if (text == "Free" || text == "Tie" || text.isEmpty()) return Point::Free;
      throw IException(IException::IoError,
                       "Invalid PointType [" + text + "] of control point [" +
                           fromEightBit(point.id().c_str()) + "]",
                       TAVI_FILEINFO);
    }


    // The match is exact, including case, and unknown text is an error rather than None.
    // "Ellipsoid" and "DEM" are refused here although the enumeration has them, because they
    // describe a radius and not a surface position.
    Point::AprioriSource surfacePointSourceNamed(const QString &text) {
      if (text == "None") return Point::None;
      if (text == "User") return Point::User;
      if (text == "AverageOfMeasures") return Point::AverageOfMeasures;
      if (text == "Reference") return Point::Reference;
      if (text == "Basemap") return Point::Basemap;
      if (text == "BundleSolution") return Point::BundleSolution;
      throw IException(IException::UserError, "Invalid AprioriXYZSource [" + text + "]",
                       TAVI_FILEINFO);
    }


    // Shares its enumeration with the surface point sources but accepts a different set:
    // "Ellipsoid" and "DEM" are valid here, "Reference" and "Basemap" are not.
    Point::AprioriSource radiusSourceNamed(const QString &text) {
      if (text == "None") return Point::None;
      if (text == "User") return Point::User;
      if (text == "AverageOfMeasures") return Point::AverageOfMeasures;
      if (text == "Ellipsoid") return Point::Ellipsoid;
      if (text == "DEM") return Point::DEM;
      if (text == "BundleSolution") return Point::BundleSolution;
      throw IException(IException::UserError, "Invalid AprioriRadiusSource, [" + text + "]",
                       TAVI_FILEINFO);
    }


    // Ignores case, unlike the point type and the source names. It knows the four current types;
    // version 1 names such as "estimated" must already have been replaced by
    // upgradeVersion1Measure.
    Measure::MeasureType measureTypeNamed(const QString &text) {
      const QString lower = text.toLower();
      if (lower == "candidate") return Measure::Candidate;
      if (lower == "manual") return Measure::Manual;
      if (lower == "registeredpixel") return Measure::RegisteredPixel;
      if (lower == "registeredsubpixel") return Measure::RegisteredSubPixel;
      throw IException(IException::IoError, "Unknown measure type [" + lower + "]",
                       TAVI_FILEINFO);
    }


    //! Positions 0 to 5 of a covariance keyword; one of fewer values is refused naming the point.
    void copyCovariance(const PvlObject &object, const QString &name, const Point &point,
                        google::protobuf::RepeatedField<double> &values) {
      if (!object.hasKeyword(name)) {
        return;
      }
      const PvlKeyword &keyword = object.findKeyword(name);
      // This check has to come before the loop, which reads six positions without testing the
      // size.
      ControlNetPvlRendering::requireCovariance(name, keyword.size(),
                                                fromEightBit(point.id().c_str()));
      for (int i = 0; i < 6; ++i) {
        values.Add(toDouble(keyword[i]));
      }
    }


    // Builds one measure and empties its group on the way. The copies must come before the loop at
    // the end, which takes each keyword still in the group for logged data. The position is the
    // index of the group within its point, and the point is passed in because the reference is
    // stored there as an index, not in the measure.
    Measure measureOf(PvlGroup &group, int position, Point &point) {
      Measure measure;
      using Text = void (Measure::*)(const std::string &);
      // The generated string setters are overloaded, so the cast names the one to pass; the number
      // and flag setters need none.
      ControlNetVersioner::Copy(group, "SerialNumber", measure,
                                static_cast<Text>(&Measure::set_serialnumber));
      ControlNetVersioner::Copy(group, "ChooserName", measure,
                                static_cast<Text>(&Measure::set_choosername));
      ControlNetVersioner::Copy(group, "Sample", measure, &Measure::set_sample);
      ControlNetVersioner::Copy(group, "Line", measure, &Measure::set_line);
      ControlNetVersioner::Copy(group, "SampleResidual", measure, &Measure::set_sampleresidual);
      ControlNetVersioner::Copy(group, "LineResidual", measure, &Measure::set_lineresidual);
      ControlNetVersioner::Copy(group, "DateTime", measure,
                                static_cast<Text>(&Measure::set_datetime));
      ControlNetVersioner::Copy(group, "Diameter", measure, &Measure::set_diameter);
      ControlNetVersioner::Copy(group, "EditLock", measure, &Measure::set_editlock);
      ControlNetVersioner::Copy(group, "Ignore", measure, &Measure::set_ignore);
      ControlNetVersioner::Copy(group, "TrueupRejected", measure, &Measure::set_trueuprejected);
      ControlNetVersioner::Copy(group, "AprioriSample", measure, &Measure::set_apriorisample);
      ControlNetVersioner::Copy(group, "AprioriLine", measure, &Measure::set_aprioriline);
      ControlNetVersioner::Copy(group, "SampleSigma", measure, &Measure::set_samplesigma);
      ControlNetVersioner::Copy(group, "LineSigma", measure, &Measure::set_linesigma);

      // Only "true" marks the reference; "yes" does not count here. When several measures are
      // marked, the last one wins, as each overwrites the index. The keyword is deleted whatever
      // its value, so that it does not reach the logged data below.
      PvlContainer::PvlKeywordIterator reference = keywordNamed(group, "Reference");
      if (reference != group.end()) {
        if ((*reference)[0].toLower() == "true") {
          point.set_referenceindex(position);
        }
        deleteAt(group, reference);
      }

      // This refers to the keyword inside the group, so the text has to be used before the keyword
      // is deleted two lines further on.
      PvlKeyword &type = group.findKeyword("MeasureType");
      measure.set_type(measureTypeNamed(type[0]));
      group.deleteKeyword("MeasureType");

      // Whatever is left is logged data.
      for (PvlContainer::ConstPvlKeywordIterator keyword = group.begin(); keyword != group.end();
           ++keyword) {
        // Copying removes the first keyword of a name, so a second one with the same name also
        // arrives here. A keyword that does not form valid log data stops the read instead of
        // being dropped.
        const ControlMeasureLogData log(*keyword);
        if (!log.IsValid()) {
          throw IException(IException::ProgrammerError,
                           "Unhandled or duplicate keywords in control measure [" +
                               keyword->name() + "]",
                           TAVI_FILEINFO);
        }
        *measure.add_log() = log.ToProtocolBuffer();
      }
      return measure;
    }


    // Builds a point with its measures. PointId is copied first, because errors about the point
    // type and the covariances quote the id. Unlike in a measure, keywords left over in the point
    // object are ignored, so the latitudes and sigmas that the version 1 upgrade leaves behind do
    // no harm.
    Point pointOf(PvlObject &object) {
      Point point;
      using Text = void (Point::*)(const std::string &);
      ControlNetVersioner::Copy(object, "PointId", point, static_cast<Text>(&Point::set_id));
      ControlNetVersioner::Copy(object, "ChooserName", point,
                                static_cast<Text>(&Point::set_choosername));
      ControlNetVersioner::Copy(object, "DateTime", point,
                                static_cast<Text>(&Point::set_datetime));
      ControlNetVersioner::Copy(object, "AprioriXYZSourceFile", point,
                                static_cast<Text>(&Point::set_apriorisurfpointsourcefile));
      ControlNetVersioner::Copy(object, "AprioriRadiusSourceFile", point,
                                static_cast<Text>(&Point::set_aprioriradiussourcefile));
      ControlNetVersioner::Copy(object, "TrueupRejected", point, &Point::set_trueuprejected);
      ControlNetVersioner::Copy(object, "EditLock", point, &Point::set_editlock);
      ControlNetVersioner::Copy(object, "Ignore", point, &Point::set_ignore);
      ControlNetVersioner::Copy(object, "AprioriX", point, &Point::set_apriorix);
      ControlNetVersioner::Copy(object, "AprioriY", point, &Point::set_aprioriy);
      ControlNetVersioner::Copy(object, "AprioriZ", point, &Point::set_aprioriz);
      ControlNetVersioner::Copy(object, "AdjustedX", point, &Point::set_adjustedx);
      ControlNetVersioner::Copy(object, "AdjustedY", point, &Point::set_adjustedy);
      ControlNetVersioner::Copy(object, "AdjustedZ", point, &Point::set_adjustedz);
      ControlNetVersioner::Copy(object, "LatitudeConstrained", point,
                                &Point::set_latitudeconstrained);
      ControlNetVersioner::Copy(object, "LongitudeConstrained", point,
                                &Point::set_longitudeconstrained);
      ControlNetVersioner::Copy(object, "RadiusConstrained", point,
                                &Point::set_radiusconstrained);

      // Read with a plain lookup and left in the object, which is possible because a point's
      // leftovers are not examined.
      point.set_type(pointTypeNamed(object.findKeyword("PointType")[0], point));
      // Both source keywords are optional; without one, its field stays unset instead of being
      // given the value None.
      if (object.hasKeyword("AprioriXYZSource")) {
        point.set_apriorisurfpointsource(
            surfacePointSourceNamed(object.findKeyword("AprioriXYZSource")[0]));
      }
      if (object.hasKeyword("AprioriRadiusSource")) {
        point.set_aprioriradiussource(
            radiusSourceNamed(object.findKeyword("AprioriRadiusSource")[0]));
      }
      // An absent matrix leaves the repeated field with no values; a present one adds six.
      copyCovariance(object, "AprioriCovarianceMatrix", point, *point.mutable_aprioricovar());
      copyCovariance(object, "AdjustedCovarianceMatrix", point, *point.mutable_adjustedcovar());

      // Groups become measures in their own order and none is skipped, so the index handed to
      // measureOf equals the measure's index in the message. The reference index relies on this.
      for (int g = 0; g < object.groups(); ++g) {
        *point.add_measures() = measureOf(object.group(g), g, point);
      }

      // Tests whether the fields were set, not what they contain. One measure without a serial
      // number is enough to refuse the point, whereas a point with no measures passes if it has an
      // id.
      bool complete = point.has_id();
      for (const Measure &measure : point.measures()) {
        complete = complete && measure.has_serialnumber();
      }
      if (!complete) {
        throw IException(IException::IoError,
                         "There is missing required information in the control points or measures",
                         TAVI_FILEINFO);
      }
      return point;
    }


    void setValue(PvlContainer &container, const QString &name, const QString &value) {
      container.findKeyword(name).setValue(value);
    }


    // Changes the name in place, so the values stay as they are and the keyword keeps its
    // position. Nothing happens when the old name is absent.
    void renameWhenPresent(PvlContainer &container, const QString &from, const QString &to) {
      PvlContainer::PvlKeywordIterator keyword = keywordNamed(container, from);
      if (keyword != container.end()) {
        keyword->setName(to);
      }
    }


    // Judges a keyword by its first value. The index advances only when a keyword is kept, because
    // a deletion moves the next one into the same position: with values "a", "", "", "b", index 1
    // is deleted twice and "b" is then examined there.
    void removeEmptyKeywords(PvlContainer &container) {
      int i = 0;
      while (i < container.keywords()) {
        if (container[i][0].isEmpty()) {
          container.deleteKeyword(i);
        }
        else {
          ++i;
        }
      }
    }


    // Takes the first value without regard to a unit; the callers decide what it measures, for
    // example meters for a radius.
    double firstNumber(const PvlContainer &container, const QString &name) {
      return toDouble(container.findKeyword(name)[0]);
    }


    // Adds a keyword at the end with 14 digits of precision, the same as the covariance values.
    void appendMeters(PvlContainer &container, const QString &name, const Displacement &value) {
      container += PvlKeyword(name, toString(value.meters(), 14), "meters");
    }


    /**
     * Rectangular keywords from a spherical position of a version-1 point.
     * The radius and the longitude are looked up before the latitude.
     */
    SurfacePoint sphericalPosition(const PvlContainer &point, const QString &latitudeName,
                                   const QString &longitudeName, const QString &radiusName) {
      // Separate statements fix the order of the lookups, which C++ would leave open for arguments
      // of one call. The order decides which keyword is reported when more than one is bad.
      const double radius = firstNumber(point, radiusName);
      const double longitude = firstNumber(point, longitudeName);
      const double latitude = firstNumber(point, latitudeName);
      return SurfacePoint(Latitude(latitude, Angle::Degrees, Latitude::PermitPastPole),
                          Longitude(longitude, Angle::Degrees),
                          Distance(radius, Distance::Meters));
    }


    // The names made here, such as "AprioriX", are the ones that appendCovariance and pointOf look
    // up later.
    void appendPosition(PvlContainer &point, const QString &prefix, const SurfacePoint &position) {
      appendMeters(point, prefix + "X", position.GetX());
      appendMeters(point, prefix + "Y", position.GetY());
      appendMeters(point, prefix + "Z", position.GetZ());
    }


    //! A sigma in meters; an absent, non-positive, too large or NaN one is 10 km.
    double clampedSigma(const PvlContainer &point, const QString &name) {
      if (!point.hasKeyword(name)) {
        return 10000.0;
      }
      const double sigma = firstNumber(point, name);
      // A NaN fails both comparisons and so takes the fallback without a test of its own. A sigma
      // of 250 is kept, while 0, -5 and 25000 each become 10000.
      return (sigma > 0.0 && sigma < 10000.0) ? sigma : 10000.0;
    }


    /**
     * The rectangular covariance of a point's coordinates from its spherical
     * sigmas in meters, appended as six values.
     */
    void appendCovariance(PvlContainer &point, const QString &prefix, const QString &name,
                          double latitudeSigma, double longitudeSigma, double radiusSigma,
                          const Distance &equatorial, const Distance &polar) {
      // The coordinates are read back from the point under the prefix, so they must have been
      // appended or renamed before this is called. Radii, coordinates and sigmas are all in place
      // before the rectangular matrix is asked for. The equatorial radius serves for both
      // equatorial axes.
      SurfacePoint position;
      position.SetRadii(equatorial, equatorial, polar);
      const double z = firstNumber(point, prefix + "Z");
      const double y = firstNumber(point, prefix + "Y");
      const double x = firstNumber(point, prefix + "X");
      position.SetRectangular(Displacement(x, Displacement::Meters),
                              Displacement(y, Displacement::Meters),
                              Displacement(z, Displacement::Meters));
      position.SetSphericalSigmasDistance(Distance(latitudeSigma, Distance::Meters),
                                          Distance(longitudeSigma, Distance::Meters),
                                          Distance(radiusSigma, Distance::Meters));
      PvlKeyword covariance(name);
      // The upper triangle of the 3 by 3 matrix has 3 + 2 + 1 = 6 values, the number that
      // copyCovariance reads.
      for (double value : ControlCovariance::upperTriangle(position.GetRectangularMatrix())) {
        covariance.addValue(toString(value, 14));
      }
      point += covariance;
    }


    // Turns the conversion error into an answer, so that an unmeasured measure with missing or
    // unreadable coordinates can be repaired instead of ending the read.
    bool convertsToNumber(const PvlContainer &measure, const QString &name) {
      if (!measure.hasKeyword(name)) {
        return false;
      }
      try {
        toDouble(measure.findKeyword(name)[0]);
        return true;
      }
      catch (IException &) {
        return false;
      }
    }


    // Brings one measure to the current type and keyword names. Types that match none of the old
    // names, such as "Manual", stay as they are and are checked later by measureTypeNamed.
    void upgradeVersion1Measure(PvlGroup &measure) {
      PvlContainer::PvlKeywordIterator type = keywordNamed(measure, "MeasureType");
      if (type != measure.end()) {
        const QString old = (*type)[0].toLower();
        if (old == "estimated" || old == "unmeasured") {
          // An unmeasured measure keeps its coordinates only if both are numbers. With Sample
          // "12.5" and no Line, both become 0.0 and the measure is ignored, so the made-up
          // position is not used as a real one. An estimated measure gets no such repair.
          if (old == "unmeasured" &&
              !(convertsToNumber(measure, "Sample") && convertsToNumber(measure, "Line"))) {
            measure.addKeyword(PvlKeyword("Sample", "0.0"), PvlContainer::Replace);
            measure.addKeyword(PvlKeyword("Line", "0.0"), PvlContainer::Replace);
            measure.addKeyword(PvlKeyword("Ignore", toString(true)), PvlContainer::Replace);
          }
          // Looks the keyword up by name again, since the keywords added above may have made the
          // iterator invalid.
          setValue(measure, "MeasureType", "Candidate");
        }
        else if (old == "automatic" || old == "validatedmanual" || old == "automaticpixel") {
          setValue(measure, "MeasureType", "RegisteredPixel");
        }
        else if (old == "validatedautomatic" || old == "automaticsubpixel") {
          setValue(measure, "MeasureType", "RegisteredSubPixel");
        }
      }

      renameWhenPresent(measure, "ErrorSample", "SampleResidual");
      renameWhenPresent(measure, "ErrorLine", "LineResidual");
      // Runs after the renames so that it also sees the old names: ErrorSample = 0.0 has become
      // SampleResidual = 0.0 and is deleted here. The field then stays unset instead of holding a
      // zero.
      for (const char *name : {"SampleResidual", "LineResidual", "Diameter"}) {
        PvlContainer::PvlKeywordIterator keyword = keywordNamed(measure, name);
        if (keyword != measure.end() && toDouble((*keyword)[0]) == 0.0) {
          deleteAt(measure, keyword);
        }
      }
      // No message field takes these two, so if they stayed they would be tried as logged data in
      // measureOf.
      for (const char *name : {"ErrorMagnitude", "ZScore"}) {
        PvlContainer::PvlKeywordIterator keyword = keywordNamed(measure, name);
        if (keyword != measure.end()) {
          deleteAt(measure, keyword);
        }
      }
      removeEmptyKeywords(measure);
    }


    // Brings one point and its measures to version 2. The order matters: positions are made
    // rectangular first, the covariances are computed from those positions, and the constraint
    // flags then depend on whether an a priori covariance exists.
    void upgradeVersion1Point(PvlObject &point, const Distance &equatorial,
                              const Distance &polar) {
      PvlContainer::PvlKeywordIterator held = keywordNamed(point, "Held");
      // The comparison is exact, so only "True" counts. The "Ground" type set here is an
      // intermediate name that the later version steps replace.
      if (held != point.end() && (*held)[0] == "True") {
        setValue(point, "PointType", "Ground");
      }
      renameWhenPresent(point, "AprioriLatLonSource", "AprioriXYZSource");
      renameWhenPresent(point, "AprioriLatLonSourceFile", "AprioriXYZSourceFile");

      if (point.hasKeyword("AprioriLatitude")) {
        appendPosition(point, "Apriori",
                       sphericalPosition(point, "AprioriLatitude", "AprioriLongitude",
                                         "AprioriRadius"));
      }
      // The adjusted position also serves as the a priori one when the point has no a priori
      // latitude. The spherical keywords are not removed, which is why the test on AprioriLatitude
      // still works here.
      if (point.hasKeyword("Latitude")) {
        const SurfacePoint adjusted = sphericalPosition(point, "Latitude", "Longitude", "Radius");
        appendPosition(point, "Adjusted", adjusted);
        if (!point.hasKeyword("AprioriLatitude")) {
          appendPosition(point, "Apriori", adjusted);
        }
      }
      // Covers points that carry rectangular coordinates already. It must come before the adjusted
      // covariance, which reads AdjustedX, AdjustedY and AdjustedZ.
      renameWhenPresent(point, "X", "AdjustedX");
      renameWhenPresent(point, "Y", "AdjustedY");
      renameWhenPresent(point, "Z", "AdjustedZ");

      const char *const aprioriSigmas[3] = {"AprioriSigmaLatitude", "AprioriSigmaLongitude",
                                            "AprioriSigmaRadius"};
      const char *const constrained[3] = {"LatitudeConstrained", "LongitudeConstrained",
                                          "RadiusConstrained"};
      // One sigma is enough to produce a full matrix; missing ones count as 10 km, which is
      // practically no constraint. Latitude 20 and radius 50 without a longitude give 20, 10000
      // and 50 meters.
      if (point.hasKeyword(aprioriSigmas[0]) || point.hasKeyword(aprioriSigmas[1]) ||
          point.hasKeyword(aprioriSigmas[2])) {
        double sigmas[3];
        for (int i = 0; i < 3; ++i) {
          sigmas[i] = clampedSigma(point, aprioriSigmas[i]);
          if (point.hasKeyword(aprioriSigmas[i])) {
            point += PvlKeyword(constrained[i], "True");
          }
        }
        appendCovariance(point, "Apriori", "AprioriCovarianceMatrix", sigmas[0], sigmas[1],
                         sigmas[2], equatorial, polar);
      }

      const char *const adjustedSigmas[3] = {"AdjustedSigmaLatitude", "AdjustedSigmaLongitude",
                                             "AdjustedSigmaRadius"};
      if (point.hasKeyword(adjustedSigmas[0]) || point.hasKeyword(adjustedSigmas[1]) ||
          point.hasKeyword(adjustedSigmas[2])) {
        appendCovariance(point, "Adjusted", "AdjustedCovarianceMatrix",
                         clampedSigma(point, adjustedSigmas[0]),
                         clampedSigma(point, adjustedSigmas[1]),
                         clampedSigma(point, adjustedSigmas[2]), equatorial, polar);
      }
      renameWhenPresent(point, "ApostCovarianceMatrix", "AdjustedCovarianceMatrix");

      // Afterwards the point has all three flags. One that is present keeps its value; a missing
      // one follows the a priori matrix, so a point with neither sigmas nor a matrix gets "False"
      // three times.
      for (const char *name : constrained) {
        if (!point.hasKeyword(name)) {
          point += PvlKeyword(name, point.hasKeyword("AprioriCovarianceMatrix") ? "True" : "False");
        }
      }
      removeEmptyKeywords(point);

      for (int g = 0; g < point.groups(); ++g) {
        upgradeVersion1Measure(point.group(g));
      }
    }


    int versionOf(const PvlObject &network) {
      return toInt(network.findKeyword("Version")[0]);
    }


    //! The version chain over a PVL network that is the caller's working copy.
    ControlNetFileV0002 *upgradeAndConvert(Pvl &pvl) {
      // A reference into the caller's PVL: the upgrade steps and the final conversion change that
      // object, so it must be a copy nobody needs afterwards. A network without a Version keyword
      // counts as version 1.
      PvlObject &network = pvl.findObject("ControlNetwork");
      if (!network.hasKeyword("Version")) {
        network += PvlKeyword("Version", "1");
      }

      int version = versionOf(network);
      // Version 1 passes through 2 and 3 to reach 4, and version 4 skips the loop. Other numbers,
      // such as 0 or 5, end in the default case.
      while (version != 4) {
        switch (version) {
          case 1:
            ControlNetVersioner::ConvertVersion1ToVersion2(network);
            break;
          case 2:
            ControlNetVersioner::ConvertVersion2ToVersion3(network);
            break;
          case 3:
            ControlNetVersioner::ConvertVersion3ToVersion4(network);
            break;
          default:
            throw IException(IException::UnclassifiedError,
                             "The Pvl file version [" + toString(version) + "] is not supported",
                             TAVI_FILEINFO);
        }
        // The converters write the new version themselves. Reading it back ensures progress,
        // because a step that left the number unchanged would otherwise repeat without end.
        const int upgraded = versionOf(network);
        if (upgraded == version) {
          throw IException(IException::ProgrammerError,
                           "Cannot update from version [" + toString(version) +
                               "] to any other version",
                           TAVI_FILEINFO);
        }
        version = upgraded;
      }
      return ControlNetVersioner::LatestPvlToBinary(network);
    }


    //! A binary network of either version, its messages read through the open input.
    ControlNetFileV0002 *binaryNetwork(const Pvl &label, ControlNetFileInput &input,
                                       const FileName &file) {
      // The version of the binary format, numbered separately from the PVL versions: binary 2
      // needs no upgrade, while PVL 2 still has two steps to go.
      const PvlGroup &info = label.findObject("ProtoBuffer").findGroup("ControlNetworkInfo");
      const int version = info.hasKeyword("Version") ? toInt(info.findKeyword("Version")[0]) : 1;

      if (version == 1) {
        std::unique_ptr<ControlNetFileV0001> binary(new ControlNetFileV0001);
        binary->Read(label, input, file);
        Pvl network = binary->toPvl();
        // Frees the old messages before the new ones are built, so that a large network is not
        // held in both forms on top of its text.
        binary.reset();
        return upgradeAndConvert(network);
      }
      if (version == 2) {
        std::unique_ptr<ControlNetFileV0002> binary(new ControlNetFileV0002);
        // The smart pointer frees the network if reading throws; release then passes ownership to
        // the caller.
        binary->Read(label, input, file);
        return binary.release();
      }
      throw IException(IException::IoError,
                       "The binary file version [" + toString(version) + "] is not supported",
                       TAVI_FILEINFO);
    }


    /**
     * Writes the text beside the file and renames it over the file once it
     * is whole, so that a failed save leaves the earlier file as it was.
     */
    void writePvlText(Pvl &pvl, const FileName &file) {
      const QString path = file.expanded();
      // The whole text is made in memory before the output is opened, so an error while formatting
      // happens before the file system is touched.
      std::ostringstream text;
      {
        PvlWriteScope scope(pvl);
        text << pvl;
        // The line ending is added only after a terminator, and is taken from the scope's format
        // while the scope still exists.
        if (!pvl.terminator().isEmpty()) {
          text << scope.format().formatEOL().toLatin1().constData();
        }
      }
      const std::string bytes = text.str();

      // Failures give the system's reason beneath the file's name.
      auto failure = [&path](const QString &message, const QFileDevice &output) {
        return IException(IException(IException::IoError, output.errorString(), TAVI_FILEINFO),
                          IException::IoError, message, TAVI_FILEINFO);
      };
      // If this goes out of scope without a commit, as when an error is thrown below, the
      // temporary file is discarded and the target is not replaced.
      QSaveFile output(path);
      if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw failure(Message::FileCreate(path), output);
      }
      // Unbuffered, a write the disk takes in part is asked again for the
      // rest, so that the one that fails leaves its reason (a buffer's flush
      // cut short has none). The flush is checked on its own: the commit
      // renames the file even when its own last flush failed.
      const char *next = bytes.data();
      // If 4096 of 10000 bytes are accepted, the next pass offers the remaining 5904. A result of
      // 0 or -1 ends the loop with bytes left over, which is how the failure is noticed.
      qint64 left = static_cast<qint64>(bytes.size());
      qint64 written = 0;
      while (left > 0 && (written = output.write(next, left)) > 0) {
        next += written;
        left -= written;
      }
      // The tests run from left to right and stop at the first failure, so the commit is not
      // reached when bytes are missing or the flush fails.
      if (left > 0 || !output.flush() || !output.commit()) {
        throw failure("Unable to write PVL to file [" + path + "]", output);
      }
    }
  }


  ControlNetFileV0002 *ControlNetVersioner::Read(const FileName &file) {
    try {
      // The label and the messages are read through one open file, so that
      // a network renamed over the name meanwhile is read whole, the old one
      // or the new. A file that does not open is read by its name, which
      // says why it cannot be.
      const QString path = file.expanded();
      ControlNetFileInput input(path);
      Pvl network;
      if (input.isOpen()) {
        PvlFileReading::readOpenFile(input.descriptor(), path, network);
      }
      else {
        network.read(path);
      }
      // Tested first, because for a binary network the PVL just read is only the label; the
      // messages still have to be read through the same open input.
      if (network.hasObject("ProtoBuffer")) {
        return binaryNetwork(network, input, file);
      }
      // The label read here is a copy no one else sees, so the chain works on it.
      if (network.hasObject("ControlNetwork")) {
        return upgradeAndConvert(network);
      }
      throw IException(IException::IoError, "Could not determine the control network file type",
                       TAVI_FILEINFO);
    }
    catch (IException &e) {
      // Adds the file name on top and keeps the original error beneath it, whichever step raised
      // it.
      throw IException(e, IException::IoError,
                       "Reading the control network [" + file.name() + "] failed",
                       TAVI_FILEINFO);
    }
  }


  void ControlNetVersioner::Write(const FileName &file, const ControlNetFileV0002 &network,
                                  bool pvl) {
    // The text is a local object because writing needs a PVL it may modify, while the network is
    // constant.
    if (pvl) {
      Pvl text = network.toPvl();
      writePvlText(text, file);
    }
    else {
      network.Write(file);
    }
  }


  // For a caller that has the label already. The file is opened here for its messages, and errors
  // pass through without the file name that Read adds.
  ControlNetFileV0002 *ControlNetVersioner::ReadBinaryNetwork(const Pvl &label,
                                                              const FileName &file) {
    ControlNetFileInput input(file.expanded());
    return binaryNetwork(label, input, file);
  }


  // The parameter is taken by value on purpose: the upgrade renames and deletes keywords, and the
  // caller's PVL must not change.
  ControlNetFileV0002 *ControlNetVersioner::ReadPvlNetwork(Pvl pvl) {
    return upgradeAndConvert(pvl);
  }


  void ControlNetVersioner::ConvertVersion1ToVersion2(PvlObject &network) {
    setValue(network, "Version", "2");
    // Raises an error already pending in the toolkit before the radii are looked up, so that it is
    // not reported as an unknown target.
    NaifStatus::CheckErrors();

    PvlKeyword &targetName = network.findKeyword("TargetName");
    // The whole name is replaced, not just the prefix. This has to precede the lookup of the
    // radii, which goes by the target name.
    if (targetName[0].startsWith("MRO/")) {
      targetName.setValue("Mars");
    }

    PvlGroup radii;
    try {
      radii = TProjection::TargetRadii(targetName[0]);
    }
    catch (IException &e) {
      try {
        // Called to deal with an error the failed lookup may have left pending in the toolkit.
        // What it throws is dropped, since the error to report is the one already caught.
        NaifStatus::CheckErrors();
      }
      catch (IException &) {
      }
      throw IException(e, IException::IoError, "The target name is not recognized",
                       TAVI_FILEINFO);
    }
    const Distance equatorial(firstNumber(radii, "EquatorialRadius"), Distance::Meters);
    const Distance polar(firstNumber(radii, "PolarRadius"), Distance::Meters);

    for (int p = 0; p < network.objects(); ++p) {
      upgradeVersion1Point(network.object(p), equatorial, polar);
    }
  }


  // A covariance matrix of either kind makes the point constrained, whatever its type was. As this
  // runs before the step to version 4, a "Ground" point with a matrix becomes "Constrained" and
  // not "Fixed".
  void ControlNetVersioner::ConvertVersion2ToVersion3(PvlObject &network) {
    setValue(network, "Version", "3");
    for (int p = 0; p < network.objects(); ++p) {
      PvlObject &point = network.object(p);
      if (point.hasKeyword("AprioriCovarianceMatrix") ||
          point.hasKeyword("AdjustedCovarianceMatrix")) {
        setValue(point, "PointType", "Constrained");
      }
    }
  }


  // Only the two old names are replaced. Other text stays and is judged by pointTypeNamed during
  // the final conversion.
  void ControlNetVersioner::ConvertVersion3ToVersion4(PvlObject &network) {
    setValue(network, "Version", "4");
    for (int p = 0; p < network.objects(); ++p) {
      PvlKeyword &type = network.object(p).findKeyword("PointType");
      if (type[0] == "Ground") {
        type.setValue("Fixed");
      }
      else if (type[0] == "Tie") {
        type.setValue("Free");
      }
    }
  }


  // Expects a network at version 4. The header keywords are only read, but the points and measures
  // lose the keywords copied from them, so the PVL cannot be converted a second time.
  ControlNetFileV0002 *ControlNetVersioner::LatestPvlToBinary(PvlObject &network) {
    std::unique_ptr<ControlNetFileV0002> file(new ControlNetFileV0002);
    ControlNetFileHeaderV0002 &header = file->HeaderMessage();
    header.set_networkid(bytesOf(network.findKeyword("NetworkId")[0]));
    header.set_targetname(bytesOf(network.findKeyword("TargetName")[0]));
    header.set_created(bytesOf(network.findKeyword("Created")[0]));
    header.set_lastmodified(bytesOf(network.findKeyword("LastModified")[0]));
    header.set_description(bytesOf(network.findKeyword("Description")[0]));
    header.set_username(bytesOf(network.findKeyword("UserName")[0]));

    std::vector<ControlPointFileEntryV0002> &points = file->PointMessages();
    // The number of points is known, so reserving avoids moving finished points, with their
    // measures, as the vector grows.
    points.reserve(static_cast<size_t>(network.objects()));
    for (int p = 0; p < network.objects(); ++p) {
      points.push_back(pointOf(network.object(p)));
    }
    return file.release();
  }


  // The overloads differ in the message and in the setter's argument, so the setter passed by the
  // caller chooses between the flag, number and text rules. In all of them the keyword is removed
  // once copied.
  void ControlNetVersioner::Copy(PvlContainer &container, QString keyName,
                                 ControlPointFileEntryV0002 &point,
                                 void (ControlPointFileEntryV0002::*setter)(bool)) {
    copyFlag(container, keyName, point, setter);
  }


  void ControlNetVersioner::Copy(PvlContainer &container, QString keyName,
                                 ControlPointFileEntryV0002 &point,
                                 void (ControlPointFileEntryV0002::*setter)(double)) {
    copyNumber(container, keyName, point, setter);
  }


  void ControlNetVersioner::Copy(PvlContainer &container, QString keyName,
                                 ControlPointFileEntryV0002 &point,
                                 void (ControlPointFileEntryV0002::*setter)(const std::string &)) {
    copyText(container, keyName, point, setter);
  }


  // The measure overloads follow the same rules as those for points, but here the removal is
  // essential: a keyword left in the group would be read as logged data.
  void ControlNetVersioner::Copy(PvlContainer &container, QString keyName,
                                 ControlPointFileEntryV0002_Measure &measure,
                                 void (ControlPointFileEntryV0002_Measure::*setter)(bool)) {
    copyFlag(container, keyName, measure, setter);
  }


  void ControlNetVersioner::Copy(PvlContainer &container, QString keyName,
                                 ControlPointFileEntryV0002_Measure &measure,
                                 void (ControlPointFileEntryV0002_Measure::*setter)(double)) {
    copyNumber(container, keyName, measure, setter);
  }


  void ControlNetVersioner::Copy(
      PvlContainer &container, QString keyName, ControlPointFileEntryV0002_Measure &measure,
      void (ControlPointFileEntryV0002_Measure::*setter)(const std::string &)) {
    copyText(container, keyName, measure, setter);
  }
}
