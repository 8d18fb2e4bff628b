/*
 * Places one input cube at a time into a mosaic cube and settles, pixel by pixel and by overlay
 * mode, which of the two values stays. StartProcess drives the work: it clips the input to the
 * mosaic, refuses settings that do not go together, brings the labels into line, finds the input's
 * origin value when tracking, and then copies lines through copyLines or
 * BandPriorityWithNoTracking. The cubes and options must be set before it runs, the create flag
 * even before the mosaic is opened. The clipped start position, the create and tracking flags and
 * the band layout (data bands first, then count bands or one origin band) are shared by nearly
 * every step.
 */
#include "ProcessMosaic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Application.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "IException.h"
#include "IString.h"
#include "PixelType.h"
#include "Portal.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "DnConversion.h"
#include "FileName.h"
#include "SerialNumber.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "UserInterface.h"

namespace Tavi {
  namespace {
    // The label object whose BandBin, Mosaic and Kernels groups are read and changed below.
    const QString CubeObject = "TaviCube";
    // Indexed by the ImageOverlay value in both directions of the text conversion, so the texts
    // must stand in the order of that enumeration.
    const char *const OverlayTexts[] = {"OnTop", "Beneath", "Band", "Average"};

    // Being noreturn, it may end a function that has to return a value, as in GetBandIndex. File
    // and line come from the caller, so the error names the place that refused.
    [[noreturn]] void fail(IException::ErrorType type, const QString &message, const char *file,
                           int line) {
      throw IException(type, message, file, line);
    }

    // The reference leads into the cube's own label: groups added or deleted through it change the
    // cube.
    PvlObject &cubeObject(Cube &cube) {
      return cube.label()->findObject(CubeObject);
    }

    PvlGroup &bandBin(Cube &cube) {
      return cube.label()->findGroup("BandBin", Pvl::Traverse);
    }

    //! The group of that name in the object or any object inside it; null when there is none.
    const PvlGroup *groupWithin(const PvlObject &object, const QString &name) {
      // A group held directly wins over one of the same name further down; the objects inside are
      // then searched depth first and the first match is taken.
      if (object.hasGroup(name)) {
        return &object.findGroup(name);
      }
      for (int o = 0; o < object.objects(); o++) {
        if (const PvlGroup *found = groupWithin(object.object(o), name)) {
          return found;
        }
      }
      return nullptr;
    }

    //! The text after the last "/", as shape-model file names are compared.
    QString withoutFolder(const QString &path) {
      // Without a "/" the position is -1, so the whole text is returned; "dem/moon.cub" gives
      // "moon.cub".
      return path.mid(path.lastIndexOf('/') + 1);
    }

    //! BandComparison's verdict on a pixel of the input's area.
    enum OriginCode : unsigned char {
      NotThisInput = 0,         //!< the origin names another input or none
      OriginWonByPriority = 1,  //!< this input's, its priority value beating a valid one
      OriginKept = 2            //!< this input's otherwise (a Null origin, a special value ...)
    };

    /**
     * Whether an origin value names the input of this index: rounded, halves
     * upwards, as stored values of any pixel type come back; special values
     * name no input.
     */
    bool namesInput(double origin, int index) {
      // For index 3 this accepts values from 2.5 up to, but not including, 3.5.
      return IsValidPixel(origin) && std::floor(origin + 0.5) == double(index);
    }

    //! The capacity of an origin band, by the table of index offsets.
    int originCapacity(PixelType type) {
      // Goes with GetIndexOffsetByPixelType: the last input gets offset + capacity - 1, which is 1
      // + 253 = 254 for bytes, -32752 + 65519 = 32767 for words and -16777215 + 33554430 =
      // 16777215 for the 32-bit types. Change both functions together.
      switch (type) {
        case UnsignedByte:
        case SignedByte:
          return 254;
        case UnsignedWord:
        case SignedWord:
          return 65520;
        case UnsignedInteger:
        case SignedInteger:
        case Real:
          return 33554431;
        default:
          // No capacity at all, so refuseUntellableOrigin turns down even the first input.
          return 0;
      }
    }

    //! A stored text as the table compares it: without what follows its last ".cub".
    QString comparedName(const QString &stored) {
      // "a.cub+3" becomes "a.cub", so an input stored with a suffix is still recognised; a text
      // without ".cub" is compared whole.
      const int cub = stored.lastIndexOf(".cub");
      return cub < 0 ? stored : stored.left(cub + 4);
    }

    //! The bytes a text takes in a Text field.
    int storedBytes(const QString &text) {
      // Counted in bytes and not in characters, since a letter beyond ASCII can take more than one
      // byte and would otherwise overrun the field.
      return toEightBit(text).size();
    }

    //! A record of the table of inputs, both fields of one size.
    TableRecord trackingRecord(const QString &fileName, const QString &serialNumber, int size) {
      // SetMosaicOrigin also calls this with two empty texts, where the record serves just to give
      // a new table its field sizes.
      TableField name("FileName", TableField::Text, size);
      name = fileName;
      TableField serial("SerialNumber", TableField::Text, size);
      serial = serialNumber;
      TableRecord record;
      record += name;
      record += serial;
      return record;
    }

    /**
     * The origin band's lines under one placement. Lines the input takes
     * wholly all get its origin value, so runs of them are gathered and
     * written with one call of up to BlockPixels pixels; a line taken in
     * part is read, changed and written on its own, after the run before
     * it, so that every read sees every earlier write. The owner flushes
     * after each band and before the placement ends.
     */
    class OriginLines {
      public:
        // Upper limit of one gathered write, which bounds the memory a block takes.
        static constexpr int BlockPixels = 65536;

        // The block height follows from the width: 1000 samples give 65 lines a block, and a line
        // wider than BlockPixels still gets a block of one line. The width must be at least 1, as
        // it is divided by; StartProcess has refused empty placements by then.
        OriginLines(Cube &mosaic, int sample, int samples, int index)
            : m_mosaic(mosaic), m_sample(sample), m_samples(samples), m_index(index),
              m_blockLines(std::max(1, BlockPixels / samples)), m_first(0), m_count(0),
              m_line(samples, 1, mosaic.pixelType()) {
        }

        // Not copyable: two copies would hold the same gathered run and both write it.
        OriginLines(const OriginLines &) = delete;
        OriginLines &operator=(const OriginLines &) = delete;

        // Does not write the run still gathered; whoever owns the object has to call flush first,
        // or those origins are lost.
        ~OriginLines() = default;

        void takeWhole(int line) {
          // A gap, or the jump back to the first line when the next band starts, ends the run,
          // because a block can only cover consecutive lines.
          if (m_count > 0 && line != m_first + m_count) {
            flush();
          }
          if (m_count == 0) {
            m_first = line;
          }
          m_count++;
          if (m_count == m_blockLines) {
            flush();
          }
        }

        void takeSome(int line, const std::vector<unsigned char> &replaced) {
          flush();
          // The origin band is the last band of the mosaic.
          m_line.SetPosition(m_sample, line, m_mosaic.bandCount());
          m_mosaic.read(m_line);
          for (int i = 0; i < m_samples; i++) {
            if (replaced[size_t(i)]) {
              // Pixels not replaced keep the origin just read, so they go on naming the input
              // their data came from.
              m_line[i] = m_index;
            }
          }
          m_mosaic.write(m_line);
        }

