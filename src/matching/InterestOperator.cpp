/*
 * Picks reference measures by searching around a start position for the window that rates best.
 * Every search goes through searchWindows, which validates candidate positions, rates the windows
 * cut from one loaded chip, and leaves its result in m_interestAmount and the chip's position.
 * InterestByMeasure turns that into a record in m_results, InterestByPoint compares those records,
 * and FindRefpick applies the winner to the network and logs the outcome. The serial numbers must
 * be read before FindRefpick runs, because cubes are opened through them. m_results is sized anew
 * for each searched point and cleared once that point is logged.
 */
#include "InterestOperator.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <new>

#include <geos/geom/MultiPolygon.h>

#include "Brick.h"
#include "Camera.h"
#include "Chip.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "ImageOverlap.h"
#include "ImagePolygon.h"
#include "PolygonTools.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "UniversalGroundMap.h"

namespace Tavi {
  namespace {
    // A search chip of 2 x 65,535 samples by as many lines would be 32 GB
    // of doubles; the limits keep a definition from asking for that.
    const std::int64_t LargestSide = 65535;
    // The area limit works beside the side limit: 8,192 by 8,192 is exactly 2^26 and passes, while
    // 8,193 by 8,192 fails although both sides are far below 65,535.
    const std::int64_t LargestChip = std::int64_t(1) << 26;

    // The two chooser names differ in the case of one letter. The first marks measures that were
    // searched or checked as part of a locked point, the second marks measures of a skipped point.
    const char *InterestChooser = "Application refpick(interest)";
    const char *SkippedChooser = "Application refpick(Interest)";

    //! The integer part of a coordinate, or "Null" for one that has no pixel.
    QString integerPart(double value) {
      // The test has to come before the cast below, since converting a special or out-of-range
      // double to int is undefined in C++.
      if (!ControlNetValidMeasure::HasPixelPosition(value, 0)) {
        return "Null";
      }
      // The cast truncates rather than rounds, so 120.9 is logged as "120".
      return toString(int(value));
    }

    QString location(double sample, double line) {
      return integerPart(sample) + "," + integerPart(line);
    }

    PvlKeyword number(const QString &name, double value) {
      return PvlKeyword(name, toString(value, 14));
    }

    //! Opens the cube of a serial number through the validator's manager.
    Cube *openCube(CubeManager &manager, SerialNumberList &serialNumbers,
                   const QString &serialNumber) {
      // The manager keeps the cube it returns; callers here use the pointer and do not delete it.
      return manager.OpenCube(serialNumbers.fileName(serialNumber));
    }
  }

  // The defaults go in before Parse because Parse overwrites some of them, and the group is named
  // before Parse appends to it. If Parse throws, the destructor does not run, but the clip polygon
  // is still null then.
  InterestOperator::InterestOperator(Pvl &definition)
      : ControlNetValidMeasure(definition), m_overlaps(false) {
    InitInterestOptions();
    m_operatorGroup = PvlGroup("InterestOptions");
    Parse(definition);
  }

  InterestOperator::~InterestOperator() {
    delete m_clipPolygon;
  }

  // Equality has to count as true: it lets a window that ties with the best one reach the distance
  // test in searchWindows. With a strict comparison the first window found would win regardless of
  // its distance.
  bool InterestOperator::CompareInterests(double first, double second) {
    return first >= second;
  }

  // An override adds its value to the window and to the search chip alike: with 15 samples and a
  // padding of 2, the rated window is 17 samples wide. A negative value makes searchWindows throw.
  int InterestOperator::Padding() {
    return 0;
  }

  // Stores a copy, so the caller's polygon may be destroyed afterwards. The copy is held as a raw
  // pointer that the next call or the destructor deletes, and later searches clip to it until it
  // is replaced.
  void InterestOperator::SetClipPolygon(const geos::geom::MultiPolygon &polygon) {
    delete m_clipPolygon;
    m_clipPolygon = PolygonTools::CopyMultiPolygon(polygon).release();
  }

  // Has to run before SetClipPolygon or the destructor, since both delete whatever m_clipPolygon
  // holds. One sample, one line and zero deltas describe the smallest search, a single candidate.
  void InterestOperator::InitInterestOptions() {
    m_worstInterest = 0.0;
    m_interestAmount = 0.0;
    m_clipPolygon = nullptr;
    m_bestSample = Null;
    m_bestLine = Null;
    m_minimumInterest = 0.0;
    m_overlapsLoaded = false;
    m_deltaSample = 0;
    m_deltaLine = 0;
    m_lines = 1;
    m_samples = 1;
  }

