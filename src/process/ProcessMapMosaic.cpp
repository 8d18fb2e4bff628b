/*
 * Creates or opens a projected mosaic and places projected input cubes in it at the pixels their
 * map coordinates call for. The SetOutputCube forms and their ring-plane twins differ in how they
 * find the mosaic's extent, and funnel through shared helpers that take a MapKind where the two
 * kinds differ. A new file is sized, filled with Null and closed, then opened again for writing.
 * StartProcess takes one input at a time, requires its projection to equal the mosaic's, and
 * places it once, or once per turn where the mosaic wraps. An output cube must be set before the
 * first StartProcess.
 */
#include "ProcessMapMosaic.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "FileList.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "ProcessByLine.h"
#include "Progress.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "RingPlaneProjection.h"
#include "SpecialPixel.h"
#include "TProjection.h"
#include "UniqueIOCachingAlgorithm.h"

namespace Tavi {
  namespace {
    /**
     * What the planetary forms and their ring-plane twins do differently:
     * the factory forms, the four range keywords and where a projection's
     * range comes from, and whether the range may be left out of a mosaic.
     */
    struct MapKind {
      // These are function pointers, so the shared helpers can call the planetary or the
      // ring-plane factory without branching. forCube works out a size from a label and writes the
      // corner into it; fromCube reads a map whose corner is already there.
      std::unique_ptr<Projection> (*forCube)(Pvl &, int &, int &, bool);
      std::unique_ptr<Projection> (*fromCube)(Pvl &);
      // The order matches that of rangeOf and of the range arrays: index k means the same bound in
      // all three.
      const char *rangeKeywords[4];
      //! Minimum and maximum of the first ground coordinate, then of the second.
      void (*rangeOf)(Projection &projection, double range[4]);
      bool rangeOptional;
    };

    void groundRangeOf(Projection &projection, double range[4]) {
      // The cast is to a reference, so a projection of the other kind throws std::bad_cast instead
      // of giving a null pointer.
      TProjection &triaxial = dynamic_cast<TProjection &>(projection);
      range[0] = triaxial.MinimumLatitude();
      range[1] = triaxial.MaximumLatitude();
      range[2] = triaxial.MinimumLongitude();
      range[3] = triaxial.MaximumLongitude();
    }

    void ringRangeOf(Projection &projection, double range[4]) {
      RingPlaneProjection &rings = dynamic_cast<RingPlaneProjection &>(projection);
      range[0] = rings.MinimumRingRadius();
      range[1] = rings.MaximumRingRadius();
      range[2] = rings.MinimumRingLongitude();
      range[3] = rings.MaximumRingLongitude();
    }

    const MapKind PlanetaryKind = {
        &ProjectionFactory::CreateForCube, &ProjectionFactory::CreateFromCube,
        {"MinimumLatitude", "MaximumLatitude", "MinimumLongitude", "MaximumLongitude"},
        &groundRangeOf, true};

    const MapKind RingKind = {
        &ProjectionFactory::RingsCreateForCube, &ProjectionFactory::RingsCreateFromCube,
        {"MinimumRingRadius", "MaximumRingRadius", "MinimumRingLongitude", "MaximumRingLongitude"},
        &ringRangeOf, false};

    const MapKind &kindOf(bool rings) {
      return rings ? RingKind : PlanetaryKind;
    }

    // Being noreturn, it may end a function that has a return type, as in SetInputCube(), without
    // a return statement.
    [[noreturn]] void fail(IException::ErrorType type, const QString &message, const char *file,
                           int line) {
      throw IException(type, message, file, line);
    }

    void deleteIfPresent(PvlGroup &mapping, const QString &name) {
      if (mapping.hasKeyword(name)) {
        mapping.deleteKeyword(name);
      }
    }

    // Replace keeps the keyword single when the group, often copied from an input label, already
    // has it.
    void setKeyword(PvlGroup &mapping, const QString &name, double value) {
      mapping.addKeyword(PvlKeyword(name, toString(value, 14)), PvlContainer::Replace);
    }

    //! Halves away from zero, as a map position becomes a pixel.
    int roundedPixel(double world) {
      // 2.5 becomes 3 and -2.5 becomes -3. The half is subtracted below zero because the
      // conversion to int cuts towards zero.
      return world >= 0.0 ? int(world + 0.5) : int(world - 0.5);
    }