        // Writes the gathered run as one block and empties it; does nothing when no line is
        // waiting, so it may be called at any time.
        void flush() {
          if (m_count == 0) {
            return;
          }
          // Full blocks and shorter ones have a buffer each, so a short run in between does not
          // cost the full block its buffer. The shorter buffer is made again when the height of
          // the run changes.
          std::unique_ptr<Portal> &block = m_count == m_blockLines ? m_block : m_shorter;
          if (!block || block->LineDimension() != m_count) {
            block = std::make_unique<Portal>(m_samples, m_count, m_mosaic.pixelType());
            // Filled once, when made: every pixel of a block holds the same origin value, so later
            // writes just move the position.
            std::fill(block->DoubleData(), block->DoubleData() + block->size(), double(m_index));
          }
          block->SetPosition(m_sample, m_first, m_mosaic.bandCount());
          m_mosaic.write(*block);
          m_count = 0;
        }

      private:
        // Held by reference, so the mosaic must stay open for as long as this object is in use.
        Cube &m_mosaic;
        int m_sample;
        int m_samples;
        int m_index;
        int m_blockLines;
        //! The run gathered: its first line and how many lines follow on from it.
        int m_first;
        int m_count;
        Portal m_line;
        std::unique_ptr<Portal> m_block;
        std::unique_ptr<Portal> m_shorter;
    };

    //! Whether the special-pixel switches make a value count as data.
    inline bool flaggedBy(bool high, bool low, bool null, double value) {
      // Each switch covers its own kinds of special pixel, high and low each taking both the
      // instrument and the representation kind. A valid value is never flagged, so callers test
      // for valid values separately.
      return (high && (IsHisPixel(value) || IsHrsPixel(value))) ||
             (low && (IsLisPixel(value) || IsLrsPixel(value))) || (null && IsNullPixel(value));
    }

    //! Whether a BandBin keyword names filters or bands, whose count bands are named after them.
    bool namesBands(const QString &keyword, bool original) {
      // The match is case sensitive and by part of the name, so "FilterName" counts twice over.
      // Names containing "Original" count only when asked for: AddBandBinGroup asks for them,
      // MatchBandBinGroup does not.
      return keyword.contains("Filter") || keyword.contains("Name") ||
             (original && keyword.contains("Original"));
    }
  }

  // The name under which the table is written and by which GetTrackStatus recognises a tracked
  // mosaic; a change would make existing tracked mosaics look untracked.
  const char *ProcessMosaic::TRACKING_TABLE_NAME = "InputImages";


  // The defaults are an untracked OnTop placement on an existing mosaic with BandBin matching on,
  // so an input without a BandBin group is refused until matching is turned off. The extents and
  // positions stay at -1 until an input is set and placed.
  ProcessMosaic::ProcessMosaic()
      : m_track(false), m_create(false), m_bandPriorityBandNumber(0),
        m_bandPriorityUseMaxValue(false), m_inputStartSample(-1), m_inputStartLine(-1),
        m_inputStartBand(-1), m_inputSamples(-1), m_inputLines(-1), m_inputBands(-1),
        m_outputStartSample(-1), m_outputStartLine(-1), m_outputStartBand(-1), m_bandBound(-1),
        m_bandBinMatch(true), m_matchDEM(false), m_imageOverlay(OnTop),
        m_highSaturationFlag(false), m_lowSaturationFlag(false), m_nullFlag(false),
        m_originBandIsNull(false), m_nextTurn(false) {
  }


  ProcessMosaic::~ProcessMosaic() = default;


  // The parameter is looked up in the user interface to get the file name; openMosaic does the
  // rest.
  Cube *ProcessMosaic::SetOutputCube(const QString &parameter) {
    return openMosaic(Application::GetUserInterface().GetFileName(parameter, ""));
  }


  // Opens the file for reading and writing as the one output. The create flag is read here, so it
  // has to be set before the mosaic is opened.
  Cube *ProcessMosaic::openMosaic(const QString &fileName) {
    if (!OutputCubes.empty()) {
      fail(IException::ProgrammerError, "You must specify exactly one output cube",
           TAVI_FILEINFO);
    }
    // The smart pointer frees the cube if opening it or changing its label throws; it is released
    // just before the cube is handed to AddOutputCube.
    auto cube = std::make_unique<Cube>();
    cube->open(fileName, "rw");
    // A mosaic made afresh takes its BandBin group from its first input.
    if (m_create && cubeObject(*cube).hasGroup("BandBin")) {
      cubeObject(*cube).deleteGroup("BandBin");
    }
    Cube *mosaic = cube.release();
    AddOutputCube(mosaic, true);
    return mosaic;
  }


  // The extent is stored before the cube is opened, both to refuse a second input early and
  // because checkedInput compares the stored band count.
  Cube *ProcessMosaic::SetInputCube(const QString &parameter, int startSample, int startLine,
                                    int startBand, int samples, int lines, int bands) {
    keepInputExtent(startSample, startLine, startBand, samples, lines, bands);
    return checkedInput(Process::SetInputCube(parameter, 0));
  }


  Cube *ProcessMosaic::SetInputCube(const QString &fileName, const CubeAttributeInput &attribute,
                                    int startSample, int startLine, int startBand, int samples,
                                    int lines, int bands) {
    keepInputExtent(startSample, startLine, startBand, samples, lines, bands);
    return checkedInput(Process::SetInputCube(fileName, attribute, 0));
  }


  // Keeps the part of the input to use until StartProcess reads it. Nothing is checked against the
  // cube here, as it is not open yet; a count of -1 stands for everything up to the input's end.
  void ProcessMosaic::keepInputExtent(int startSample, int startLine, int startBand,
                                      int samples, int lines, int bands) {
    if (!InputCubes.empty()) {
      fail(IException::ProgrammerError, "You must specify exactly one input cube", TAVI_FILEINFO);
    }
    m_inputStartSample = startSample;
    m_inputStartLine = startLine;
    m_inputStartBand = startBand;
    m_inputSamples = samples;
    m_inputLines = lines;
    m_inputBands = bands;
  }


  // Passes the cube through when the band count asked for does not exceed the one in its label.
  // The count -1 passes as well, and so does a label without a Dimensions group or Bands keyword.
  Cube *ProcessMosaic::checkedInput(Cube *cube) const {
    const PvlGroup *dimensions = groupWithin(*cube->label(), "Dimensions");
    if (dimensions && dimensions->hasKeyword("Bands") &&
        m_inputBands > toInt((*dimensions)["Bands"][0])) {
      fail(IException::ProgrammerError,
           "The parameter number of input bands exceeds the actual number of bands in the "
           "input cube",
           TAVI_FILEINFO);
    }
    return cube;
  }


