#include "ProcessMosaic.h"

#include <algorithm>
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
#include "SpecialPixel.h"
#include "UserInterface.h"

namespace Tavi {
  namespace {
    const QString CubeObject = "TaviCube";
    const char *const OverlayTexts[] = {"OnTop", "Beneath", "Band", "Average"};

    [[noreturn]] void fail(IException::ErrorType type, const QString &message, const char *file,
                           int line) {
      throw IException(type, message, file, line);
    }

    PvlObject &cubeObject(Cube &cube) {
      return cube.label()->findObject(CubeObject);
    }

    PvlGroup &bandBin(Cube &cube) {
      return cube.label()->findGroup("BandBin", Pvl::Traverse);
    }

    //! The group of that name in the object or any object inside it; null when there is none.
    const PvlGroup *groupWithin(const PvlObject &object, const QString &name) {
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
      return path.mid(path.lastIndexOf('/') + 1);
    }

    //! Whether a BandBin keyword names filters or bands, whose count bands are named after them.
    bool namesBands(const QString &keyword, bool original) {
      return keyword.contains("Filter") || keyword.contains("Name") ||
             (original && keyword.contains("Original"));
    }
  }

  const char *ProcessMosaic::TRACKING_TABLE_NAME = "InputImages";


  ProcessMosaic::ProcessMosaic()
      : m_track(false), m_create(false), m_bandPriorityBandNumber(0),
        m_bandPriorityUseMaxValue(false), m_inputStartSample(-1), m_inputStartLine(-1),
        m_inputStartBand(-1), m_inputSamples(-1), m_inputLines(-1), m_inputBands(-1),
        m_outputStartSample(-1), m_outputStartLine(-1), m_outputStartBand(-1), m_bandBound(-1),
        m_bandBinMatch(true), m_matchDEM(false), m_imageOverlay(OnTop),
        m_highSaturationFlag(false), m_lowSaturationFlag(false), m_nullFlag(false) {
  }


  ProcessMosaic::~ProcessMosaic() = default;


  Cube *ProcessMosaic::SetOutputCube(const QString &parameter) {
    return openMosaic(Application::GetUserInterface().GetFileName(parameter, ""));
  }