    /**
     * The pixels a span of world coordinates needs: partial pixels count
     * whole, but a span within 1e-6 of a whole number is that number, so
     * that the rounding of projection x and y adds no empty column or row.
     */
    int wholePixels(double span) {
      // 100.0000004 gives 100, while 100.3 gives 101. The added half keeps the conversion to int
      // from landing one below the whole number.
      return int(std::ceil(span - 1e-6) + 0.5);
    }

    //! Whether pixels start to start + count - 1 of an axis meet pixels 1 to mosaicCount.
    bool overlapsMosaic(int start, int count, int mosaicCount) {
      // The first term drops the pixels before pixel 1, the second counts from the start to the
      // mosaic's end. Start -4 with count 10 covers -4 to 5, so 5 pixels are inside; start 101 on
      // a mosaic of 100 gives 0 and does not overlap.
      const int inside = std::min(start < 1 ? count + start - 1 : count, mosaicCount - start + 1);
      return inside >= 1;
    }

    // Called before the list forms touch inputs[0], which an empty list does not have.
    void refuseEmptyList(const FileList &inputs) {
      if (inputs.empty()) {
        fail(IException::ProgrammerError, "The list does not contain any data", TAVI_FILEINFO);
      }
    }

    //! Extremes that start empty and widen; minima first, then maxima.
    struct Extremes {
      double minimum[2] = {DBL_MAX, DBL_MAX};
      double maximum[2] = {-DBL_MAX, -DBL_MAX};

      // The two values may come in either order. This matters for y, where the first line's edge
      // normally has the larger projection coordinate and is passed as low.
      void widen(int axis, double low, double high) {
        minimum[axis] = std::min(minimum[axis], std::min(low, high));
        maximum[axis] = std::max(maximum[axis], std::max(low, high));
      }
    };
  }


  ProcessMapMosaic::ProcessMapMosaic() : m_createMosaic(true) {
  }


  ProcessMapMosaic::~ProcessMapMosaic() = default;


  Cube *ProcessMapMosaic::SetOutputCube(const QString &mosaicFile) {
    return openExisting(mosaicFile, false);
  }


  Cube *ProcessMapMosaic::RingsSetOutputCube(const QString &mosaicFile) {
    return openExisting(mosaicFile, true);
  }


  // Opening shares the path of the creating forms: with m_createMosaic off, fromMapping skips the
  // creation and goes straight to openForPlacing. The empty input name is then never read.
  Cube *ProcessMapMosaic::openExisting(const QString &mosaicFile, bool rings) {
    PvlGroup mapping;
    {
      Cube existing;
      existing.open(mosaicFile, "r");
      mapping = existing.label()->findGroup("Mapping", Pvl::Traverse);
    }
    // The switch stays off when the inner call fails, as it was asked to
    // open, not to create.
    m_createMosaic = false;
    CubeAttributeOutput attribute;
    Cube *mosaic = rings ? RingsSetOutputCube("", mapping, attribute, mosaicFile)
                         : SetOutputCube("", mapping, attribute, mosaicFile);
    m_createMosaic = true;
    return mosaic;
  }


  Cube *ProcessMapMosaic::SetOutputCube(const QString &inputFile, PvlGroup mapping,
                                        CubeAttributeOutput &attribute,
                                        const QString &mosaicFile) {
    return fromMapping(inputFile, mapping, attribute, mosaicFile, false);
  }


  Cube *ProcessMapMosaic::RingsSetOutputCube(const QString &inputFile, PvlGroup mapping,
                                             CubeAttributeOutput &attribute,
                                             const QString &mosaicFile) {
    return fromMapping(inputFile, mapping, attribute, mosaicFile, true);
  }


  Cube *ProcessMapMosaic::fromMapping(const QString &inputFile, PvlGroup mapping,
                                      CubeAttributeOutput &attribute, const QString &mosaicFile,
                                      bool rings) {
    if (!OutputCubes.empty()) {
      fail(IException::ProgrammerError, "You can only specify one output cube and projection",
           TAVI_FILEINFO);
    }
    // The corner describes the cube the group came from; forCube works out a new one for the whole
    // map.
    deleteIfPresent(mapping, "UpperLeftCornerX");
    deleteIfPresent(mapping, "UpperLeftCornerY");

    if (m_createMosaic) {
      Pvl label;
      label.addGroup(mapping);
      int samples = 0;
      int lines = 0;
      kindOf(rings).forCube(label, samples, lines, false);
      // The group is copied back because forCube has completed it inside the label, and the new
      // file must carry the completed one.
      mapping = label.findGroup("Mapping");
      // The -1 stands for the band count of the input as opened with the attributes in its file
      // name.
      createMosaicFile(inputFile, true, false, -1, samples, lines, mapping, attribute,
                       mosaicFile);
    }
    return openForPlacing(mosaicFile);
  }