  // Output positions are 1-based mosaic coordinates of the first input pixel used, and may lie
  // below 1 or run past the edge: what falls outside is cut off. All refusals that depend on the
  // settings come before any pixel is written.
  void ProcessMosaic::StartProcess(const int &outputSample, const int &outputLine,
                                   const int &outputBand) {
    if (InputCubes.size() != 1 || OutputCubes.size() != 1) {
      fail(IException::ProgrammerError, "You must specify exactly one input and one output cube",
           TAVI_FILEINFO);
    }
    // Asked only for an existing mosaic, because a create run starts its tracking afresh.
    const bool mosaicIsTracked = !m_create && GetTrackStatus();

    // Also sets the m_outputStart members, on which every later step relies.
    Placement placement = clippedPlacement(outputSample, outputLine, outputBand);
    // Comes before the overlap test, so imagePositions also lists an input that is then refused
    // for lying outside.
    addImagePosition();
    if (placement.samples < 1 || placement.lines < 1) {
      fail(IException::UserError, "The input cube does not overlap the mosaic", TAVI_FILEINFO);
    }
    // Bands placed before the first mosaic band are cut off like samples and lines: with output
    // band -1, input band 1 and 5 bands, two are skipped, leaving input bands 3 to 5 at mosaic
    // band 1. Bands past the other end are refused further down instead of being cut.
    if (m_outputStartBand < 1) {
      placement.inputBand += 1 - m_outputStartBand;
      placement.bands -= 1 - m_outputStartBand;
      m_outputStartBand = 1;
    }

    p_progress->SetMaximumSteps(input().lineCount() * input().bandCount());
    p_progress->CheckStatus();

    // Has to run while m_track still holds what the caller asked for, since tracking that was
    // asked for and tracking found on the mosaic are judged differently.
    refuseTracking(mosaicIsTracked);
    // A mosaic with a table of inputs is tracked whatever was asked, and its
    // labels are laid out as such from here on.
    if (mosaicIsTracked) {
      m_track = true;
    }
    // A create run starts the labels and count bands once: started again on
    // a further turn, they would wipe the counts of the first turn and add a
    // second BandBin group.
    const bool startsMosaic = m_create && !m_nextTurn;
    // False only on a further turn of a create run. The band count is passed by reference, and
    // matching BandBin groups may lower it.
    if (startsMosaic || !m_create) {
      matchLabels(placement, placement.bands);
    }
    // Must follow the label matching, so that it judges the band count that will really be copied.
    refuseBandsBeyondData(placement);

    int inputPriorityBand = 0;
    int mosaicPriorityBand = 0;
    // Looked up after the labels are matched, because in a create run the mosaic gets its BandBin
    // group there and the band may be chosen by a keyword of that group.
    if (m_imageOverlay == Band) {
      inputPriorityBand = GetBandIndex(true);
      mosaicPriorityBand = GetBandIndex(false);
    }

    // Starts as the offset for the pixel type; SetMosaicOrigin turns it into this input's own
    // origin value.
    int index = GetIndexOffsetByPixelType();
    if (m_track) {
      SetMosaicOrigin(index);
    }
    else if (m_imageOverlay == Average && startsMosaic) {
      // Clears the counts before the first data arrive. On a later turn or an existing mosaic they
      // hold real counts and must stay.
      ResetCountBands();
    }
    // The caller's promise holds for one placement; the next one needs it again.
    m_originBandIsNull = false;

    // This path works line by line through all bands, as one verdict per pixel has to cover them
    // all without an origin band to keep it in.
    if (!m_track && m_imageOverlay == Band) {
      BandPriorityWithNoTracking(placement.inputSample, placement.inputLine,
                                 placement.inputBand, placement.samples, placement.lines,
                                 placement.bands, inputPriorityBand, mosaicPriorityBand);
      return;
    }
    std::vector<unsigned char> codes;
    // A create run takes every pixel and needs no verdicts, so the codes stay empty there and
    // copyLines passes none on.
    if (m_track && m_imageOverlay == Band && !m_create) {
      codes = BandComparison(placement.inputSample, placement.inputLine, placement.inputBand,
                             placement.samples, placement.lines, placement.bands,
                             inputPriorityBand, mosaicPriorityBand, index);
    }
    copyLines(placement, index, codes);
  }


  // Works out which part of the input lands on the mosaic. Samples and lines are clipped at both
  // ends; bands are left as given, since StartProcess treats them differently. A count below 1 in
  // the result means no overlap.
  ProcessMosaic::Placement ProcessMosaic::clippedPlacement(int outputSample, int outputLine,
                                                           int outputBand) {
    const Cube &in = input();
    // -1 uses the input up to its end, from wherever the used part starts.
    auto extent = [](int given, int start, int count) {
      // With 100 samples and a used part starting at 11, -1 gives 100 - 11 + 1 = 90.
      return given == -1 ? count - start + 1 : given;
    };
    Placement placement = {m_inputStartSample, m_inputStartLine, m_inputStartBand,
                           extent(m_inputSamples, m_inputStartSample, in.sampleCount()),
                           extent(m_inputLines, m_inputStartLine, in.lineCount()),
                           extent(m_inputBands, m_inputStartBand, in.bandCount())};
    m_outputStartSample = outputSample;
    m_outputStartLine = outputLine;
    m_outputStartBand = outputBand;

    // A start of -4 with 10 pixels skips 5 of the input, leaving 5 pixels at mosaic position 1. At
    // the far end, start 95 with 10 pixels in a mosaic of 100 keeps 6. A start of 105 gives -4,
    // which the caller takes as no overlap.
    auto clip = [](int &start, int &inputStart, int &count, int mosaicCount) {
      if (start < 1) {
        inputStart += 1 - start;
        count -= 1 - start;
        start = 1;
      }
      if (start + count - 1 > mosaicCount) {
        count = mosaicCount - start + 1;
      }
    };
    clip(m_outputStartSample, placement.inputSample, placement.samples, mosaic().sampleCount());
    clip(m_outputStartLine, placement.inputLine, placement.lines, mosaic().lineCount());
    return placement;
  }


  // Adds one group per placement and never empties the list, so it grows over all inputs this
  // object places, further turns included. The position recorded is the clipped one.
  void ProcessMosaic::addImagePosition() {
    PvlGroup position("ImageLocation");
    position += PvlKeyword("File", input().fileName());
    position += PvlKeyword("StartSample", QString::number(m_outputStartSample));
    position += PvlKeyword("StartLine", QString::number(m_outputStartLine));
    m_imagePositions.addGroup(position);
  }


  // Does nothing for an untracked placement. The overlay is judged only if the caller asked for
  // tracking; the pixel type also for a mosaic found to be tracked.
  void ProcessMosaic::refuseTracking(bool mosaicIsTracked) const {
    if (!m_track && !mosaicIsTracked) {
      return;
    }
    // Two bands are one data band and the origin band.
    const bool onlyOriginBand = mosaic().bandCount() == 2;
    const bool allSpecialsOverwrite = m_highSaturationFlag && m_lowSaturationFlag && m_nullFlag;
    // One origin value has to be true for all data bands of a pixel. Band gives one verdict per
    // pixel, and a single data band cannot disagree with itself. With several data bands OnTop
    // fits only when all three switches are on, for then every input pixel, valid or special,
    // replaces the mosaic's in each band.
    const bool overlayFits = m_imageOverlay == Band ||
                             (m_imageOverlay == Beneath && onlyOriginBand) ||
                             (m_imageOverlay == OnTop && (onlyOriginBand || allSpecialsOverwrite));
    if (m_track && !overlayFits) {
      fail(IException::ProgrammerError,
           "Tracking cannot be True for multi-band Mosaic with ontop or beneath priority",
           TAVI_FILEINFO);
    }
    // Origin values start below zero for 16- and 32-bit mosaics, so an
    // unsigned origin band could hold none of them.
    const PixelType type = mosaic().pixelType();
    if (type == UnsignedWord || type == UnsignedInteger) {
      fail(IException::UserError,
           "A tracked mosaic cannot be of pixel type [" + pixelTypeText(type) +
               "]: its origin band cannot hold the negative origin values of its inputs",
           TAVI_FILEINFO);
    }
    // Without a table nothing tells which band is the origin band, and the
    // copy would take the last data band for it and overwrite it.
    if (m_track && !m_create && !mosaicIsTracked) {
      fail(IException::UserError,
           "The mosaic [" + FileName(mosaic().fileName()).name() + "] has no table [" +
               TRACKING_TABLE_NAME +
               "] of tracked inputs: tracking can only be asked for on a mosaic made with it",
           TAVI_FILEINFO);
    }
  }