  // Puts the record back to the defaults given in InterestResults, so nothing from an earlier
  // search of that measure survives. The record must already exist; result() throws otherwise.
  void InterestOperator::InitInterestResults(int index) {
    result(index) = InterestResults();
  }


  // The vector is sized by InterestByPoint and emptied by FindRefpick, so a call to
  // InterestByMeasure from elsewhere needs an index that exists at that moment.
  InterestResults &InterestOperator::result(int index) {
    if (index < 0 || size_t(index) >= m_results.size()) {
      throw IException(IException::ProgrammerError,
                       "Index [" + toString(index) + "] is outside the [" +
                           toString(int(m_results.size())) + "] interest results",
                       TAVI_FILEINFO);
    }
    return m_results[size_t(index)];
  }

  // Reads the Operator group and echoes the parsed values into m_operatorGroup, which Operator()
  // hands out. An IException raised inside, including the one for a bad window size, is replaced
  // by a single format error that names the definition file.
  void InterestOperator::Parse(Pvl &definition) {
    m_definitionFileName = definition.fileName();
    try {
      PvlGroup &op = definition.findGroup("Operator", Pvl::Traverse);
      m_operatorGroup += op["Name"];

      auto readInt = [&](const char *name, int &member) {
        member = toInt(op[name][0]);
        m_operatorGroup += PvlKeyword(name, toString(member));
      };
      readInt("Samples", m_samples);
      readInt("Lines", m_lines);
      readInt("DeltaLine", m_deltaLine);
      readInt("DeltaSamp", m_deltaSample);

      m_minimumInterest = toDouble(op["MinimumInterest"][0]);
      m_operatorGroup += PvlKeyword("MinimumInterest", toString(m_minimumInterest, 14));

      // The padding is the concrete operator's and cannot be asked of it
      // while the base is being built; the window's own sizes are checked
      // here and the padded ones before every search.
      const std::int64_t samples = 2 * std::int64_t(m_deltaSample) + m_samples;
      const std::int64_t lines = 2 * std::int64_t(m_deltaLine) + m_lines;
      // The sums are formed in 64 bits because a delta of 1,100,000,000 doubles to 2,200,000,000,
      // more than an int holds. The sides are tested before the product, so the multiplication
      // works on values already known to be at most 65,535.
      if (m_samples < 1 || m_lines < 1 || m_deltaSample < 0 || m_deltaLine < 0 ||
          samples > LargestSide || lines > LargestSide || samples * lines > LargestChip) {
        throw IException(IException::UserError, "Window size out of range", TAVI_FILEINFO);
      }
    }
    catch (IException &) {
      throw IException(IException::UserError,
                       "Improper format for InterestOperator PVL [" + definition.fileName() +
                           "]",
                       TAVI_FILEINFO);
    }
  }

