#include "MocLabels.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QByteArray>
#include <QFile>

#include "AlphaCube.h"
#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "iTime.h"

namespace Tavi {
  namespace {
    //! The spacecraft clock of Mars Global Surveyor.
    const SpiceInt MgsClock = -94;

    //! Characters of one row of the wide-angle gain and offset table.
    const int WagoRowLength = 35;

    /**
     * The kernels one reading loads into the process-wide pool. They are
     * unloaded in the order they were loaded when the reading ends, however
     * it ends, so that the pool is left as it was found. Only kernels whose
     * load succeeded are unloaded; every toolkit call is checked at once, so
     * no failure is pending when the unloads run.
     */
    class KernelLoads {
      public:
        KernelLoads() {
          // Puts the toolkit into its returning mode before its first call.
          NaifStatus::CheckErrors();
        }

        ~KernelLoads() {
          unloadAll();
          try {
            NaifStatus::CheckErrors();
          }
          catch (IException &) {
            // A failure of the unloads on the way out must not hide the one
            // that ended the reading.
          }
        }

        KernelLoads(const KernelLoads &) = delete;
        KernelLoads &operator=(const KernelLoads &) = delete;

        void load(const FileName &kernel) {
          const QByteArray path = QFile::encodeName(kernel.expanded());
          furnsh_c(path.constData());
          NaifStatus::CheckErrors();
          m_loaded.push_back(path);
        }

        //! The normal way out, whose failure is reported.
        void unload() {
          unloadAll();
          NaifStatus::CheckErrors();
        }

      private:
        void unloadAll() {
          std::vector<QByteArray> loaded;
          loaded.swap(m_loaded);
          for (const QByteArray &path : loaded) {
            unload_c(path.constData());
          }
        }

        std::vector<QByteArray> m_loaded;
    };

    /**
     * The ephemeris time of a spacecraft clock reading, quotes and blanks
     * around it removed. A reading the clock kernel cannot convert raises the
     * toolkit's error rather than giving a time that was never computed.
     */
    double clockTime(const QString &reading) {
      IString text(reading);
      text.Remove("\"");
      text.Trim(" ");
      const QByteArray clock = text.ToQt().toLatin1();
      SpiceDouble et = 0.0;
      scs2e_c(MgsClock, clock.constData(), &et);
      NaifStatus::CheckErrors();
      return et;
    }

    //! The clock time of a table row, read where it stands in every row.
    double rowTime(const QString &row) {
      return clockTime(row.mid(8, 15));
    }

    /**
     * The rows of the table file: every character but line feeds and
     * carriage returns, cut into rows of 35; a shorter remainder is not a
     * row. A file that cannot be opened has no rows.
     */
    std::vector<QString> readWagoRows(const QString &path) {
      std::vector<QString> rows;
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) {
        return rows;
      }
      QByteArray text = file.readAll();
      text.replace('\n', QByteArray()).replace('\r', QByteArray());
      const int count = text.size() / WagoRowLength;
      rows.reserve(count);
      for (int r = 0; r < count; r++) {
        rows.push_back(QString::fromLatin1(text.constData() + r * WagoRowLength, WagoRowLength));
      }
      return rows;
    }

    struct DetectorRun {
      int count;
      int width;
    };