  // Brings the mosaic's label into line with the input. With matching on, an existing BandBin
  // group is compared and completed, a lacking one is added. With matching off, a create run still
  // gets a group, from the input or with default names, while an existing mosaic keeps its label
  // as it is.
  void ProcessMosaic::matchLabels(const Placement &placement, int &bands) {
    if (m_matchDEM) {
      MatchDEMShapeModel();
    }
    const bool inputHasBandBin = cubeObject(input()).hasGroup("BandBin");
    if (m_bandBinMatch) {
      if (!inputHasBandBin) {
        fail(IException::ProgrammerError,
             "Match BandBin cannot be True when the Image does not have the BandBin group",
             TAVI_FILEINFO);
      }
      if (!m_create && cubeObject(mosaic()).hasGroup("BandBin")) {
        MatchBandBinGroup(placement.inputBand, bands);
      }
      else {
        AddBandBinGroup(placement.inputBand);
      }
    }
    else if (m_create) {
      if (inputHasBandBin) {
        AddBandBinGroup(placement.inputBand);
      }
      else {
        AddDefaultBandBinGroup();
      }
    }
  }


  // Tells data bands from the bands kept for bookkeeping: 7 bands hold 6 data bands when tracked,
  // 6 bands hold 3 under Average. The answer depends on m_track, so StartProcess settles that flag
  // before anything calls this.
  int ProcessMosaic::dataBands() const {
    const int bands = mosaic().bandCount();
    if (m_track) {
      return bands - 1;
    }
    return m_imageOverlay == Average ? bands / 2 : bands;
  }


  void ProcessMosaic::refuseBandsBeyondData(const Placement &placement) const {
    // A mosaic of one band gives 1 / 2 = 0 data bands in integer division.
    if (m_imageOverlay == Average && dataBands() < 1) {
      fail(IException::UnclassifiedError, "The mosaic cube needs a count band.", TAVI_FILEINFO);
    }
    // The copy would otherwise drop the extra bands without a word, or
    // under the Average overlay write input data into the count bands.
    const int lastBand = m_outputStartBand + placement.bands - 1;
    if (lastBand > dataBands()) {
      fail(IException::UserError,
           "The input's [" + QString::number(placement.bands) + "] bands placed from mosaic band [" +
               QString::number(m_outputStartBand) + "] do not fit the mosaic's [" +
               QString::number(dataBands()) + "] data bands",
           TAVI_FILEINFO);
    }
  }


  // Copies band by band and line by line, reading both cubes, merging into the mosaic line and
  // writing it back. Tracked lines also report which pixels were taken, so that the origin band
  // can follow; under Average the count line goes along.
  void ProcessMosaic::copyLines(const Placement &placement, int index,
                                const std::vector<unsigned char> &codes) {
    // Untracked, this is the number of data bands and so also the distance from a data band to its
    // count band. Tracked, it may include the origin band, because refuseBandsBeyondData has
    // already kept the placement off it.
    m_bandBound = m_track ? mosaic().bandCount() : dataBands();
    const int samples = placement.samples;
    Portal inputLine(samples, 1, input().pixelType());
    Portal mosaicLine(samples, 1, mosaic().pixelType());
    Portal countLine(samples, 1, mosaic().pixelType());
    std::vector<unsigned char> replaced(m_track ? samples : 0);
    const bool counted = !m_track && m_imageOverlay == Average;
    // Under Band the comparison has set the origins already.
    const bool originsFollow = m_track && (m_create || m_imageOverlay != Band);
    // Stays null where the origin band needs no writes, which the loop below tests for.
    std::unique_ptr<OriginLines> origins;
    if (originsFollow) {
      origins = std::make_unique<OriginLines>(mosaic(), m_outputStartSample, samples, index);
    }

    for (int ib = placement.inputBand, mb = m_outputStartBand;
         ib < placement.inputBand + placement.bands && mb <= m_bandBound; ib++, mb++) {
      for (int il = placement.inputLine, ml = m_outputStartLine;
           il < placement.inputLine + placement.lines; il++, ml++) {
        inputLine.SetPosition(placement.inputSample, il, ib);
        input().read(inputLine);
        mosaicLine.SetPosition(m_outputStartSample, ml, mb);
        // A create run overwrites every pixel, whatever the mosaic held.
        if (!m_create) {
          mosaic().read(mosaicLine);
        }
        if (!m_track) {
          if (counted) {
            // With 3 data bands, the counts of band 2 are in band 5.
            countLine.SetPosition(m_outputStartSample, ml, mb + m_bandBound);
            mosaic().read(countLine);
          }
          // The count line is written only if a count in it changed.
          if (placeLine(inputLine, mosaicLine, countLine)) {
            mosaic().write(countLine);
          }
        }
        else {
          // The codes hold one row per placed line and none per band, so every band of a line
          // reads the same row.
          const unsigned char *lineCodes =
              codes.empty() ? nullptr : codes.data() + size_t(il - placement.inputLine) * samples;
          const int taken = placeTrackedLine(inputLine, mosaicLine, replaced, lineCodes);
          // A line taken whole needs no reading of its old origins; a line taken in part does, and
          // a line with nothing taken leaves the origin band alone.
          if (origins && taken == samples) {
            origins->takeWhole(ml);
          }
          else if (origins && taken > 0) {
            origins->takeSome(ml, replaced);
          }
        }
        mosaic().write(mosaicLine);
        p_progress->CheckStatus();
      }
      // The next band reads what this one wrote.
      if (origins) {
        origins->flush();
      }
    }
  }


  // Merges one input line into the mosaic line, marks each replaced pixel and returns how many
  // there were. The caller uses the count to choose the cheaper way of writing origins. The codes
  // are read only under Band outside a create run and may be null otherwise.
  int ProcessMosaic::placeTrackedLine(const Portal &input, Portal &mosaic,
                                      std::vector<unsigned char> &replaced,
                                      const unsigned char *codes) const {
    const int samples = input.size();
    // Local pointers and a local count: the byte stores into replaced may
    // alias anything, and would make the compiler reload the buffers'
    // pointers and the count at every pixel.
    const double *const in = input.DoubleData();
    double *const out = mosaic.DoubleData();
    unsigned char *const marks = replaced.data();
    const bool high = m_highSaturationFlag;
    const bool low = m_lowSaturationFlag;
    const bool null = m_nullFlag;
    auto flagged = [high, low, null](double value) {
      return flaggedBy(high, low, null, value);
    };
    int taken = 0;
    // The mark is set for a pixel that stays too, so no mark is left over from the line before.
    auto take = [&](int i, bool replace) {
      marks[i] = replace;
      if (replace) {
        out[i] = in[i];
        taken++;
      }
    };
    if (m_create) {
      std::copy(in, in + samples, out);
      std::fill(marks, marks + samples, 1);
      return samples;
    }
    switch (m_imageOverlay) {
      case OnTop:
        for (int i = 0; i < samples; i++) {
          // A Null mosaic pixel takes whatever the input holds, special values included; elsewhere
          // a special value needs its switch.
          take(i, IsNullPixel(out[i]) || IsValidPixel(in[i]) || flagged(in[i]));
        }
        break;
      case Beneath:
        for (int i = 0; i < samples; i++) {
          // Only Null counts as empty here: a saturated mosaic pixel stays, and the switches have
          // no say.
          take(i, IsNullPixel(out[i]));
        }
        break;
      case Band:
        for (int i = 0; i < samples; i++) {
          const double value = in[i];
          switch (codes[i]) {
            case OriginWonByPriority:
              // The input won this pixel, so its valid values replace the mosaic's in every band,
              // while an unflagged special value leaves what is there.
              take(i, IsValidPixel(value) || flagged(value));
              break;
            case OriginKept:
              // The pixel belongs to this input without a win in priority, so valid values only
              // fill places where the mosaic has none.
              take(i, (IsValidPixel(value) && !IsValidPixel(out[i])) || flagged(value));
              break;
            default:
              // Another input owns the pixel, so no band of it is touched.
              marks[i] = false;
          }
        }
        break;
      case Average:
        break;
    }
    return taken;
  }