  // Loads one chip around the start, scans the candidate positions and keeps the best rating. The
  // rating goes to m_interestAmount even when the search fails for being below the minimum, so
  // callers can still report it. A null measure selects the validation that takes a position
  // alone; a null record means the measured values are not kept.
  bool InterestOperator::searchWindows(Cube &cube, double startSample, double startLine,
                                       const ControlMeasure *measure, InterestResults *record,
                                       Chip &chip) {
    const int padding = Padding();
    const std::int64_t chipSamples =
        2 * std::int64_t(m_deltaSample) + m_samples + std::int64_t(padding);
    const std::int64_t chipLines = 2 * std::int64_t(m_deltaLine) + m_lines + std::int64_t(padding);
    // Repeats the limits of Parse with the padding included, which can push a definition over
    // them. By now the object is fully built, so Padding() reaches the concrete operator.
    if (padding < 0 || chipSamples > LargestSide || chipLines > LargestSide ||
        chipSamples * chipLines > LargestChip) {
      throw IException(IException::UserError,
                       "Improper format for InterestOperator PVL [" + m_definitionFileName +
                           "]",
                       TAVI_FILEINFO);
    }

    // Size, tack position and clip polygon are all set before Load, which fills the chip from the
    // cube.
    chip.SetSize(int(chipSamples), int(chipLines));
    chip.TackCube(startSample, startLine);
    if (m_clipPolygon != nullptr) {
      chip.SetClipPolygon(*m_clipPolygon);
    }
    chip.Load(cube, 0.0, 1.0, 1);

    auto validate = [&](double sample, double line) {
      return (measure != nullptr ? ValidStandardOptions(sample, line, measure, &cube)
                                 : ValidStandardOptions(sample, line, &cube))
          .isValid();
    };
    // Without a camera, DN or edge option the validation reads the measure
    // alone and never the position: it gives every candidate the same
    // outcome and the same measured values, so one validation serves all.
    const bool positionFree = !m_cameraRequired && !m_dnValidation && !m_edgeValidation;
    // A failure here spares the whole scan. The amount becomes Null so that a rating from an
    // earlier search is not taken for this one.
    if (positionFree && !validate(startSample, startLine)) {
      m_interestAmount = Null;
      return false;
    }

    // Null stands for "nothing rated yet". It is tested explicitly below and is not passed to
    // CompareInterests, so an override need not handle it.
    double bestInterest = Null;
    double bestDistance = 1.7976931348623157e308;
    int bestChipSample = -1;
    int bestChipLine = -1;
    Chip window(m_samples + padding, m_lines + padding);

    const int firstLine = m_lines / 2 + 1;
    const int lastLine = m_lines / 2 + 2 * m_deltaLine + 1;
    const int firstSample = m_samples / 2 + 1;
    const int lastSample = m_samples / 2 + 2 * m_deltaSample + 1;
    for (int line = firstLine; line <= lastLine; line++) {
      for (int sample = firstSample; sample <= lastSample; sample++) {
        chip.SetChipPosition(sample, line);
        const double cubeSample = chip.CubeSample();
        const double cubeLine = chip.CubeLine();

        // Validation comes before Extract and Interest, so a rejected position costs no rating. It
        // also fills the measured members that are copied into the record below.
        if (!positionFree && !validate(cubeSample, cubeLine)) {
          continue;
        }

        chip.Extract(sample, line, window);
        const double interest = Interest(window);
        if (interest == Null ||
            (bestInterest != Null && !CompareInterests(interest, bestInterest))) {
          continue;
        }

        // Equal ratings are settled by distance from the start in cube pixels. If the best so far
        // rates 5.0 at distance 3, another 5.0 at distance 4 is passed over and one at distance 2
        // replaces it; at equal distance the later one in scan order wins.
        const double distance = std::hypot(cubeSample - startSample, cubeLine - startLine);
        if (interest == bestInterest && distance > bestDistance) {
          continue;
        }

        bestInterest = interest;
        bestDistance = distance;
        bestChipSample = sample;
        bestChipLine = line;
        // The angles, DN and resolution are members that the next validation may overwrite, so
        // they are copied while they still belong to this candidate.
        if (record != nullptr) {
          record->emissionAngle = m_emissionAngle;
          record->incidenceAngle = m_incidenceAngle;
          record->dnValue = m_dnValue;
          record->resolution = m_resolution;
          record->valid = true;
        }
      }
    }

    m_interestAmount = bestInterest;
    if (bestInterest == Null || bestInterest < m_minimumInterest) {
      return false;
    }
    // Moves the chip back to the winner, since the scan left it at the last candidate. Callers
    // read the result through CubeSample and CubeLine. A rating other than Null guarantees that
    // both chip indices were set.
    chip.SetChipPosition(bestChipSample, bestChipLine);
    return true;
  }

  // Searches around a bare cube position with no measure involved. The best position is updated on
  // success; after a failure BestSample and BestLine still give the previous result.
  bool InterestOperator::Operate(Cube &cube, UniversalGroundMap &groundMap, int sample,
                                 int line) {
    if (groundMap.camera() == nullptr) {
      throw IException(IException::ProgrammerError,
                       "Cannot run interest on images with no camera. Image " +
                           cube.fileName() + " has no Camera",
                       TAVI_FILEINFO);
    }
    const double previous = m_interestAmount;
    Chip chip;
    if (!searchWindows(cube, sample, line, nullptr, nullptr, chip)) {
      // When the start position cannot be set on the ground map, the earlier amount is restored;
      // otherwise the failed search's amount stays readable through InterestAmount.
      if (!groundMap.SetImage(sample, line)) {
        m_interestAmount = previous;
      }
      return false;
    }
    m_bestSample = chip.CubeSample();
    m_bestLine = chip.CubeLine();
    return true;
  }

