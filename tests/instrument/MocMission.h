#ifndef MocMission_h
#define MocMission_h

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "Cube.h"
#include "NaifToolkit.h"
#include "PreferenceSetting.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SclkKernelText.h"
#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    //! What a MOC image's label says; the defaults are a red wide-angle image.
    struct MocImage {
      QString instrumentId = "MOC-WA";
      QString filterName = "RED";
      int crosstrackSumming = 1;
      int downtrackSumming = 1;
      int firstLineSample = 1;
      //! Milliseconds; 62.5 makes a line 16 clock ticks long, so line times are exact clock readings.
      double lineExposureDuration = 62.5;
      QString clockCount = "1000:000";
      QString gainModeId = "8A";
      int offsetModeId = 3;
      QString startTime = "2000-01-01T00:00:00.000";
      QString orbitNumber = "";
      bool archive = true;
      QString dataQuality = "";
      //! The cube's own size; alphaSamples or alphaLines, when set, give the image's (an
      //! axis left at 0 is the cube's own).
      int samples = 4;
      int lines = 2;
      int alphaSamples = 0;
      int alphaLines = 0;
      QString clockKernel = "$mgs/kernels/sclk/MGS_SCLKSCET.00061.tsc";
    };

    /**
     * The data area "mgs" of a MOC test: a leap-second kernel, a clock
     * kernel of one partition for spacecraft -94 counting 256 ticks a
     * second from ET Epoch, the gain and offset tables
     * "calibration/MGSC_????_wago.tab" the test writes, and label-only
     * cubes with the Instrument, Archive, BandBin and Kernels groups.
     */
    class MocMission {
      public:
        static constexpr double Epoch = 5.0e8;
        static constexpr double TicksPerSecond = 256.0;

        MocMission() {
          QDir().mkpath(m_folder.filePath("kernels/lsk"));
          QDir().mkpath(m_folder.filePath("kernels/sclk"));
          QDir().mkpath(m_folder.filePath("calibration"));
          if (!QFile::copy(QStringLiteral(TAVI_BASE_DATA_DIR) + "/kernels/lsk/naif0012.tls",
                           m_folder.filePath("kernels/lsk/naif0012.tls"))) {
            throw std::runtime_error("cannot copy the leap-second kernel");
          }
          SclkKernelText clock;
          clock.clock = -94;
          clock.moduli = {4294967296.0, TicksPerSecond};
          clock.offsets = {0, 0};
          clock.partitionStarts = {0};
          clock.partitionEnds = {1e12};
          clock.coefficients = {0, Epoch, 1.0};
          m_folder.writeFile("kernels/sclk/MGS_SCLKSCET.00061.tsc",
                             QByteArray::fromStdString(clock.text()));
          setPreference("DataDirectory", "mgs", m_folder.path());
        }

        //! The ephemeris time of a clock reading of this mission.
        static double et(const QString &reading) {
          const QStringList fields = reading.split(':');
          return Epoch + fields[0].toDouble() + fields[1].toDouble() / TicksPerSecond;
        }

        //! The clock reading of so many seconds (whole ticks) after clock 0.
        static QString reading(double seconds) {
          const double ticks = std::round(seconds * TicksPerSecond);
          const double whole = std::floor(ticks / TicksPerSecond);
          return QString::number(whole, 'f', 0) + ":" +
                 QString::number(ticks - whole * TicksPerSecond, 'f', 0).rightJustified(3, '0');
        }

        QString folder() const {
          return m_folder.path();
        }

        QString cube(const MocImage &image, const QString &name = "moc.cub") const {
          const QString path = m_folder.filePath(name);
          QFile::remove(path);
          Cube cube;
          cube.setDimensions(image.samples, image.lines, 1);
          cube.create(path);

          PvlGroup instrument("Instrument");
          instrument += PvlKeyword("InstrumentId", image.instrumentId);
          instrument += PvlKeyword("FirstLineSample", QString::number(image.firstLineSample));
          instrument += PvlKeyword("CrosstrackSumming", QString::number(image.crosstrackSumming));
          instrument += PvlKeyword("DowntrackSumming", QString::number(image.downtrackSumming));
          instrument += PvlKeyword("LineExposureDuration",
                                   QString::number(image.lineExposureDuration), "milliseconds");
          instrument += PvlKeyword("FocalPlaneTemperature", "-12.75");
          instrument += PvlKeyword("SpacecraftClockCount", image.clockCount);
          if (!image.orbitNumber.isEmpty()) {
            instrument += PvlKeyword("OrbitNumber", image.orbitNumber);
          }
          instrument += PvlKeyword("GainModeId", image.gainModeId);
          instrument += PvlKeyword("OffsetModeId", QString::number(image.offsetModeId));
          instrument += PvlKeyword("StartTime", image.startTime);
          cube.putGroup(instrument);

          if (image.archive) {
            PvlGroup archive("Archive");
            archive += PvlKeyword("ProductId", "M0000001");
            if (!image.dataQuality.isEmpty()) {
              archive += PvlKeyword("DataQualityDesc", image.dataQuality);
            }
            cube.putGroup(archive);
          }

          PvlGroup bandBin("BandBin");
          bandBin += PvlKeyword("FilterName", image.filterName);
          cube.putGroup(bandBin);

          PvlGroup kernels("Kernels");
          kernels += PvlKeyword("NaifFrameCode", "-94031");
          kernels += PvlKeyword("LeapSecond", "$mgs/kernels/lsk/naif0012.tls");
          kernels += PvlKeyword("SpacecraftClock", image.clockKernel);
          cube.putGroup(kernels);

          if (image.alphaSamples || image.alphaLines) {
            const int alphaSamples = image.alphaSamples ? image.alphaSamples : image.samples;
            const int alphaLines = image.alphaLines ? image.alphaLines : image.lines;
            PvlGroup alpha("AlphaCube");
            alpha += PvlKeyword("AlphaSamples", QString::number(alphaSamples));
            alpha += PvlKeyword("AlphaLines", QString::number(alphaLines));
            alpha += PvlKeyword("AlphaStartingSample", "0.5");
            alpha += PvlKeyword("AlphaStartingLine", "0.5");
            alpha += PvlKeyword("AlphaEndingSample", QString::number(alphaSamples + 0.5));
            alpha += PvlKeyword("AlphaEndingLine", QString::number(alphaLines + 0.5));
            alpha += PvlKeyword("BetaSamples", QString::number(image.samples));
            alpha += PvlKeyword("BetaLines", QString::number(image.lines));
            cube.putGroup(alpha);
          }
          cube.close();
          return path;
        }

        /**
         * One 35-character row of the gain and offset table: the filter, the
         * clock reading right-justified in characters 8 to 22, the gain
         * code and the offset mode.
         */
        static QByteArray row(const QString &filter, const QString &clock, const QString &gain,
                              const QString &offset) {
          const QString text = ("\"" + filter + "\"").leftJustified(7) + "," +
                               ("\"" + clock + "\"").rightJustified(15) + "," +
                               ("\"" + gain + "\"").rightJustified(5) + "," +
                               offset.rightJustified(5);
          if (text.size() != 35) {
            throw std::runtime_error("a table row of " + std::to_string(text.size()) +
                                     " characters: " + text.toStdString());
          }
          return text.toLatin1();
        }

        //! Writes a version of the table, each row followed by the line end.
        QString writeTable(int version, const std::vector<QByteArray> &rows,
                           const QByteArray &lineEnd = "\n") const {
          QByteArray text;
          for (const QByteArray &r : rows) {
            text += r + lineEnd;
          }
          return writeTableText(version, text);
        }

        QString writeTableText(int version, const QByteArray &text) const {
          return m_folder.writeFile(
              "calibration/MGSC_" + QString::number(version).rightJustified(4, '0') + "_wago.tab",
              text);
        }

      private:
        TemporaryFolder m_folder;
    };

    //! The files in the toolkit's kernel pool, in load order, and whether a failure is pending.
    inline std::vector<std::string> loadedKernels() {
      SpiceInt count = 0;
      ktotal_c("ALL", &count);
      std::vector<std::string> files;
      for (SpiceInt i = 0; i < count; i++) {
        char file[1024], type[32], source[1024];
        SpiceInt handle = 0;
        SpiceBoolean found = SPICEFALSE;
        kdata_c(i, "ALL", sizeof(file), sizeof(type), sizeof(source), file, type, source,
                &handle, &found);
        files.push_back(found ? file : "?");
      }
      if (failed_c()) {
        files.push_back("a toolkit failure is pending");
      }
      return files;
    }
  }
}

#endif