  // The untracked counterpart of placeTrackedLine. Returns whether a count changed, which is
  // possible only under Average; the count line is not looked at in the other modes.
  bool ProcessMosaic::placeLine(const Portal &input, Portal &mosaic, Portal &count) const {
    const int samples = input.size();
    bool countChanged = false;
    if (m_create) {
      for (int i = 0; i < samples; i++) {
        mosaic[i] = input[i];
        if (m_imageOverlay == Average && IsValidPixel(input[i])) {
          // Pixels without valid data keep the count read from the mosaic, which ResetCountBands
          // set to 0 at the start of the run.
          count[i] = 1.0;
          countChanged = true;
        }
      }
      return countChanged;
    }
    switch (m_imageOverlay) {
      case OnTop:
        for (int i = 0; i < samples; i++) {
          if (IsNullPixel(mosaic[i]) || IsValidPixel(input[i]) || flaggedSpecial(input[i])) {
            mosaic[i] = input[i];
          }
        }
        break;
      case Beneath:
        for (int i = 0; i < samples; i++) {
          if (IsNullPixel(mosaic[i])) {
            mosaic[i] = input[i];
          }
        }
        break;
      case Average:
        for (int i = 0; i < samples; i++) {
          // The call stands first in the condition on purpose: with countChanged in front, the
          // merging would stop after the first changed pixel.
          countChanged = ProcessAveragePriority(i, input, mosaic, count) || countChanged;
        }
        break;
      // Untracked Band placements go through BandPriorityWithNoTracking instead.
      case Band:
        break;
    }
    return countChanged;
  }


  // Keeps a running mean, with the number of values in it in the count band. A mean of 10 from 2
  // values and an input of 16 give (16 + 10 * 2) / 3 = 12 and count 3. Returns whether the pixel
  // changed.
  bool ProcessMosaic::ProcessAveragePriority(int i, const Portal &input, Portal &mosaic,
                                             Portal &count) const {
    if (IsValidPixel(input[i])) {
      if (IsValidPixel(mosaic[i])) {
        const int k = int(count[i]);
        mosaic[i] = (input[i] + mosaic[i] * k) / (k + 1);
        count[i] = k + 1;
      }
      else {
        // The mosaic held a special value, which cannot enter a mean, so the mean starts anew from
        // this value.
        mosaic[i] = input[i];
        count[i] = 1.0;
      }
      return true;
    }
    if (flaggedSpecial(input[i])) {
      mosaic[i] = input[i];
      // With count 0 and a special value in place, the next valid input starts a new mean.
      count[i] = 0.0;
      return true;
    }
    return false;
  }


  // Decides each pixel once, on the priority bands, and applies that verdict to all bands of the
  // placement. Priority bands are absolute band numbers in each cube and need not be among the
  // bands copied.
  void ProcessMosaic::BandPriorityWithNoTracking(int inputStartSample, int inputStartLine,
                                                 int inputStartBand, int samples, int lines,
                                                 int bands, int inputPriorityBand,
                                                 int mosaicPriorityBand) {
    Portal inputLine(samples, 1, input().pixelType());
    Portal mosaicLine(samples, 1, mosaic().pixelType());
    std::vector<bool> taken(samples);

    for (int il = inputStartLine, ml = m_outputStartLine; il < inputStartLine + lines;
         il++, ml++) {
      inputLine.SetPosition(inputStartSample, il, inputPriorityBand);
      input().read(inputLine);
      mosaicLine.SetPosition(m_outputStartSample, ml, mosaicPriorityBand);
      mosaic().read(mosaicLine);
      bool anyTaken = false;
      for (int i = 0; i < samples; i++) {
        // Settled for the whole line before any band is written, because the mosaic's priority
        // band may be overwritten below and both line buffers are used again for the data bands.
        // The input needs a valid priority value to win, except in a create run.
        taken[i] = m_create || (IsValidPixel(inputLine[i]) &&
                                (!IsValidPixel(mosaicLine[i]) ||
                                 priorityWins(inputLine[i], mosaicLine[i])));
        anyTaken = anyTaken || taken[i];
      }
      if (!anyTaken) {
        continue;
      }

      for (int ib = inputStartBand, mb = m_outputStartBand;
           ib < inputStartBand + bands && mb <= mosaic().bandCount(); ib++, mb++) {
        inputLine.SetPosition(inputStartSample, il, ib);
        input().read(inputLine);
        mosaicLine.SetPosition(m_outputStartSample, ml, mb);
        mosaic().read(mosaicLine);
        for (int i = 0; i < samples; i++) {
          const double in = inputLine[i];
          if (taken[i] && m_create) {
            mosaicLine[i] = in;
          }
          else if (taken[i]) {
            // A won pixel still keeps the mosaic's value in a band where the input has an
            // unflagged special value.
            if (IsValidPixel(in) || flaggedSpecial(in)) {
              mosaicLine[i] = in;
            }
          }
          else if (IsValidPixel(in) && !IsValidPixel(mosaicLine[i])) {
            // The mosaic keeps its priority here, but a band in which it has no valid value is
            // filled from the input.
            mosaicLine[i] = in;
          }
        }
        mosaic().write(mosaicLine);
      }
    }
  }


  // Updates the origin band for the input's area and returns a verdict per pixel, row by row. It
  // has to run before copyLines changes the data, since it compares with the mosaic's priority
  // band as it stands. The input's start band and band count are not needed and so have no names.
  std::vector<unsigned char> ProcessMosaic::BandComparison(
      int inputStartSample, int inputStartLine, int, int samples, int lines, int,
      int inputPriorityBand, int mosaicPriorityBand, int index) {
    Portal inputLine(samples, 1, input().pixelType());
    Portal mosaicLine(samples, 1, mosaic().pixelType());
    Portal originLine(samples, 1, mosaic().pixelType());
    std::vector<unsigned char> codes(size_t(samples) * lines, NotThisInput);
    const int originBand = mosaic().bandCount();

    for (int il = inputStartLine, ml = m_outputStartLine, l = 0; l < lines; il++, ml++, l++) {
      inputLine.SetPosition(inputStartSample, il, inputPriorityBand);
      input().read(inputLine);
      mosaicLine.SetPosition(m_outputStartSample, ml, mosaicPriorityBand);
      mosaic().read(mosaicLine);
      originLine.SetPosition(m_outputStartSample, ml, originBand);
      mosaic().read(originLine);
      unsigned char *lineCodes = codes.data() + size_t(l) * samples;
      for (int i = 0; i < samples; i++) {
        const double p = inputLine[i];
        const double q = mosaicLine[i];
        // The input becomes the origin where none is recorded, where its priority value is a
        // flagged special one, or where it is valid and beats or meets no valid value.
        if (IsNullPixel(originLine[i]) || flaggedSpecial(p) ||
            (IsValidPixel(p) && (!IsValidPixel(q) || priorityWins(p, q)))) {
          originLine[i] = index;
        }
        // Also true where an earlier placement of the same input set the origin.
        if (namesInput(originLine[i], index)) {
          // Decided on the priority band as it stood before this input, so
          // that every band of a pixel follows one verdict.
          const bool priorityDecides = IsValidPixel(p) && IsValidPixel(q) && priorityWins(p, q);
          // With the smaller value winning, 3 against 5 gives OriginWonByPriority; 3 against Null
          // gives OriginKept, as there was no valid value to beat.
          lineCodes[i] = priorityDecides ? OriginWonByPriority : OriginKept;
        }
      }
      mosaic().write(originLine);
    }
    return codes;
  }