  void InterestOperator::Operate(ControlNet &net, QString serialNumberListFile,
                                 QString overlapListFile) {
    // The serial numbers come first because FindRefpick resolves each cube's file name through
    // them. The overlap list is optional; once one is loaded, InterestByPoint clips every search
    // to the point's overlap.
    ReadSerialNumbers(serialNumberListFile);
    if (overlapListFile != "") {
      m_overlaps.ReadImageOverlaps(overlapListFile);
      m_overlapsLoaded = true;
    }
    FindRefpick(net);
  }

  // Fills the record at index and leaves the measure itself unchanged; FindRefpick moves it later.
  // Returns true when a window reached the minimum interest.
  bool InterestOperator::InterestByMeasure(int index, ControlMeasure &measure, Cube &cube) {
    InterestResults &record = result(index);
    record.serialNumber = measure.GetCubeSerialNumber();
    record.originalSample = measure.GetSample();
    record.originalLine = measure.GetLine();

    // A measure without a position (never measured, a special sample) has
    // no start: the search fails as a result.
    if (!HasPixelPosition(measure.GetSample() + 0.5, measure.GetLine() + 0.5)) {
      record.interest = Null;
      record.valid = false;
      return false;
    }
    // Adding 0.5 and truncating rounds to the nearest pixel: 100.4 starts at 100 and 100.6 at 101.
    // The test above used the same sums, so the casts stay in range.
    const int startSample = int(measure.GetSample() + 0.5);
    const int startLine = int(measure.GetLine() + 0.5);

    Chip chip;
    // searchWindows reports through m_interestAmount, so the member is saved, read and put back.
    // The result of a measure search lives in its record, and InterestAmount() keeps the value it
    // had before.
    const double previous = m_interestAmount;
    const bool found = searchWindows(cube, startSample, startLine, &measure, &record, chip);
    const double bestInterest = m_interestAmount;
    m_interestAmount = previous;

    if (found) {
      record.interest = bestInterest;
      record.bestSample = chip.CubeSample();
      record.bestLine = chip.CubeLine();
      // Measured from the rounded start and truncated: a start of 101 and a best sample of 104.7
      // give 3.
      record.deltaSample = std::abs(int(record.bestSample - startSample));
      record.deltaLine = std::abs(int(record.bestLine - startLine));
      return true;
    }

    Camera *camera = nullptr;
    try {
      camera = cube.camera();
    }
    catch (IException &) {
      throw IException(IException::UserError,
                       "Cannot Create Camera for Image:" +
                           m_serialNumbers.fileName(measure.GetCubeSerialNumber()),
                       TAVI_FILEINFO);
    }
    // After a failed search the record describes the start pixel instead of a window: its angles,
    // resolution and DN go to the log, with the rounded start as original location. The interest
    // kept may be Null or a rating below the minimum. If the camera cannot be set there, these
    // fields are left as they were.
    if (camera->SetImage(startSample, startLine)) {
      Brick pixel(cube, 1, 1, 1);
      pixel.SetBasePosition(startSample, startLine, 1);
      cube.read(pixel);
      record.interest = bestInterest;
      record.bestSample = Null;
      record.bestLine = Null;
      record.originalSample = startSample;
      record.originalLine = startLine;
      record.emissionAngle = camera->EmissionAngle();
      record.incidenceAngle = camera->IncidenceAngle();
      record.resolution = camera->PixelResolution();
      record.dnValue = pixel[0];
      record.valid = false;
    }
    return false;
  }