  Cube *ProcessMapMosaic::SetOutputCube(const QString &inputFile, double xmin, double xmax,
                                        double ymin, double ymax, double minLat, double maxLat,
                                        double minLon, double maxLon, int bands,
                                        CubeAttributeOutput &attribute,
                                        const QString &mosaicFile, bool groundRange) {
    const double range[4] = {minLat, maxLat, minLon, maxLon};
    return fromCoordinates(inputFile, xmin, xmax, ymin, ymax, range, bands, attribute,
                           mosaicFile, groundRange, false);
  }


  Cube *ProcessMapMosaic::RingsSetOutputCube(const QString &inputFile, double xmin, double xmax,
                                             double ymin, double ymax, double minRingRadius,
                                             double maxRingRadius, double minRingLongitude,
                                             double maxRingLongitude, int bands,
                                             CubeAttributeOutput &attribute,
                                             const QString &mosaicFile) {
    // The true for groundRange below has no effect on rings: their range is not optional, so the
    // four keywords are always written.
    const double range[4] = {minRingRadius, maxRingRadius, minRingLongitude, maxRingLongitude};
    return fromCoordinates(inputFile, xmin, xmax, ymin, ymax, range, bands, attribute,
                           mosaicFile, true, true);
  }


  // The common end of the forms that know the extent in projection coordinates. The first input's
  // label serves as the template: its corner and range are rewritten, the size is derived from the
  // result, and the file is created if wanted and opened.
  Cube *ProcessMapMosaic::fromCoordinates(const QString &inputFile, double xmin, double xmax,
                                          double ymin, double ymax, const double range[4],
                                          int bands, CubeAttributeOutput &attribute,
                                          const QString &mosaicFile, bool groundRange,
                                          bool rings) {
    const MapKind &kind = kindOf(rings);
    Pvl label(inputFile);
    // A reference into label, not a copy, so that the projection built from label below sees the
    // edits.
    PvlGroup &mapping = label.findGroup("Mapping", Pvl::Traverse);
    mapping["UpperLeftCornerX"].setValue(toString(xmin, 14));
    mapping["UpperLeftCornerY"].setValue(toString(ymax, 14));

    // A planetary range counts only when both maxima exceed their minima. Otherwise its keywords
    // are deleted, since those in the template describe the first input and not the mosaic.
    const bool rangeGiven = !kind.rangeOptional ||
                            (groundRange && range[1] > range[0] && range[3] > range[2]);
    for (int k = 0; k < 4; k++) {
      if (rangeGiven) {
        setKeyword(mapping, kind.rangeKeywords[k], range[k]);
      }
      else {
        deleteIfPresent(mapping, kind.rangeKeywords[k]);
      }
    }

    int samples = 0;
    int lines = 0;
    {
      std::unique_ptr<Projection> projection = kind.fromCube(label);
      // World coordinates are pixel positions, so their differences are sizes. World y grows
      // downwards while projection y grows upwards, which is why the line count takes ymin first
      // and ymax second.
      samples = wholePixels(projection->ToWorldX(xmax) - projection->ToWorldX(xmin));
      lines = wholePixels(projection->ToWorldY(ymin) - projection->ToWorldY(ymax));
    }
    if (m_createMosaic) {
      createMosaicFile(inputFile, false, true, bands, samples, lines, mapping, attribute,
                       mosaicFile);
    }
    return openForPlacing(mosaicFile);
  }


  Cube *ProcessMapMosaic::SetOutputCube(FileList &inputs, CubeAttributeOutput &attribute,
                                        const QString &mosaicFile) {
    return fromList(inputs, attribute, mosaicFile, false);
  }


  Cube *ProcessMapMosaic::RingsSetOutputCube(FileList &inputs, CubeAttributeOutput &attribute,
                                             const QString &mosaicFile) {
    return fromList(inputs, attribute, mosaicFile, true);
  }