  // The upper half of the bands holds the counts: of 6 bands, 4 to 6 are set to 0 over the full
  // size of the mosaic and not just the input's area.
  void ProcessMosaic::ResetCountBands() {
    Cube &out = mosaic();
    const int firstCount = out.bandCount() / 2 + 1;
    Portal line(out.sampleCount(), 1, out.pixelType());
    for (int band = firstCount; band <= out.bandCount(); band++) {
      for (int l = 1; l <= out.lineCount(); l++) {
        line.SetPosition(1, l, band);
        std::fill(line.DoubleData(), line.DoubleData() + line.size(), 0.0);
        out.write(line);
      }
    }
  }


  // Looks only at the label, where each table has an object with its name, and does not read the
  // table itself.
  bool ProcessMosaic::GetTrackStatus() const {
    const Pvl &label = *mosaic().label();
    if (!label.hasObject("Table")) {
      return false;
    }
    for (int o = 0; o < label.objects(); o++) {
      const PvlObject &object = label.object(o);
      if (object.hasKeyword("Name", PvlObject::Traverse) &&
          object.findKeyword("Name", PvlObject::Traverse)[0] == TRACKING_TABLE_NAME) {
        return true;
      }
    }
    return false;
  }


  // Takes the offset for the pixel type in index and gives back this input's origin value, offset
  // plus its place in the table counted from 0. A known input gets its old value, a new one is
  // appended, and a create run starts a table. The refusals come before the table is written.
  void ProcessMosaic::SetMosaicOrigin(int &index) {
    Cube &out = mosaic();
    const QString fileName = FileName(input().fileName()).name();
    const QString serialNumber = SerialNumber::Compose(input(), false);
    const int size = std::max(storedBytes(fileName), storedBytes(serialNumber));
    const int offset = index;

    if (GetTrackStatus()) {
      // dataBands and copyLines must treat the last band as the origin band from here on.
      m_track = true;
      Table stored(TRACKING_TABLE_NAME);
      out.read(stored);
      const int records = stored.Records();
      if (records > 33554432) {
        fail(IException::ProgrammerError,
             "The number of images in the Mosaic exceeds the pixel size", TAVI_FILEINFO);
      }
      // The smallest of the stored fields: what every record can hold.
      int storedSize = std::numeric_limits<int>::max();
      // The fields a rewritten table needs: no smaller than the stored ones,
      // and as large as the stored texts take once written again as UTF-8
      // (a name a mosaic made before keeps in Latin-1 takes a byte more for
      // each letter beyond ASCII).
      int rewrittenSize = size;
      for (int j = 0; j < records; j++) {
        const TableRecord &record = stored[j];
        if (comparedName(QString(record[0])) == fileName) {
          // In a byte mosaic with offset 1, the third record (j = 2) gives origin value 3. Nothing
          // is written, so placing an input again adds no second record.
          index = offset + j;
          return;
        }
        for (int f = 0; f < 2; f++) {
          // All records share one layout, so the field sizes are taken from the first.
          if (j == 0) {
            storedSize = std::min(storedSize, record[f].size());
            rewrittenSize = std::max(rewrittenSize, record[f].size());
          }
          // Measured for every record, because a text may need more bytes when written again than
          // its stored field has.
          rewrittenSize = std::max(rewrittenSize, storedBytes(QString(record[f])));
        }
      }
      // A create run starts the table afresh below, so this input is its first.
      if (!m_create) {
        // Comes before the table grows, so a refused input leaves no record behind.
        refuseUntellableOrigin(offset + records, records);
        if (records > 0 && size <= storedSize) {
          // The new record fits the stored layout: the stored records stay
          // as they are, byte for byte.
          TableRecord record = stored[0];
          record[0] = fileName;
          record[1] = serialNumber;
          stored += record;
          out.write(stored);
        }
        else {
          // Every record is written again with the larger fields, so that
          // the table keeps one layout.
          Table grown(TRACKING_TABLE_NAME, trackingRecord("", "", rewrittenSize));
          for (int j = 0; j < records; j++) {
            const TableRecord &record = stored[j];
            grown += trackingRecord(QString(record[0]), QString(record[1]), rewrittenSize);
          }
          grown += trackingRecord(fileName, serialNumber, rewrittenSize);
          out.write(grown);
        }
        // The new record is the last one, so its place counted from 0 equals the earlier number of
        // records.
        index = offset + records;
        return;
      }
    }
    if (m_create && m_track) {
      refuseUntellableOrigin(offset, 0);
      // Asked first, so that a mosaic of a type without one fails untouched.
      GetOriginDefaultByPixelType();
      const TableRecord record = trackingRecord(fileName, serialNumber, size);
      // The record given to the constructor sets the layout only; the line after it adds the first
      // entry.
      Table table(TRACKING_TABLE_NAME, record);
      table += record;
      out.write(table);
      // Skipped when the caller has declared the band to be Null already, which saves a pass over
      // the whole mosaic.
      if (!m_originBandIsNull) {
        ResetOriginBand();
      }
      index = offset;
    }
  }


  // Throws if the origin band could not name this input unmistakably, either because the pixel
  // type has run out of values or because the mosaic's base and multiplier distort this one. The
  // records argument counts the inputs already in the table: in a byte mosaic 253 still lets one
  // in, 254 does not.
  void ProcessMosaic::refuseUntellableOrigin(int index, int records) const {
    const Cube &out = mosaic();
    const PixelType type = out.pixelType();
    const QString name = FileName(input().fileName()).name();
    const QString mosaicName = FileName(out.fileName()).name();
    const int capacity = originCapacity(type);
    if (records >= capacity) {
      fail(IException::UserError,
           "The origin band of mosaic [" + mosaicName + "] tells apart [" +
               QString::number(capacity) + "] inputs in pixel type [" + pixelTypeText(type) +
               "]: input [" + name + "] would be input [" + QString::number(records + 1) + "]",
           TAVI_FILEINFO);
    }
    // The value must come back from the mosaic's stored form as itself, or
    // the origin band would name another input (or none) for this one.
    const DnConversion conversion(type, false, out.base(), out.multiplier());
    const double value = index;
    // Large enough for one stored value of any pixel type.
    char stored[sizeof(double)];
    conversion.toStored(&value, stored, 1);
    // Starts as Null, which equals no origin value.
    double back = Null;
    conversion.toDoubles(stored, &back, nullptr, 1);
    if (back != value) {
      fail(IException::UserError,
           "The origin band of mosaic [" + mosaicName + "] cannot hold origin value [" +
               QString::number(index) + "] of input [" + name + "]: pixel type [" +
               pixelTypeText(type) + "] with base [" + toString(out.base()) +
               "] and multiplier [" + toString(out.multiplier()) + "] stores it as another value",
           TAVI_FILEINFO);
    }
  }