  // Searches the measures that are not ignored and returns the index of the best one, or -1 when
  // none succeeded. Records share their index with the measures. Ties go to the later measure
  // under the default comparison: interests of 3, 7 and 7 give index 2.
  int InterestOperator::InterestByPoint(ControlPoint &point) {
    const geos::geom::MultiPolygon *overlap = nullptr;
    std::unique_ptr<geos::geom::MultiPolygon> ownedOverlap;
    if (m_overlapsLoaded) {
      overlap = FindOverlap(point);
      if (overlap == nullptr) {
        throw IException(IException::UserError,
                         "Unable to find overlap polygon for point [" + point.GetId() + "]",
                         TAVI_FILEINFO);
      }
    }

    // One record per measure, ignored ones included, because FindRefpick later indexes the records
    // by measure. Ignored measures keep the default values.
    m_results.assign(point.GetNumMeasures(), InterestResults());

    double bestInterest = Null;
    int bestIndex = -1;
    for (int i = 0; i < point.GetNumMeasures(); i++) {
      ControlMeasure &measure = *point.GetMeasure(i);
      if (measure.IsIgnored()) {
        continue;
      }
      // One measure's failure leaves it out; exhaustion and faults that are
      // not errors of the work reach the caller.
      try {
        InitInterestResults(i);
        Cube *cube = openCube(m_cubeManager, m_serialNumbers, measure.GetCubeSerialNumber());
        // The overlap is in longitude and latitude while the chip clips in samples and lines, so
        // it is converted again for each cube with that cube's own ground map.
        if (m_overlapsLoaded) {
          UniversalGroundMap groundMap(*cube, UniversalGroundMap::PreferCamera);
          std::unique_ptr<geos::geom::MultiPolygon> clip =
              PolygonTools::LatLonToSampleLine(*overlap, &groundMap);
          SetClipPolygon(*clip);
        }
        if (InterestByMeasure(i, measure, *cube) &&
            (bestInterest == Null || CompareInterests(m_results[i].interest, bestInterest))) {
          bestInterest = m_results[i].interest;
          bestIndex = i;
        }
      }
      catch (const std::bad_alloc &) {
        // std::bad_alloc derives from std::exception, so its handler has to stand before the
        // general one or running out of memory would be swallowed as one measure's failure.
        throw;
      }
      catch (IException &) {
      }
      catch (const std::exception &) {
      }
    }
    return bestIndex;
  }

  // Looks for an overlap with as many images as the point has measures and with all their serial
  // numbers; the first match wins. For a point in images A and B, an overlap of A, B and C is
  // passed over by its size. With no match, the footprints are intersected instead.
  const geos::geom::MultiPolygon *InterestOperator::FindOverlap(ControlPoint &point) {
    for (int i = 0; i < m_overlaps.Size(); i++) {
      const ImageOverlap *overlap = m_overlaps[i];
      if (overlap == nullptr || overlap->Size() != point.GetNumMeasures()) {
        continue;
      }
      bool all = true;
      for (int m = 0; m < point.GetNumMeasures() && all; m++) {
        QString serialNumber = point.GetMeasure(m)->GetCubeSerialNumber();
        all = overlap->HasSerialNumber(serialNumber);
      }
      if (all) {
        return overlap->Polygon();
      }
    }
    // The overlap set's polygons are its own; the footprint intersection is
    // kept here until the next point, so that callers own neither.
    m_footprintOverlap.reset(FindOverlapByImageFootPrint(point));
    // The pointer stays valid until a later call falls back to footprints again, which replaces
    // the polygon behind it.
    return m_footprintOverlap.get();
  }

  // Intersects the footprints one after another, starting from measures 0 and 1, so the point must
  // have at least two measures. Each footprint is copied because the ImagePolygon it comes from
  // ends with the lambda.
  geos::geom::MultiPolygon *InterestOperator::FindOverlapByImageFootPrint(ControlPoint &point) {
    auto footprint = [&](int index) {
      Cube *cube = openCube(m_cubeManager, m_serialNumbers,
                            point.GetMeasure(index)->GetCubeSerialNumber());
      ImagePolygon polygon;
      cube->read(polygon);
      return PolygonTools::CopyMultiPolygon(polygon.Polygons());
    };
    std::unique_ptr<geos::geom::MultiPolygon> first = footprint(0);
    std::unique_ptr<geos::geom::MultiPolygon> second = footprint(1);
    std::unique_ptr<geos::geom::Geometry> intersection =
        PolygonTools::Intersect(first.get(), second.get());
    for (int i = 2; i < point.GetNumMeasures(); i++) {
      std::unique_ptr<geos::geom::MultiPolygon> next = footprint(i);
      intersection = PolygonTools::Intersect(intersection.get(), next.get());
    }
    return PolygonTools::MakeMultiPolygon(intersection.get()).release();
  }