  // Finds the smallest extent that holds all the inputs, and the largest band count, before
  // anything is created. A mismatch in the list therefore throws without leaving a mosaic file
  // behind.
  Cube *ProcessMapMosaic::fromList(FileList &inputs, CubeAttributeOutput &attribute,
                                   const QString &mosaicFile, bool rings) {
    refuseEmptyList(inputs);
    const MapKind &kind = kindOf(rings);
    Extremes xy;
    Extremes ground;
    bool groundRange = true;
    int bands = 0;
    std::unique_ptr<Projection> previous;
    for (const FileName &file : inputs) {
      Cube cube;
      cube.open(file.toString(), "r");
      bands = std::max(bands, cube.bandCount());
      std::unique_ptr<Projection> projection = kind.fromCube(*cube.label());
      // Comparing neighbours is enough to cover the list, as each cube is held against the one
      // before it; the first has no predecessor.
      if (previous && *previous != *projection) {
        fail(IException::UserError,
             "Mapping groups do not match between cubes [" + inputs[0].toString() + "] and [" +
                 file.toString() + "]",
             TAVI_FILEINFO);
      }
      // 0.5 and count + 0.5 are the outer edges of the first and last pixels. Using the centres 1
      // and count would make the mosaic half a pixel too small on each side.
      xy.widen(0, projection->ToProjectionX(0.5),
               projection->ToProjectionX(cube.sampleCount() + 0.5));
      xy.widen(1, projection->ToProjectionY(0.5),
               projection->ToProjectionY(cube.lineCount() + 0.5));
      double range[4];
      kind.rangeOf(*projection, range);
      // Four zeros stand for a planetary map without a range. One such input turns the range off
      // for the whole mosaic, because the union of the others would not cover it.
      if (kind.rangeOptional && range[0] == 0.0 && range[1] == 0.0 && range[2] == 0.0 &&
          range[3] == 0.0) {
        groundRange = false;
      }
      ground.widen(0, range[0], range[1]);
      ground.widen(1, range[2], range[3]);
      previous = std::move(projection);
    }
    const double range[4] = {ground.minimum[0], ground.maximum[0], ground.minimum[1],
                             ground.maximum[1]};
    return fromCoordinates(inputs[0].toString(), xy.minimum[0], xy.maximum[0], xy.minimum[1],
                           xy.maximum[1], range, bands, attribute, mosaicFile, groundRange,
                           rings);
  }


  Cube *ProcessMapMosaic::SetOutputCube(FileList &inputs, double minLat, double maxLat,
                                        double minLon, double maxLon,
                                        CubeAttributeOutput &attribute,
                                        const QString &mosaicFile) {
    const double range[4] = {minLat, maxLat, minLon, maxLon};
    return fromListOverRange(inputs, range, attribute, mosaicFile, false);
  }


  Cube *ProcessMapMosaic::RingsSetOutputCube(FileList &inputs, double minRingRadius,
                                             double maxRingRadius, double minRingLongitude,
                                             double maxRingLongitude,
                                             CubeAttributeOutput &attribute,
                                             const QString &mosaicFile) {
    const double range[4] = {minRingRadius, maxRingRadius, minRingLongitude, maxRingLongitude};
    return fromListOverRange(inputs, range, attribute, mosaicFile, true);
  }