  void ProcessMosaic::ResetOriginBand() {
    // Called for its exception alone: a pixel type without an origin default fails before any line
    // is written.
    GetOriginDefaultByPixelType();
    Cube &out = mosaic();
    Portal line(out.sampleCount(), 1, out.pixelType());
    // The buffer holds doubles, so it is filled with the double Null, and writing turns that into
    // the pixel type's own Null.
    std::fill(line.DoubleData(), line.DoubleData() + line.size(), Null);
    for (int l = 1; l <= out.lineCount(); l++) {
      line.SetPosition(1, l, out.bandCount());
      out.write(line);
    }
  }


  // The origin value of the first input in the table; each further one is one higher. Existing
  // origin bands were written with these offsets, so a changed number would make them point to
  // other records.
  int ProcessMosaic::GetIndexOffsetByPixelType() const {
    switch (mosaic().pixelType()) {
      case UnsignedByte:
      case SignedByte:
        return 1;
      case UnsignedWord:
      case SignedWord:
        return -32752;
      case UnsignedInteger:
      case SignedInteger:
      case Real:
        return -16777215;
      default:
        // originCapacity gives 0 for these types too, so no input gets this value.
        return 0;
    }
  }


  int ProcessMosaic::GetOriginDefaultByPixelType() const {
    switch (mosaic().pixelType()) {
      case UnsignedByte:
      case SignedByte:
        return 0;
      case UnsignedWord:
      case SignedWord:
        return -32768;
      case UnsignedInteger:
      case SignedInteger:
      case Real:
        // The bit pattern of the 32-bit Null read as a signed integer.
        return INULL4;
      default:
        fail(IException::ProgrammerError,
             "ProcessMosaic::GetOriginDefaultByPixelType - Invalid Pixel Type", TAVI_FILEINFO);
    }
  }


  // Lets a caller that has just filled the mosaic with Null save the reset. It applies to the next
  // StartProcess and is cleared there.
  void ProcessMosaic::originBandIsNull() {
    m_originBandIsNull = true;
  }


  // Places the same input once more within one run, for an input that appears in the mosaic more
  // than once. Only the label set-up and count reset of a create run are skipped; with tracking,
  // the input is found in the table by name and keeps its origin value.
  void ProcessMosaic::StartNextTurn(int outputSample, int outputLine, int outputBand) {
    m_nextTurn = true;
    try {
      // The qualified name calls this class's own version, even when a derived class has functions
      // of the same name.
      ProcessMosaic::StartProcess(outputSample, outputLine, outputBand);
    }
    catch (IException &) {
      // Reset on failure too, or the next create run would pass for a further turn and get no
      // BandBin group.
      m_nextTurn = false;
      throw;
    }
    m_nextTurn = false;
  }


  // Finds the 1-based priority band, in the input or in the mosaic; the two may differ when it is
  // chosen by keyword. A band number above 0 is used directly and refused if the cube has fewer
  // bands. With number 0 the value is looked up in the BandBin group, ignoring case: "green" in
  // (RED, GREEN) gives 2.
  int ProcessMosaic::GetBandIndex(bool inputCube) const {
    Cube &cube = inputCube ? input() : mosaic();
    if (m_bandPriorityBandNumber > 0 && m_bandPriorityBandNumber <= cube.bandCount()) {
      return m_bandPriorityBandNumber;
    }
    const PvlGroup *group = groupWithin(*cube.label(), "BandBin");
    if (m_bandPriorityBandNumber == 0 && group) {
      if (group->hasKeyword(m_bandPriorityKeyName)) {
        const PvlKeyword &keyword = (*group)[m_bandPriorityKeyName];
        for (int i = 0; i < keyword.size(); i++) {
          if (keyword[i].toUpper() == m_bandPriorityKeyValue.toUpper()) {
            return i + 1;
          }
        }
      }
    }
    fail(IException::UserError, "Invalid Band / Key Name, Value ", TAVI_FILEINFO);
  }


  // Compares the names of the bands that will lie on each other and fills in those the mosaic does
  // not know yet. The band count is lowered to what both cubes hold from their start bands on.
  void ProcessMosaic::MatchBandBinGroup(int inputStartBand, int &bands) {
    const PvlGroup &in = bandBin(input());
    PvlGroup &out = bandBin(mosaic());
    // Equal numbers here, together with every mosaic keyword being found in the input below, mean
    // that both groups have the same keywords, in whatever order.
    if (in.keywords() != out.keywords()) {
      fail(IException::UserError,
           "Pvl Group [BandBin] does not match between the input and output cubes",
           TAVI_FILEINFO);
    }
    const int inputOffset = inputStartBand - 1;
    const int mosaicOffset = m_outputStartBand - 1;
    const int half = mosaic().bandCount() / 2;
    for (int p = 0; p < out.keywords(); p++) {
      PvlKeyword &outKey = out[p];
      if (!in.hasKeyword(outKey.name())) {
        fail(IException::UserError,
             "Pvl Group [BandBin] In Keyword[" + in[p].name() + "] and Out Keyword[" +
                 outKey.name() + "] does not match",
             TAVI_FILEINFO);
      }
      const PvlKeyword &inKey = in[outKey.name()];
      const bool counted = m_imageOverlay == Average;
      // Three 0-based places move together: the mosaic's value, the input's value and the mosaic's
      // count value half the bands further on. For input band 1 at mosaic band 2 of 3 + 3 bands
      // they start at k = 1, n = 0 and q = 4.
      for (int k = mosaicOffset, n = inputOffset, q = mosaicOffset + half;
           k < outKey.size() && n < inKey.size(); k++, n++, q++) {
        // "NA" marks a band no input has named yet, so the first one placed there names it. Any
        // other text must agree exactly.
        if (outKey[k] == "NA") {
          outKey[k] = inKey[n];
          if (counted && q < outKey.size()) {
            outKey[q] = namesBands(outKey.name(), false) ? inKey[n] + "_Count" : "Avg_Count";
          }
        }
        else if (outKey[k] != inKey[n]) {
          fail(IException::UserError,
               "Pvl Group [BandBin] in Key[" + outKey.name() + "] In value" + inKey[n] +
                   "and Out value=" + outKey[k] + " do not match",
               TAVI_FILEINFO);
        }
      }
    }
    // Only lowered: a placement asked for fewer bands than both hold keeps to those.
    bands = std::min(bands, std::min(input().bandCount() - inputOffset,
                                     mosaic().bandCount() - mosaicOffset));
  }


  // Builds the mosaic's BandBin group from the input's, with values for all mosaic bands: "NA"
  // before the placement and where the input has no value, then the entries for the origin or
  // count bands. Later inputs replace the "NA" entries in MatchBandBinGroup.
  void ProcessMosaic::AddBandBinGroup(int inputStartBand) {
    const int allBands = mosaic().bandCount();
    const int data = dataBands();
    const int inputOffset = inputStartBand - 1;
    const int mosaicOffset = m_outputStartBand - 1;
    const PvlGroup &in = bandBin(input());
    PvlGroup group("BandBin");
    for (int j = 0; j < in.keywords(); j++) {
      const PvlKeyword &inKey = in[j];
      const int values = inKey.size();
      PvlKeyword key(inKey.name());
      for (int k = 0; k < mosaicOffset; k++) {
        key += "NA";
      }
      for (int k = mosaicOffset, n = inputOffset; k < data; k++, n++) {
        key += n < values ? inKey[n] : QString("NA");
      }
      if (m_track) {
        // Only a keyword with a value per input band names the origin band too.
        if (values == input().bandCount()) {
          key += "TRACKING";
        }
      }
      else if (m_imageOverlay == Average) {
        // Count entries line up with their data bands. With 3 data bands and a placement from
        // mosaic band 2, k = 3 stays empty and k = 4 takes the first input name with "_Count"
        // added.
        for (int k = data, n = inputOffset; k < allBands; k++) {
          if (n < values && k >= data + mosaicOffset) {
            key += namesBands(inKey.name(), true) ? inKey[n] + "_Count" : QString("");
            n++;
          }
          else {
            key += "";
          }
        }
      }
      if (inKey.unit() != key.unit()) {
        key.setUnits(inKey.unit());
      }
      group += key;
    }
    cubeObject(mosaic()).addGroup(group);
  }