  // Sends each point down one of three paths: skipped with a comment, checked in place because of
  // a lock, or searched and possibly given a new reference. An exception that escapes a point ends
  // the run before the statistics are written.
  void InterestOperator::FindRefpick(ControlNet &net) {
    m_progress.SetText("Choosing Reference by Interest...");
    m_progress.SetMaximumSteps(net.GetNumPoints());
    m_progress.CheckStatus();

    int pointsModified = 0;
    int referencesChanged = 0;
    int measuresModified = 0;

    for (int p = 0; p < net.GetNumPoints(); p++) {
      ControlPoint &point = *net.GetPoint(p);
      // The point's object is written in place in the log; a point the run
      // stops in leaves none behind.
      m_logPvl.addObject(PvlObject("PointDetails"));
      const int detailsIndex = m_logPvl.objects() - 1;
      PvlObject &pointDetails = m_logPvl.object(detailsIndex);
      try {
        // Taken before any change, as the baseline for deciding whether the point and its measures
        // count as modified.
        const ControlPoint original(point);

        pointDetails += PvlKeyword("PointId", point.GetId());

        const int lockedMeasures = point.GetNumLockedMeasures();
        const int measures = point.GetNumMeasures();
        // -1 means no reference, whether the point is empty or the lookup threw. It is logged
        // later as "Not Set".
        int previousReference = -1;
        bool referenceLocked = false;
        if (measures > 0) {
          try {
            previousReference = point.IndexOfRefMeasure();
          }
          catch (IException &) {
            previousReference = -1;
          }
          if (previousReference >= 0) {
            referenceLocked = point.GetMeasure(previousReference)->IsEditLocked();
          }
        }

        // Locked measures without a locked reference cause a skip, while a locked reference leads
        // to the locked path. The search below is therefore reached with no locked measure and no
        // lock on the point.
        const bool skipped = point.IsIgnored() || point.GetType() != ControlPoint::Free ||
                             measures == 0 || (lockedMeasures > 0 && !referenceLocked);
        const bool locked = point.IsEditLocked() || lockedMeasures > 0;

        if (skipped) {
          // The comments are numbered as they are added, so several reasons can stand side by
          // side: an ignored, fixed point without measures gets Comment1 to Comment3.
          int comment = 0;
          auto addComment = [&](const QString &text) {
            pointDetails += PvlKeyword("Comment" + toString(++comment), text);
          };
          if (measures == 0) addComment("No Measures in the Point");
          if (point.IsIgnored()) addComment("Point was originally Ignored");
          if (point.GetType() == ControlPoint::Fixed) addComment("Fixed Point");
          if (point.GetType() == ControlPoint::Constrained) addComment("Constrained Point");

          if (lockedMeasures == 0 || referenceLocked) {
            for (int i = 0; i < measures; i++) {
              point.GetMeasure(i)->SetDateTime();
              point.GetMeasure(i)->SetChooserName(SkippedChooser);
            }
          }
          else {
            pointDetails += PvlKeyword(
                "Error", "Point has a Measure with EditLock set to true but the Reference is not Locked");
          }
        }
        else if (locked) {
          ProcessLocked_Point_Reference(point, pointDetails, measuresModified);
          if (point != original) pointsModified++;
        }
        else {
          // From here on best is either -1 or a valid index into both the measures and m_results.
          const int best = InterestByPoint(point);
          double referenceLatitude = 0;
          double referenceLongitude = 0;
          if (best >= 0) {
            const InterestResults &winner = m_results[best];
            Cube *cube = openCube(m_cubeManager, m_serialNumbers, winner.serialNumber);
            Camera *camera = nullptr;
            try {
              camera = cube->camera();
            }
            catch (IException &) {
              throw IException(IException::UserError,
                               "Cannot Create Camera for Image:" + cube->fileName(), TAVI_FILEINFO);
            }
            // The ground position under the winning window is what ties the point together: the
            // other measures are moved to where their own cameras see this latitude and longitude.
            camera->SetImage(winner.bestSample, winner.bestLine);
            referenceLatitude = camera->UniversalLatitude();
            referenceLongitude = camera->UniversalLongitude();
            point.SetRefMeasure(best);
          }

          int ignored = 0;
          for (int i = 0; i < measures; i++) {
            ControlMeasure &measure = *point.GetMeasure(i);
            measure.SetDateTime();
            measure.SetChooserName(InterestChooser);

            pointDetails.addGroup(PvlGroup("MeasureDetails"));
            PvlGroup &measureDetails = pointDetails.group(pointDetails.groups() - 1);
            measureDetails += PvlKeyword("SerialNum", measure.GetCubeSerialNumber());
            measureDetails +=
                PvlKeyword("OriginalLocation", location(measure.GetSample(), measure.GetLine()));

            // best < 0 is tested before m_results is indexed with it. Without a winner all
            // measures are ignored, which in turn makes the point ignored further down.
            if (measure.IsIgnored() || best < 0 || m_results[best].interest == m_worstInterest) {
              ignored++;
              measureDetails += PvlKeyword("Ignored", "True");
              measure.SetIgnored(true);
            }
            else {
              Cube *cube = openCube(m_cubeManager, m_serialNumbers, measure.GetCubeSerialNumber());
              measure.SetIgnored(false);
              measure.SetType(ControlMeasure::Candidate);
              Camera *camera = nullptr;
              try {
                camera = cube->camera();
              }
              catch (IException &e) {
                throw IException(e, IException::UserError,
                                 "Cannot Create Camera for Image:" + cube->fileName(),
                                 TAVI_FILEINFO);
              }

              // Sets the camera to the reference's ground position; Sample() and Line() below then
              // give where that spot falls in this image.
              const bool grounded = camera->SetUniversalGround(referenceLatitude, referenceLongitude);
              if (!grounded || !camera->InCube()) {
                ignored++;
                measureDetails += PvlKeyword("Ignored", "True");
                measure.SetIgnored(true);
                if (!camera->InCube()) {
                  measureDetails += PvlKeyword("Comments", "New location is not in the Image");
                }
              }
              else if (i == best) {
                const InterestResults &record = m_results[i];
                // The winner takes the position found by the search itself, not one projected back
                // through the camera.
                measure.SetCoordinate(record.bestSample, record.bestLine, ControlMeasure::Candidate);
                measureDetails +=
                    PvlKeyword("NewLocation", location(record.bestSample, record.bestLine));
                measureDetails += PvlKeyword("DeltaSample", toString(record.deltaSample));
                measureDetails += PvlKeyword("DeltaLine", toString(record.deltaLine));
                measureDetails += PvlKeyword("Reference", "true");
              }
              else {
                const double newSample = camera->Sample();
                const double newLine = camera->Line();
                // The old position is read before SetCoordinate overwrites it, and the new one is
                // set before validation so that the measure is judged where it now lies.
                const double oldSample = measure.GetSample();
                const double oldLine = measure.GetLine();
                measure.SetCoordinate(newSample, newLine);
                const MeasureValidationResults validation = ValidStandardOptions(&measure, cube);
                if (!validation.isValid()) {
                  ignored++;
                  measureDetails +=
                      PvlKeyword("Ignored", "Failed Validation Test-" + validation.toString());
                  measure.SetIgnored(true);
                }
                measureDetails += PvlKeyword("NewLocation", location(newSample, newLine));
                // Both positions are truncated before subtracting, so 105.2 against 101.9 gives 4.
                // The winner's delta uses the rounded start instead, where the same numbers give
                // 3.
                auto delta = [](double now, double before) {
                  if (!HasPixelPosition(now, before)) return QString("Null");
                  return toString(std::abs(int(now) - int(before)));
                };
                measureDetails += PvlKeyword("DeltaSample", delta(newSample, oldSample));
                measureDetails += PvlKeyword("DeltaLine", delta(newLine, oldLine));
                measureDetails += PvlKeyword("Reference", "false");
              }
            }

            if (measure != *original.GetMeasure(i)) measuresModified++;

            const InterestResults &record = m_results[i];
            measureDetails += number("BestInterest", record.interest);
            measureDetails += number("EmissionAngle", record.emissionAngle);
            measureDetails += number("IncidenceAngle", record.incidenceAngle);
            measureDetails += number("Resolution", record.resolution);
            measureDetails += number("DNValue", record.dnValue);
          }

          // A point needs two measures left: with three measures and two ignored, one remains and
          // the point is ignored.
          if (measures - ignored <= 1) {
            point.SetIgnored(true);
            pointDetails += PvlKeyword("Ignored", "Good Measures less than 2");
          }
          if (point != original) pointsModified++;

          // Without a winner the point has just been ignored, so the first condition holds and the
          // branch below, which indexes m_results with best, is not entered with -1.
          if (point.IsIgnored() || previousReference == best) {
            pointDetails += PvlKeyword("Reference", "No Change");
          }
          else {
            referencesChanged++;
            PvlGroup change("ReferenceChangeDetails");
            if (previousReference < 0) {
              change += PvlKeyword("PrevReference", "Not Set");
            }
            else {
              const InterestResults &previous = m_results[previousReference];
              change += PvlKeyword("PrevSerialNumber", previous.serialNumber);
              change += number("PrevBestInterest", previous.interest);
              change += PvlKeyword("PrevLocation",
                                   location(previous.originalSample, previous.originalLine));
            }
            const InterestResults &winner = m_results[best];
            change += PvlKeyword("NewSerialNumber", winner.serialNumber);
            change += number("NewBestInterest", winner.interest);
            change += PvlKeyword("NewLocation", location(winner.bestSample, winner.bestLine));
            if (point.GetAprioriSurfacePointSource() ==
                ControlPoint::SurfacePointSource::Reference) {
              change += PvlKeyword("AprioriSource", "Reference is the source and has changed");
            }
            pointDetails.addGroup(change);
          }
          // Cleared after the last read of the records, so Results() is empty once a searched
          // point has been logged.
          m_results.clear();
        }
      }
      catch (...) {
        // Removes the unfinished entry and passes the exception on. Entries of earlier points stay
        // in the log.
        m_logPvl.deleteObject(detailsIndex);
        throw;
      }

      m_progress.CheckStatus();
    }

    m_statisticsGroup += PvlKeyword("PointsModified", toString(pointsModified));
    m_statisticsGroup += PvlKeyword("ReferenceChanged", toString(referencesChanged));
    m_statisticsGroup += PvlKeyword("MeasuresModified", toString(measuresModified));
    m_logPvl.addGroup(m_statisticsGroup);
  }