  // Sizes the mosaic from the requested ground range instead of from the extent of the inputs. The
  // inputs are still all opened, for the band count and to check that their projections match.
  Cube *ProcessMapMosaic::fromListOverRange(FileList &inputs, const double range[4],
                                            CubeAttributeOutput &attribute,
                                            const QString &mosaicFile, bool rings) {
    refuseEmptyList(inputs);
    const MapKind &kind = kindOf(rings);
    Pvl firstLabel(inputs[0].toString());
    PvlGroup mapping = firstLabel.findGroup("Mapping", Pvl::Traverse);
    // A planetary range that is not in order is not written, so the first input's own range
    // keywords, if it has them, remain for the sizing.
    if (!kind.rangeOptional || (range[1] > range[0] && range[3] > range[2])) {
      for (int k = 0; k < 4; k++) {
        setKeyword(mapping, kind.rangeKeywords[k], range[k]);
      }
    }
    deleteIfPresent(mapping, "UpperLeftCornerX");
    deleteIfPresent(mapping, "UpperLeftCornerY");

    Pvl label;
    label.addGroup(mapping);
    int samples = 0;
    int lines = 0;
    // Starting from the map of the mosaic itself means that the first input is checked too, not
    // just the later ones against it.
    std::unique_ptr<Projection> previous = kind.forCube(label, samples, lines, false);
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
    previous->XYRange(xmin, xmax, ymin, ymax);
    const PvlGroup &sized = label.findGroup("Mapping");
    // The corner that forCube wrote into the label takes the place of XYRange's minimum x and
    // maximum y, so the file begins exactly at the corner found by the sizing. The other two
    // bounds stay.
    xmin = toDouble(sized["UpperLeftCornerX"][0]);
    ymax = toDouble(sized["UpperLeftCornerY"][0]);

    int bands = 0;
    for (const FileName &file : inputs) {
      Cube cube;
      cube.open(file.toString(), "r");
      bands = std::max(bands, cube.bandCount());
      std::unique_ptr<Projection> projection = kind.fromCube(*cube.label());
      if (*projection != *previous) {
        fail(IException::UserError,
             "Mapping groups do not match between cube [" + file.toString() + "] and [" +
                 inputs[0].toString() + "]",
             TAVI_FILEINFO);
      }
      previous = std::move(projection);
    }
    return fromCoordinates(inputs[0].toString(), xmin, xmax, ymin, ymax, range, bands,
                           attribute, mosaicFile, true, rings);
  }


  // Writes the file through a line process of its own, so the cubes and settings of this object
  // are not touched. A negative inputBands means the input's own count, and mosaicBands adds the
  // bands that tracking or averaging needs.
  void ProcessMapMosaic::createMosaicFile(const QString &inputFile, bool inputAttributes,
                                          bool propagateNothing, int inputBands, int samples,
                                          int lines, const PvlGroup &mapping,
                                          CubeAttributeOutput &attribute,
                                          const QString &mosaicFile) {
    ProcessByLine creator;
    CubeAttributeInput inputAttribute;
    if (inputAttributes) {
      inputAttribute = CubeAttributeInput(FileName(inputFile));
    }
    Cube *input = creator.SetInputCube(inputFile, inputAttribute);
    const int bands = mosaicBands(inputBands < 0 ? input->bandCount() : inputBands);

    creator.PropagateHistory(false);
    creator.PropagateLabels(false);
    if (propagateNothing) {
      creator.PropagateTables(false);
      creator.PropagatePolygons(false);
      creator.PropagateOriginalLabel(false);
    }
    Cube *mosaic = creator.SetOutputCube(mosaicFile, attribute, samples, lines, bands);
    creator.Progress()->SetText("Initializing mosaic");
    // The input had to be there while the output was created, for what is still propagated from
    // it. It goes now, so that FillNull runs in place on the mosaic alone.
    creator.ClearInputCubes();
    creator.StartProcess(FillNull);
    // Labels are not propagated, so the mosaic gets its Mapping group here, while the creator
    // still has the cube open; EndProcess must come after it.
    mosaic->putGroup(mapping);
    creator.EndProcess();
    // Every band reads Null now, the origin band of a tracked mosaic too.
    originBandIsNull();
  }


  Cube *ProcessMapMosaic::openForPlacing(const QString &mosaicFile) {
    Cube *mosaic = new Cube;
    // Registered before it is opened, so that when open throws, the new cube is already in the
    // process's output list.
    AddOutputCube(mosaic, true);
    mosaic->open(mosaicFile, "rw");
    mosaic->addCachingAlgorithm(new UniqueIOCachingAlgorithm(2));
    return mosaic;
  }


  // Tracking is tested first and wins over averaging. Three input bands give 4 with tracking, 6
  // with Average alone and 3 otherwise.
  int ProcessMapMosaic::mosaicBands(int inputBands) const {
    if (GetTrackFlag()) {
      return inputBands + 1;
    }
    return GetImageOverlay() == Average ? 2 * inputBands : inputBands;
  }


  Cube *ProcessMapMosaic::SetInputCube() {
    fail(IException::ProgrammerError, "ProcessMapMosaic does not support the SetInputCube method",
         TAVI_FILEINFO);
  }