  Cube *ProcessMosaic::openMosaic(const QString &fileName) {
    if (!OutputCubes.empty()) {
      fail(IException::ProgrammerError, "You must specify exactly one output cube",
           TAVI_FILEINFO);
    }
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


  void ProcessMosaic::StartProcess(const int &outputSample, const int &outputLine,
                                   const int &outputBand) {
    if (InputCubes.size() != 1 || OutputCubes.size() != 1) {
      fail(IException::ProgrammerError, "You must specify exactly one input and one output cube",
           TAVI_FILEINFO);
    }
    const bool mosaicIsTracked = !m_create && GetTrackStatus();

    Placement placement = clippedPlacement(outputSample, outputLine, outputBand);
    addImagePosition();
    if (placement.samples < 1 || placement.lines < 1) {
      fail(IException::UserError, "The input cube does not overlap the mosaic", TAVI_FILEINFO);
    }
    if (m_outputStartBand < 1) {
      placement.inputBand += 1 - m_outputStartBand;
      placement.bands -= 1 - m_outputStartBand;
      m_outputStartBand = 1;
    }

    p_progress->SetMaximumSteps(input().lineCount() * input().bandCount());
    p_progress->CheckStatus();

    refuseTracking(mosaicIsTracked);
    matchLabels(placement, placement.bands);
    refuseBandsBeyondData(placement);

    if (m_imageOverlay == Band) {
      BandPriorityWithNoTracking(placement.inputSample, placement.inputLine,
                                 placement.inputBand, placement.samples, placement.lines,
                                 placement.bands, GetBandIndex(true), GetBandIndex(false));
      return;
    }
    if (m_imageOverlay == Average && m_create) {
      ResetCountBands();
    }
    copyLines(placement);
  }


  ProcessMosaic::Placement ProcessMosaic::clippedPlacement(int outputSample, int outputLine,
                                                           int outputBand) {
    const Cube &in = input();
    // -1 uses the input up to its end, from wherever the used part starts.
    auto extent = [](int given, int start, int count) {
      return given == -1 ? count - start + 1 : given;
    };
    Placement placement = {m_inputStartSample, m_inputStartLine, m_inputStartBand,
                           extent(m_inputSamples, m_inputStartSample, in.sampleCount()),
                           extent(m_inputLines, m_inputStartLine, in.lineCount()),
                           extent(m_inputBands, m_inputStartBand, in.bandCount())};
    m_outputStartSample = outputSample;
    m_outputStartLine = outputLine;
    m_outputStartBand = outputBand;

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


  void ProcessMosaic::addImagePosition() {
    PvlGroup position("ImageLocation");
    position += PvlKeyword("File", input().fileName());
    position += PvlKeyword("StartSample", QString::number(m_outputStartSample));
    position += PvlKeyword("StartLine", QString::number(m_outputStartLine));
    m_imagePositions.addGroup(position);
  }


  void ProcessMosaic::refuseTracking(bool mosaicIsTracked) const {
    if (!m_track && !mosaicIsTracked) {
      return;
    }
    const bool onlyOriginBand = mosaic().bandCount() == 2;
    const bool allSpecialsOverwrite = m_highSaturationFlag && m_lowSaturationFlag && m_nullFlag;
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
    refuseTrackingUnavailable();
  }


  void ProcessMosaic::refuseTrackingUnavailable() {
    fail(IException::UserError,
         "Mosaic tracking (the origin band and its table of inputs) is not available yet",
         TAVI_FILEINFO);
  }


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


  int ProcessMosaic::dataBands() const {
    const int bands = mosaic().bandCount();
    return m_imageOverlay == Average ? bands / 2 : bands;
  }


  void ProcessMosaic::refuseBandsBeyondData(const Placement &placement) const {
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


  void ProcessMosaic::copyLines(const Placement &placement) {
    m_bandBound = dataBands();
    Portal inputLine(placement.samples, 1, input().pixelType());
    Portal mosaicLine(placement.samples, 1, mosaic().pixelType());
    Portal countLine(placement.samples, 1, mosaic().pixelType());
    const bool counted = m_imageOverlay == Average;

    for (int ib = placement.inputBand, mb = m_outputStartBand;
         ib < placement.inputBand + placement.bands && mb <= m_bandBound; ib++, mb++) {
      for (int il = placement.inputLine, ml = m_outputStartLine;
           il < placement.inputLine + placement.lines; il++, ml++) {
        inputLine.SetPosition(placement.inputSample, il, ib);
        input().read(inputLine);
        mosaicLine.SetPosition(m_outputStartSample, ml, mb);
        mosaic().read(mosaicLine);
        if (counted) {
          countLine.SetPosition(m_outputStartSample, ml, mb + m_bandBound);
          mosaic().read(countLine);
        }
        if (placeLine(inputLine, mosaicLine, countLine)) {
          mosaic().write(countLine);
        }
        mosaic().write(mosaicLine);
        p_progress->CheckStatus();
      }
    }
  }


  bool ProcessMosaic::placeLine(const Portal &input, Portal &mosaic, Portal &count) const {
    const int samples = input.size();
    bool countChanged = false;
    if (m_create) {
      for (int i = 0; i < samples; i++) {
        mosaic[i] = input[i];
        if (m_imageOverlay == Average && IsValidPixel(input[i])) {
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
          countChanged = ProcessAveragePriority(i, input, mosaic, count) || countChanged;
        }
        break;
      case Band:
        break;
    }
    return countChanged;
  }


  bool ProcessMosaic::ProcessAveragePriority(int i, const Portal &input, Portal &mosaic,
                                             Portal &count) const {
    if (IsValidPixel(input[i])) {
      if (IsValidPixel(mosaic[i])) {
        const int k = int(count[i]);
        mosaic[i] = (input[i] + mosaic[i] * k) / (k + 1);
        count[i] = k + 1;
      }
      else {
        mosaic[i] = input[i];
        count[i] = 1.0;
      }
      return true;
    }
    if (flaggedSpecial(input[i])) {
      mosaic[i] = input[i];
      count[i] = 0.0;
      return true;
    }
    return false;
  }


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
            if (IsValidPixel(in) || flaggedSpecial(in)) {
              mosaicLine[i] = in;
            }
          }
          else if (IsValidPixel(in) && !IsValidPixel(mosaicLine[i])) {
            mosaicLine[i] = in;
          }
        }
        mosaic().write(mosaicLine);
      }
    }
  }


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


  void ProcessMosaic::MatchBandBinGroup(int inputStartBand, int &bands) {
    const PvlGroup &in = bandBin(input());
    PvlGroup &out = bandBin(mosaic());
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
      for (int k = mosaicOffset, n = inputOffset, q = mosaicOffset + half;
           k < outKey.size() && n < inKey.size(); k++, n++, q++) {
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
    bands = std::min(input().bandCount() - inputOffset, mosaic().bandCount() - mosaicOffset);
  }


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
      if (m_imageOverlay == Average) {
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
    PvlGroup group("BandBin");
    group += filters;
    cubeObject(mosaic()).addGroup(group);
  }


  void ProcessMosaic::MatchDEMShapeModel() {
    PvlObject &mosaicObject = cubeObject(mosaic());
    const PvlObject &inputObject = cubeObject(input());
    if (mosaicObject.hasGroup("Mosaic")) {
      const PvlGroup &record = mosaicObject.findGroup("Mosaic");
      if (!record.hasKeyword("ShapeModel")) {
        return;
      }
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
    return (m_highSaturationFlag && (IsHisPixel(value) || IsHrsPixel(value))) ||
           (m_lowSaturationFlag && (IsLisPixel(value) || IsLrsPixel(value))) ||
           (m_nullFlag && IsNullPixel(value));
  }


  bool ProcessMosaic::priorityWins(double inputValue, double mosaicValue) const {
    return m_bandPriorityUseMaxValue ? inputValue > mosaicValue : inputValue < mosaicValue;
  }


  Cube &ProcessMosaic::input() const {
    return *InputCubes[0];
  }


  Cube &ProcessMosaic::mosaic() const {
    return *OutputCubes[0];
  }


  void ProcessMosaic::SetBandBinMatch(bool match) {
    m_bandBinMatch = match;
  }


  void ProcessMosaic::SetBandKeyword(QString name, QString value) {
    m_bandPriorityKeyName = name;
    m_bandPriorityKeyValue = value;
  }


  void ProcessMosaic::SetBandNumber(int band) {
    m_bandPriorityBandNumber = band;
  }


  void ProcessMosaic::SetBandUseMaxValue(bool useMax) {
    m_bandPriorityUseMaxValue = useMax;
  }


  void ProcessMosaic::SetCreateFlag(bool create) {
    m_create = create;
  }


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


  bool ProcessMosaic::GetTrackFlag() const {
    return m_track;
  }


  int ProcessMosaic::GetInputStartSampleInMosaic() const {
    return m_outputStartSample;
  }


  int ProcessMosaic::GetInputStartLineInMosaic() const {
    return m_outputStartLine;
  }


  int ProcessMosaic::GetInputStartBandInMosaic() const {
    return m_outputStartBand;
  }


  PvlObject ProcessMosaic::imagePositions() const {
    return m_imagePositions;
  }


  QString ProcessMosaic::OverlayToString(ImageOverlay overlay) {
    if (overlay < OnTop || overlay > Average) {
      fail(IException::UnclassifiedError,
           "Cannot convert overlay [" + QString::number(int(overlay)) + "] to a string",
           TAVI_FILEINFO);
    }
    return OverlayTexts[overlay];
  }


  ProcessMosaic::ImageOverlay ProcessMosaic::StringToOverlay(QString text) {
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