  // Checks a point with locks without searching: no measure is moved and the reference stays. The
  // counter is added to, not reset, since FindRefpick keeps it across points.
  void InterestOperator::ProcessLocked_Point_Reference(ControlPoint &point,
                                                       PvlObject &pointDetails,
                                                       int &measuresModified) {
    const bool pointLocked = point.IsEditLocked();
    if (pointLocked) {
      pointDetails += PvlKeyword("Reference", "No Change, PointEditLock");
    }

    int ignored = 0;
    for (int i = 0; i < point.GetNumMeasures(); i++) {
      ControlMeasure &measure = *point.GetMeasure(i);
      measure.SetDateTime();
      measure.SetChooserName(InterestChooser);
      const bool measureLocked = measure.IsEditLocked();

      pointDetails.addGroup(PvlGroup("MeasureDetails"));
      PvlGroup &measureDetails = pointDetails.group(pointDetails.groups() - 1);
      measureDetails += PvlKeyword("SerialNum", measure.GetCubeSerialNumber());
      measureDetails +=
          PvlKeyword("OriginalLocation", location(measure.GetSample(), measure.GetLine()));
      if (measureLocked) {
        measureDetails += PvlKeyword("EditLock", "True");
      }

      if (measure.IsIgnored()) {
        measureDetails += PvlKeyword("Ignored", "Originally Ignored");
        ignored++;
      }
      else {
        Cube *cube = openCube(m_cubeManager, m_serialNumbers, measure.GetCubeSerialNumber());
        // What a failed validation leads to depends on the locks, the point's first: a locked
        // point or a locked measure gets a note and stays in use, and an unlocked measure in an
        // unlocked point is ignored.
        if (!ValidStandardOptions(&measure, cube).isValid()) {
          if (pointLocked) {
            measureDetails += PvlKeyword(
                "UnIgnored", "Failed Validation Test but not Ignored as Point EditLock is True");
          }
          else if (measureLocked) {
            measureDetails += PvlKeyword("Error", "Failed the Validation Test but is Locked");
          }
          else {
            measureDetails += PvlKeyword(
                "Ignored", "Failed Emission, Incidence, Resolution and/or Dn Value Test");
            measure.SetIgnored(true);
            ignored++;
            measuresModified++;
          }
        }
      }
    }

    // Measures that failed but were kept because of a lock still count as good. In an unlocked
    // point with three measures, one locked and failing and two unlocked and failing, ignored is
    // 2, one measure is left and the point is ignored.
    if (point.GetNumMeasures() - ignored <= 1) {
      if (pointLocked) {
        pointDetails +=
            PvlKeyword("UnIgnored", "Good Measures less than 2 but Point EditLock is True");
      }
      else {
        point.SetIgnored(true);
        pointDetails += PvlKeyword("Ignored", "Good Measures less than 2");
      }
    }
  }

  void InterestOperator::addGroup(PvlObject &object) {
    object.addGroup(PvlGroup());
  }
}