  // False means that the input lies wholly outside the mosaic, which is left unchanged; other
  // failures throw. The input is cleared on both normal returns, because the next call refuses to
  // start while one is set.
  bool ProcessMapMosaic::StartProcess(QString inputFile) {
    if (!InputCubes.empty()) {
      fail(IException::ProgrammerError,
           "Input cubes already exist; do not call SetInputCube when using "
           "ProcessMosaic::StartProcess(QString)",
           TAVI_FILEINFO);
    }
    if (OutputCubes.empty()) {
      fail(IException::ProgrammerError, "An output cube must be set before calling StartProcess",
           TAVI_FILEINFO);
    }

    Cube *input = ProcessMosaic::SetInputCube(inputFile, CubeAttributeInput(FileName(inputFile)),
                                              1, 1, 1, -1, -1, -1);
    Cube &mosaic = *OutputCubes[0];
    Projection &inputProjection = *input->projection();
    Projection &mosaicProjection = *mosaic.projection();
    if (inputProjection != mosaicProjection) {
      fail(IException::UserError,
           "Mapping groups do not match between cube [" + inputFile + "] and mosaic",
           TAVI_FILEINFO);
    }

    // The centre of input pixel 1 goes through projection x to the mosaic's world x, which gives
    // the mosaic sample it falls on. It may be below 1 when the input begins west of the mosaic.
    int startSample =
        roundedPixel(mosaicProjection.ToWorldX(inputProjection.ToProjectionX(1.0)));
    const int startLine =
        roundedPixel(mosaicProjection.ToWorldY(inputProjection.ToProjectionY(1.0)));

    // An equatorial cylindrical mosaic spans whole turns; an input across
    // its seam is placed once per turn it reaches.
    int turn = 0;
    if (inputProjection.IsEquatorialCylindrical() &&
        mosaicProjection.SetUniversalGround(0.0, 0.0)) {
      const double w0 = mosaicProjection.WorldX();
      // The distance from longitude 0 to 180 is half a turn in samples. With one sample per degree
      // and world x of 180.5 and 360.5, the rounded values 181 and 361 give a turn of 360. If
      // either point cannot be placed, turn stays 0 and the input is placed once.
      if (mosaicProjection.SetUniversalGround(0.0, 180.0)) {
        const double w180 = mosaicProjection.WorldX();
        // Rounded downwards, not towards zero: a mosaic that starts east of
        // longitude 0 has it at a negative sample, which would otherwise
        // round the other way and cut the turn short.
        turn = 2 * std::abs(int(std::floor(w180 + 0.5)) - int(std::floor(w0 + 0.5)));
      }
    }
    const bool wrapping = turn != 0;
    const int samples = input->sampleCount();
    if (wrapping) {
      // An input whole turns west of the mosaic's first sample (mapped in
      // another longitude domain) shows the same ground a turn further east.
      while (startSample + samples <= 1) {
        startSample += turn;
      }
      // Steps back west for as long as a copy one turn earlier still reaches sample 1. With a turn
      // of 360, 100 samples and start 300, the earlier copy would end at sample 39, so the start
      // becomes -60; the loop below then places the second copy at 300.
      while (startSample + samples - turn > 1) {
        startSample -= turn;
      }
    }

    // Testing the first position is enough for a wrapping input: it is the westernmost copy that
    // reaches sample 1, and later ones lie further east.
    if (!overlapsMosaic(startSample, samples, mosaic.sampleCount()) ||
        !overlapsMosaic(startLine, input->lineCount(), mosaic.lineCount())) {
      ClearInputCubes();
      return false;
    }

    const QString name = FileName(inputFile).name();
    p_progress->SetText("Mosaicking " + name);
    try {
      ProcessMosaic::StartProcess(startSample, startLine, 1);
      // A turn that starts on the mosaic's last sample still places one column.
      for (startSample += turn; wrapping && startSample <= mosaic.sampleCount();
           startSample += turn) {
        // Further copies go through StartNextTurn, after one StartProcess for the first. The test
        // of wrapping in the loop matters because a turn of 0 would never move startSample past
        // the mosaic's end.
        StartNextTurn(startSample, startLine, 1);
      }
    }
    catch (IException &e) {
      throw IException(e, IException::UserError, "Unable to mosaic cube [" + name + "]",
                       TAVI_FILEINFO);
    }

    WriteHistory(mosaic);
    PropagateHistory(false);
    ClearInputCubes();
    return true;
  }


  // Matches the in-place form of StartProcess, in which the one buffer is both read and written,
  // so the Nulls end up in the new mosaic.
  void ProcessMapMosaic::FillNull(Buffer &data) {
    std::fill(data.DoubleData(), data.DoubleData() + data.size(), Null);
  }
}