    /**
     * Detectors per image sample of the two crosstrack summings of the
     * wide-angle camera that sum unevenly across its array: the runs of the
     * first half, the even middle, then the first half mirrored.
     */
    std::vector<int> unevenSummingWidths(int summing) {
      static const DetectorRun halfOf13[] = {{164, 1}, {47, 2}, {23, 3}, {24, 4}, {18, 5},
                                             {12, 6},  {14, 7}, {11, 8}, {10, 9}, {12, 10},
                                             {6, 11},  {15, 12}};
      static const DetectorRun halfOf27[] = {
          {49, 1}, {23, 2}, {16, 3}, {12, 4}, {9, 5},  {4, 6},  {7, 7},  {6, 8},  {5, 9},
          {5, 10}, {4, 11}, {1, 12}, {4, 13}, {4, 14}, {3, 15}, {3, 16}, {2, 17}, {2, 18},
          {3, 19}, {3, 20}, {3, 21}, {2, 22}, {1, 23}, {3, 24}, {4, 25}, {5, 26}};

      const bool thirteen = summing == 13;
      const DetectorRun *half = thirteen ? halfOf13 : halfOf27;
      const size_t halfRuns = thirteen ? std::size(halfOf13) : std::size(halfOf27);
      const DetectorRun middle = thirteen ? DetectorRun{56, 13} : DetectorRun{18, 27};

      std::vector<DetectorRun> all(half, half + halfRuns);
      all.push_back(middle);
      all.insert(all.end(), std::make_reverse_iterator(half + halfRuns),
                 std::make_reverse_iterator(half));

      std::vector<int> widths;
      for (const DetectorRun &run : all) {
        widths.insert(widths.end(), run.count, run.width);
      }
      return widths;
    }
  }


  MocLabels::MocLabels(Cube &cube) {
    Init(cube);
  }


  MocLabels::MocLabels(const QString &file) {
    // A cube that cannot be opened fails with the cube's own error.
    Cube cube(FileName(file), "r");
    Init(cube);
    cube.close();
  }


  void MocLabels::Init(Cube &cube) {
    p_crosstrackSumming = 0;
    p_downtrackSumming = 0;
    p_firstLineSample = 0;
    p_orbitNumber = 0;
    p_exposureDuration = 0.0;
    p_lineRate = 0.0;
    p_focalPlaneTemperature = 0.0;
    p_narrowAngle = false;
    p_wideAngleRed = false;
    p_wideAngleBlue = false;
    p_offsetModeId = 0;
    p_startEt = 0.0;
    p_endEt = 0.0;
    p_gain = 0.0;
    p_offset = 0.0;
    p_lineCount = 0;
    p_sampleCount = 0;
    std::fill(std::begin(p_firstDetector), std::end(p_firstDetector), 0);
    std::fill(std::begin(p_lastDetector), std::end(p_lastDetector), 0);
    std::fill(std::begin(p_detectorSample), std::end(p_detectorSample), -1.0);
    p_wagoLoaded = false;

    try {
      InitGainMaps();
      ReadLabels(cube);
      ValidateLabels();
      Compute();
    }
    catch (IException &) {
      // The caller learns only that the label is not a MOC image's.
      throw IException(IException::UnclassifiedError,
                       "Labels do not appear contain a valid MOC instrument", TAVI_FILEINFO);
    }
  }


  void MocLabels::InitGainMaps() {
    p_naGainTable = {{"F2", 1.0},    {"D2", 1.456},  {"B2", 2.076},  {"92", 2.935},
                     {"72", 4.15},   {"52", 5.866},  {"32", 8.292},  {"12", 11.73},
                     {"EA", 7.968},  {"CA", 11.673}, {"AA", 16.542}, {"8A", 23.386},
                     {"6A", 33.067}, {"4A", 46.74},  {"2A", 66.071}, {"0A", 93.465}};

    p_waGainTable = {{"9A", 1.0},     {"8A", 1.412},  {"7A", 2.002},   {"6A", 2.832},
                     {"5A", 4.006},   {"4A", 5.666},  {"3A", 8.014},   {"2A", 11.34},
                     {"1A", 16.03},   {"0A", 22.67},  {"96", 16.03},   {"86", 22.634},
                     {"76", 32.092},  {"66", 45.397}, {"56", 64.216},  {"46", 90.826},
                     {"36", 128.464}, {"26", 181.78}, {"16", 256.961}, {"06", 363.4}};
  }


  void MocLabels::ReadLabels(Cube &cube) {
    Pvl &lab = *cube.label();

    PvlGroup &inst = lab.findGroup("Instrument", Pvl::Traverse);
    p_instrumentId = QString(inst.findKeyword("InstrumentId"));
    p_firstLineSample = toInt(inst.findKeyword("FirstLineSample"));
    p_crosstrackSumming = toInt(inst.findKeyword("CrosstrackSumming"));
    p_downtrackSumming = toInt(inst.findKeyword("DowntrackSumming"));
    p_exposureDuration = toDouble(inst.findKeyword("LineExposureDuration"));
    p_focalPlaneTemperature = toDouble(inst.findKeyword("FocalPlaneTemperature"));
    p_clockCount = QString(inst.findKeyword("SpacecraftClockCount"));
    p_orbitNumber = 0;
    if (inst.hasKeyword("OrbitNumber")) {
      p_orbitNumber = toInt(inst.findKeyword("OrbitNumber"));
    }
    p_gainModeId = QString(inst.findKeyword("GainModeId"));
    p_offsetModeId = toInt(inst.findKeyword("OffsetModeId"));
    p_startTime = QString(inst.findKeyword("StartTime"));

    // The group is required even though its one keyword here is not.
    PvlGroup &archive = lab.findGroup("Archive", Pvl::Traverse);
    p_dataQuality = "Unknown";
    if (archive.hasKeyword("DataQualityDesc")) {
      p_dataQuality = QString(archive.findKeyword("DataQualityDesc"));
    }

    PvlGroup &bandBin = lab.findGroup("BandBin", Pvl::Traverse);
    p_filterName = QString(bandBin.findKeyword("FilterName"));

    // The detectors belong to the image the cube was cut or scaled from.
    AlphaCube alpha(cube);
    p_sampleCount = alpha.AlphaSamples();
    p_lineCount = alpha.AlphaLines();

    PvlGroup &kernels = lab.findGroup("Kernels", Pvl::Traverse);
    p_leapSecondKernel = FileName(QString(kernels.findKeyword("LeapSecond")));
    p_clockKernel = FileName(QString(kernels.findKeyword("SpacecraftClock")));
  }


  void MocLabels::ValidateLabels() {
    p_narrowAngle = false;
    p_wideAngleRed = false;
    p_wideAngleBlue = false;

    p_narrowAngle = p_instrumentId == "MOC-NA";
    if (p_instrumentId == "MOC-WA") {
      p_wideAngleRed = p_filterName == "RED";
      p_wideAngleBlue = p_filterName == "BLUE";
    }

    if (!p_narrowAngle && !p_wideAngleRed && !p_wideAngleBlue) {
      throw IException(IException::UnclassifiedError,
                       "InstrumentID [" + p_instrumentId + "] and/or FilterName [" +
                           p_filterName + "] are inappropriate for the MOC camera",
                       TAVI_FILEINFO);
    }

    const QString camera = p_narrowAngle ? "MOC-NA" : "MOC-WA";
    const int most = p_narrowAngle ? 8 : 127;
    const auto check = [&](const QString &keyword, int value) {
      if (value < 1 || value > most) {
        throw IException(IException::UnclassifiedError,
                         camera + " keyword [" + keyword + "] must be between 1 and " +
                             toString(most) + ", but is [" + toString(value) + "]",
                         TAVI_FILEINFO);
      }
    };
    check("CrosstrackSumming", p_crosstrackSumming);
    check("DowntrackSumming", p_downtrackSumming);
  }


  void MocLabels::Compute() {
    // From the label's exposure, before the narrow-angle scaling below.
    p_lineRate = p_downtrackSumming * p_exposureDuration / 1000.0;
    if (p_narrowAngle) {
      p_exposureDuration *= p_downtrackSumming;
    }

    const std::map<QString, double> &gains = p_narrowAngle ? p_naGainTable : p_waGainTable;
    const auto gain = gains.find(p_gainModeId);
    if (gain == gains.end()) {
      throw IException(IException::UnclassifiedError,
                       "Invalid value for PVL keyword GainModeId [" + p_gainModeId + "]",
                       TAVI_FILEINFO);
    }
    p_gain = gain->second;
    p_offset = p_offsetModeId * 5.0;

    // Narrow-angle images summed downtrack before the camera's mapping phase
    // were commanded with a gain that the summing multiplied; the gain in
    // force is the table's nearest to that quotient.
    if (p_narrowAngle && p_downtrackSumming != 1 &&
        iTime(p_startTime) < iTime("1999-04-03T01:00:40.441")) {
      const double target = p_gain / p_downtrackSumming;
      bool found = false;
      double nearest = 0.0;
      double newGain = 0.0;
      for (const auto &entry : p_naGainTable) {
        const double difference = std::fabs(entry.second - target);
        if (!found || difference < nearest) {
          found = true;
          nearest = difference;
          newGain = entry.second;
        }
      }
      if (!found) {
        throw IException(IException::UnclassifiedError,
                         "Could not find new gain for pre-mapping narrow angle image",
                         TAVI_FILEINFO);
      }
      p_gain = newGain;
    }

    InitDetectorMaps();

    KernelLoads kernels;
    kernels.load(p_leapSecondKernel);
    kernels.load(p_clockKernel);
    p_startEt = clockTime(p_clockCount);
    p_endEt = EphemerisTime(p_lineCount);
    kernels.unload();
  }


  void MocLabels::InitDetectorMaps() {
    const long long first = p_firstLineSample;
    const long long summing = p_crosstrackSumming;
    const int samples = p_sampleCount;
    const int detectors = p_narrowAngle ? NarrowAngleDetectors : WideAngleDetectors;

    const bool uneven = summing == 13 || summing == 27;
    const std::vector<int> widths = uneven ? unevenSummingWidths(p_crosstrackSumming)
                                           : std::vector<int>();
    // The maps hold the samples and detectors the cameras have; a label
    // that places an image sample elsewhere is refused rather than read
    // outside them.
    const auto refuse = [&]() {
      throw IException(IException::UnclassifiedError,
                       "The [" + toString(samples) + "] image samples of FirstLineSample [" +
                           toString(p_firstLineSample) + "] and CrosstrackSumming [" +
                           toString(p_crosstrackSumming) +
                           "] reach beyond the detectors of the camera",
                       TAVI_FILEINFO);
    };
    if (samples > WideAngleDetectors || (uneven && samples > static_cast<int>(widths.size()))) {
      refuse();
    }

    long long tableStart = 0;
    for (int i = 0; i < samples; i++) {
      long long firstDetector = 0;
      long long lastDetector = 0;
      if (uneven) {
        firstDetector = first + tableStart - 1;
        lastDetector = firstDetector + widths[i] - 1;
        tableStart += widths[i];
      }
      else {
        firstDetector = first - 1 + i * summing;
        lastDetector = firstDetector + summing - 1;
      }
      if (firstDetector < 0 || lastDetector >= detectors) {
        refuse();
      }
      p_firstDetector[i] = static_cast<int>(firstDetector);
      p_lastDetector[i] = static_cast<int>(lastDetector);
    }

    std::fill(std::begin(p_detectorSample), std::end(p_detectorSample), -1.0);

    // Each detector maps to the centre of its share of the image sample.
    for (int s = 1; s <= samples; s++) {
      const int b = p_firstDetector[s - 1];
      const int e = p_lastDetector[s - 1];
      const double step = ((s + 0.5) - (s - 0.5)) / ((e + 0.5) - (b - 0.5));
      for (int j = b; j <= e; j++) {
        p_detectorSample[j] = (j - (b - 0.5)) * step + (s - 0.5);
      }
    }
  }


  double MocLabels::EphemerisTime(double line) const {
    return (line - 0.5) * p_lineRate + p_startEt;
  }


  double MocLabels::Sample(int detector) const {
    const int detectors = p_narrowAngle ? NarrowAngleDetectors : WideAngleDetectors;
    if (detector < 0 || detector >= detectors) {
      throw IException(IException::UnclassifiedError, "Out of array bounds in MocLabels::Sample",
                       TAVI_FILEINFO);
    }
    return p_detectorSample[detector];
  }


  int MocLabels::StartDetector(int sample) const {
    if (sample < 1 || sample > p_sampleCount) {
      throw IException(IException::UnclassifiedError,
                       "Out of array bounds in MocLabels::StartDetector", TAVI_FILEINFO);
    }
    return p_firstDetector[sample - 1];
  }


  int MocLabels::EndDetector(int sample) const {
    if (sample < 1 || sample > p_sampleCount) {
      throw IException(IException::UnclassifiedError,
                       "Out of array bounds in MocLabels::EndDetector", TAVI_FILEINFO);
    }
    return p_lastDetector[sample - 1];
  }


  double MocLabels::Gain(int line) {
    if (p_narrowAngle) {
      return p_gain;
    }
    InitWago();
    const WAGO *command = WagoAt(line);
    return command ? command->gain : p_gain;
  }


  double MocLabels::Offset(int line) {
    if (p_narrowAngle) {
      return p_offset;
    }
    InitWago();
    const WAGO *command = WagoAt(line);
    return command ? command->offset : p_offset;
  }


  const MocLabels::WAGO *MocLabels::WagoAt(int line) const {
    const double et = EphemerisTime(line);
    for (auto command = p_wagoEntries.rbegin(); command != p_wagoEntries.rend(); ++command) {
      if (command->et <= et) {
        return &*command;
      }
    }
    return nullptr;
  }


  void MocLabels::InitWago() {
    // Read at most once per object, also when the reading fails part-way:
    // the commands read before the failure stay and serve later calls.
    if (p_wagoLoaded) {
      return;
    }
    p_wagoLoaded = true;

    KernelLoads kernels;
    kernels.load(p_leapSecondKernel);
    kernels.load(p_clockKernel);

    const QString table =
        FileName("$mgs/calibration/MGSC_????_wago.tab").highestVersion().expanded();
    const std::vector<QString> rows = readWagoRows(table);
    const int count = static_cast<int>(rows.size());

    // A command strictly inside the image's span, found by its time; the
    // rows are in time order.
    int found = -1;
    int low = 0;
    int high = count - 1;
    while (low <= high) {
      const int mid = (low + high) / 2;
      const double et = rowTime(rows[mid]);
      if (p_startEt < et && et < p_endEt) {
        found = mid;
        break;
      }
      if (et < p_startEt) {
        low = mid + 1;
      }
      else {
        high = mid - 1;
      }
    }
    if (found < 0) {
      kernels.unload();
      return;
    }

    // From the command in force when the image began to the first one after it ended.
    int firstRow = 0;
    for (int r = found - 1; r >= 0; r--) {
      if (rowTime(rows[r]) < p_startEt) {
        firstRow = r;
        break;
      }
    }
    int lastRow = count - 1;
    for (int r = firstRow + 1; r < count; r++) {
      if (rowTime(rows[r]) > p_endEt) {
        lastRow = r;
        break;
      }
    }

    try {
      ReadWagoRows(rows, firstRow, lastRow);
    }
    catch (IException &) {
      FinishWagoEntries();
      throw;
    }
    FinishWagoEntries();
    kernels.unload();
  }


  void MocLabels::ReadWagoRows(const std::vector<QString> &rows, int first, int last) {
    for (int r = first; r <= last; r++) {
      const QString &text = rows[r];
      if (text.count(',') < 3) {
        throw IException(IException::UnclassifiedError,
                         "Invalid row " + toString(r + 1) + " [" + text +
                             "] in wago table: it has fewer than four fields",
                         TAVI_FILEINFO);
      }
      IString row(text);

      IString filter = row.Token(",");
      filter.Remove("\"");
      filter.Trim(" ");
      if ((filter == "RED" && p_wideAngleBlue) || (filter == "BLUE" && p_wideAngleRed)) {
        continue;
      }

      const double et = clockTime(row.Token(",").ToQt());

      IString code = row.Token(",");
      code.Remove("\"");
      code.Trim(" \t\n\v\f\r");

      IString offsetText = row;
      offsetText.Remove("\"");
      offsetText.ConvertWhiteSpace();
      offsetText.Trim(" ");
      const double offset = offsetText.ToDouble() * 5.0;

      const auto gain = p_waGainTable.find(code.ToQt());
      if (gain == p_waGainTable.end()) {
        throw IException(IException::UnclassifiedError,
                         "Invalid GainModeId [" + code.ToQt() + "] in wago table", TAVI_FILEINFO);
      }
      p_wagoEntries.push_back(WAGO{et, gain->second, offset});
    }
  }


  void MocLabels::FinishWagoEntries() {
    // Of several commands at one time the one later in the file is in force.
    std::stable_sort(p_wagoEntries.begin(), p_wagoEntries.end());
    std::vector<WAGO> entries;
    for (const WAGO &entry : p_wagoEntries) {
      if (!entries.empty() && entries.back() == entry) {
        entries.back() = entry;
      }
      else {
        entries.push_back(entry);
      }
    }
    p_wagoEntries.swap(entries);
  }
}