  // For a create run whose input has no BandBin group. Under Average 4 bands give NA, NA,
  // NA_Count, NA_Count; with tracking the last entry is TRACKING.
  void ProcessMosaic::AddDefaultBandBinGroup() {
    PvlKeyword filters("FilterName");
    for (int k = 0; k < dataBands(); k++) {
      filters += "NA";
    }
    if (m_imageOverlay == Average) {
      for (int k = dataBands(); k < mosaic().bandCount(); k++) {
        filters += "NA_Count";
      }
    }
    if (m_track) {
      filters += "TRACKING";
    }
    PvlGroup group("BandBin");
    group += filters;
    cubeObject(mosaic()).addGroup(group);
  }


  // The first input of a create run leaves its shape model's file name in the Mosaic group, and
  // later inputs must carry the same one. Folders are ignored, so the same model in two places
  // matches. A Mosaic group without a ShapeModel keyword accepts every input.
  void ProcessMosaic::MatchDEMShapeModel() {
    PvlObject &mosaicObject = cubeObject(mosaic());
    const PvlObject &inputObject = cubeObject(input());
    if (mosaicObject.hasGroup("Mosaic")) {
      const PvlGroup &record = mosaicObject.findGroup("Mosaic");
      if (!record.hasKeyword("ShapeModel")) {
        return;
      }
      // An input that names no shape model does not match a mosaic that records one.
      const bool inputMatches =
          inputObject.hasGroup("Kernels") &&
          inputObject.findGroup("Kernels").hasKeyword("ShapeModel") &&
          withoutFolder(inputObject.findGroup("Kernels")["ShapeModel"][0]) ==
              record["ShapeModel"][0];
      if (!inputMatches) {
        fail(IException::UserError, "Input and Mosaic DEM Shape Model do not match",
             TAVI_FILEINFO);
      }
    }
    else if (m_create && inputObject.hasGroup("Kernels")) {
      PvlGroup record("Mosaic");
      record += PvlKeyword("ShapeModel",
                           withoutFolder(inputObject.findGroup("Kernels")["ShapeModel"][0]));
      mosaicObject.addGroup(record);
    }
  }


  bool ProcessMosaic::flaggedSpecial(double value) const {
    return flaggedBy(m_highSaturationFlag, m_lowSaturationFlag, m_nullFlag, value);
  }


  // Strict in both directions, so on equal values the mosaic keeps its pixel.
  bool ProcessMosaic::priorityWins(double inputValue, double mosaicValue) const {
    return m_bandPriorityUseMaxValue ? inputValue > mosaicValue : inputValue < mosaicValue;
  }


  // Needs an input to be set, as the list is not checked here; StartProcess does that before its
  // steps use this. The cube stays changeable even though the method is const.
  Cube &ProcessMosaic::input() const {
    return *InputCubes[0];
  }


  Cube &ProcessMosaic::mosaic() const {
    return *OutputCubes[0];
  }


  // Turned off, it lets in inputs without a BandBin group and leaves the group of an existing
  // mosaic alone.
  void ProcessMosaic::SetBandBinMatch(bool match) {
    m_bandBinMatch = match;
  }


  // Used only under the Band overlay while the band number is 0.
  void ProcessMosaic::SetBandKeyword(QString name, QString value) {
    m_bandPriorityKeyName = name;
    m_bandPriorityKeyValue = value;
  }


  // 0 leaves the choice to the keyword; any other number must be a band of both cubes or the
  // placement is refused.
  void ProcessMosaic::SetBandNumber(int band) {
    m_bandPriorityBandNumber = band;
  }


  void ProcessMosaic::SetBandUseMaxValue(bool useMax) {
    m_bandPriorityUseMaxValue = useMax;
  }


  // To be set before the mosaic is opened, because opening already drops an old BandBin group when
  // it is on.
  void ProcessMosaic::SetCreateFlag(bool create) {
    m_create = create;
  }


  // The three special-pixel switches act under OnTop, Band and Average; Beneath ignores them
  // outside a create run.
  void ProcessMosaic::SetHighSaturationFlag(bool flag) {
    m_highSaturationFlag = flag;
  }


  void ProcessMosaic::SetImageOverlay(ImageOverlay overlay) {
    m_imageOverlay = overlay;
  }


  void ProcessMosaic::SetLowSaturationFlag(bool flag) {
    m_lowSaturationFlag = flag;
  }


  void ProcessMosaic::SetMatchDEM(bool match) {
    m_matchDEM = match;
  }


  void ProcessMosaic::SetNullFlag(bool flag) {
    m_nullFlag = flag;
  }


  // StartProcess turns this on by itself for a mosaic with a table of inputs, and it then stays on
  // for later placements.
  void ProcessMosaic::SetTrackFlag(bool track) {
    m_track = track;
  }


  bool ProcessMosaic::GetHighSaturationFlag() const {
    return m_highSaturationFlag;
  }


  ProcessMosaic::ImageOverlay ProcessMosaic::GetImageOverlay() const {
    return m_imageOverlay;
  }


  bool ProcessMosaic::GetLowSaturationFlag() const {
    return m_lowSaturationFlag;
  }


  bool ProcessMosaic::GetNullFlag() const {
    return m_nullFlag;
  }


  // After StartProcess this tells whether the mosaic was tracked, which may be more than the
  // caller asked for.
  bool ProcessMosaic::GetTrackFlag() const {
    return m_track;
  }


  // The position after clipping, so it is at least 1 once an input has been placed, and -1 before
  // the first.
  int ProcessMosaic::GetInputStartSampleInMosaic() const {
    return m_outputStartSample;
  }


  int ProcessMosaic::GetInputStartLineInMosaic() const {
    return m_outputStartLine;
  }


  int ProcessMosaic::GetInputStartBandInMosaic() const {
    return m_outputStartBand;
  }


  // Returns a copy, so later placements do not show in it.
  PvlObject ProcessMosaic::imagePositions() const {
    return m_imagePositions;
  }


  QString ProcessMosaic::OverlayToString(ImageOverlay overlay) {
    // An integer cast to the enumeration may lie outside it and would read past the array of
    // texts.
    if (overlay < OnTop || overlay > Average) {
      fail(IException::UnclassifiedError,
           "Cannot convert overlay [" + QString::number(int(overlay)) + "] to a string",
           TAVI_FILEINFO);
    }
    return OverlayTexts[overlay];
  }


  ProcessMosaic::ImageOverlay ProcessMosaic::StringToOverlay(QString text) {
    // Ignores case and relies on the overlay values being consecutive from OnTop to Average.
    for (int overlay = OnTop; overlay <= Average; overlay++) {
      if (text.toUpper() == QString(OverlayTexts[overlay]).toUpper()) {
        return ImageOverlay(overlay);
      }
    }
    fail(IException::UnclassifiedError,
         "The text [" + text +
             "] does not correspond to any known image overlay modes (mosaic priorities)",
         TAVI_FILEINFO);
  }
}
