#ifndef BundleNetwork_h
#define BundleNetwork_h

#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include "../camera/CameraPlugins.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "CacheTable.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifToolkit.h"
#include "PreferenceSetting.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SerialNumberList.h"
#include "SurfacePoint.h"
#include "Table.h"
#include "TableRecord.h"
#include "TestEnvironment.h"
#include "iTime.h"

namespace Tavi {
  namespace Testing {
    /**
     * Installs the camera plug-ins of the camera tests and the test-only
     * library of the bundle adjustment's tests (SWATH, a push-broom camera
     * of TESTSAT), with one registry naming all of them: the built FRAMER,
     * the camera tests' own (among them TESTSAT/NOTHING, whose routine makes
     * no camera) and SWATH. Every case writes the same registry, so the one
     * the factory read first in a process stays right for all.
     */
    inline void installBundleCameraPlugins() {
      installCameraPlugins();
      const QString lib = TestEnvironment::instance().taviRoot() + "/lib";
      placeLibrary(TAVI_TEST_BUNDLE_CAMERAS_LIBRARY, lib, "tavi_test_bundle_cameras");
      QFile registry(lib + "/Camera.plugin");
      if (!registry.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write the bundle camera registry");
      }
      registry.write(testCameraGroups() +
                     "Group = TESTSAT/SWATH\n  Library = tavi_test_bundle_cameras\n"
                     "  Routine = SwathCameraPlugin\n  Version = 1\nEnd_Group\n\n" +
                     builtCameraRegistry());
    }

    //! How a generated network is made; every field has the value of the plainest network.
    struct BundleNetworkConfiguration {
      enum Instrument {
        //! A grid of rows x columns nadir FRAMER images, each an observation of its own.
        Framing,
        //! columns sweeps of SWATH side by side, each one observation of two CCD images.
        LineScan
      };

      QString name;
      Instrument instrument = Framing;
      int columns = 3;
      //! Rows of framing images; sweeps have one row.
      int rows = 3;
      //! Spacing of the ground points' grid, degrees.
      double pointSpacing = 0.25;
      //! Spacing of framing images' centres between columns and between rows, degrees;
      //! 0 for the generator's FramingStep.
      double columnStep = 0.0;
      double rowStep = 0.0;
      //! Standard deviation of the noise added to every measure, pixels.
      double measureNoise = 0.0;
      //! Largest error of the a priori pointing, radians about each camera axis.
      double pointingError = 0.0;
      //! Largest error of the a priori spacecraft position, kilometers along each axis.
      double positionError = 0.0;
      //! The solve the network is meant for, as BundleAdjust's CmatrixSolveType and
      //! SpacecraftPositionSolveType count.
      int cmatrixSolveType = 1;
      int positionSolveType = 0;
      //! The image (list position) in the held list; -1 for none. A held image has no a priori error.
      int heldImage = -1;
      //! One measure moved by this many pixels in sample and line; 0 for none.
      double blunderPixels = 0.0;
      //! The image (list position) that keeps only one measure; -1 for none.
      int singleMeasureImage = -1;
      //! A Fixed point whose a priori ground point lies on the far side of the target.
      bool farSidePoint = false;
      unsigned seed = 1;
    };

    //! Lets GoogleTest name a configuration in its reports.
    inline void PrintTo(const BundleNetworkConfiguration &config, std::ostream *os) {
      *os << config.name.toStdString();
    }

    //! The truth of one image, and what its a priori navigation got wrong.
    struct BundleImageTruth {
      //! The cube the adjustment is given, with the a priori navigation.
      QString file;
      //! The same image with the true navigation.
      QString truthFile;
      QString serialNumber;
      QString observationNumber;
      bool lineScan = false;
      bool held = false;
      //! Ephemeris seconds of the exposure (framing) or of the middle line (sweep).
      double time = 0.0;
      //! The true spacecraft position at that time and its velocity, J2000, km and km/s.
      std::array<double, 3> position{};
      std::array<double, 3> velocity{};
      //! The true rotation from J2000 to the camera, row by row; constant over the image.
      std::array<double, 9> pointing{};
      //! The a priori position less the true one, km (J2000); the same at every time.
      std::array<double, 3> positionError{};
      //! The a priori pointing is the true one turned by these angles about the camera's
      //! x, y and z axes, radians.
      std::array<double, 3> pointingError{};
    };

    //! The truth of one ground point.
    struct BundlePointTruth {
      QString id;
      double latitude = 0.0;   //!< planetocentric, degrees
      double longitude = 0.0;  //!< positive east, degrees
      double radius = 0.0;     //!< kilometers
      //! Serial numbers of the images that measure it, in the order of its measures.
      QStringList images;
    };

    /**
     * A bundle adjustment's network with known truth, generated from a
     * configuration into a folder.
     *
     * The target is Mars made a sphere of radius Radius, its body-fixed
     * frame turned from J2000 by a fixed rotation (so that a mix-up of the
     * two frames shows). Images are cubes in stored mode: their cached
     * pointing, position, body rotation and Sun tables (five records each,
     * over two seconds about a FRAMER exposure, or over a sweep and a second
     * on each side) and their NaifKeywords are written by the generator, no
     * kernel is needed, and the spacecraft moves at constant velocity with
     * constant pointing, so the caches' linear interpolation is exact and
     * the truth is closed form.
     *
     * - Framing: rows x columns FRAMER images (8 x 8 summing, 128 x 128
     *   pixels of 0.8 km) from Altitude straight down, a grid of
     *   FramingStep degrees (or the configuration's column and row steps)
     *   about (CenterLatitude, CenterLongitude), image i at ephemeris
     *   time 1000 + 100 i.
     * - LineScan: columns sweeps of SWATH side by side, SweepStep degrees
     *   apart, each moving north at 3.3 km/s: two CCD images of 64
     *   samples by 128 lines (summing 8, FirstSample 1 and 321, so they
     *   overlap by 24 samples), whose every line has a time of its own, and
     *   that share the sweep's StartTime and so its observation number and
     *   its a priori errors.
     *
     * Ground points lie on a grid of pointSpacing degrees at the sphere's
     * radius; each image that sees a point (projected by the library's own
     * camera over the true navigation, at least a pixel inside the image)
     * measures it, with the configured noise; points seen by fewer than two
     * images are left out. Points are Free, ids "P0000" on, so that the
     * network's a priori points come from the measures; the far-side point
     * is Fixed, measured where its truth lies but with its a priori point
     * turned 180 degrees in longitude. Serial and observation numbers come
     * from the translation tables of the data areas (FRAMER and SWATH of
     * TESTSAT), so the mission's area must be the process's (see
     * useTestSatDataArea).
     *
     * The configurations' cases: the noise is Gaussian of the given
     * deviation; the blundered measure is the first one made in the middle
     * image of the list; the single-measure image keeps the measure of the
     * first point that two other images see too, and loses the rest; a held
     * image is in held() and "held.lis" and keeps the true navigation.
     *
     * The generator owns the network and the lists; an adjustment takes
     * them by reference and must not outlive the generator.
     *
     * The adjustment's cubes carry the a priori navigation: the truth
     * turned and moved by random errors up to the configured sizes, except
     * for the held image. Everything random is drawn from a Mersenne
     * twister of the configuration's seed, so a configuration makes the
     * same network every time.
     */
    class BundleNetwork {
      public:
        static constexpr double Radius = 3396.19;
        static constexpr double Altitude = 500.0;
        static constexpr double CenterLatitude = 10.0;
        static constexpr double CenterLongitude = 40.0;
        static constexpr double FramingStep = 0.75;
        static constexpr double SweepStep = 1.0;
        static constexpr int FramerCode = -90001;
        static constexpr int SwathCode = -90002;
        static constexpr int BodyFrameCode = 10014;

        //! The table of configurations the bundle adjustment's tests run over.
        static std::vector<BundleNetworkConfiguration> configurations() {
          std::vector<BundleNetworkConfiguration> table;
          BundleNetworkConfiguration exact;
          exact.name = "NoiseFree";
          table.push_back(exact);

          BundleNetworkConfiguration noisy;
          noisy.name = "Noisy";
          noisy.measureNoise = 0.1;
          noisy.pointingError = 1.0e-3;
          table.push_back(noisy);

          BundleNetworkConfiguration position = noisy;
          position.name = "PointingAndPosition";
          position.positionError = 0.5;
          position.positionSolveType = 1;
          table.push_back(position);

          BundleNetworkConfiguration sweeps;
          sweeps.name = "SweepsOfTwoImages";
          sweeps.instrument = BundleNetworkConfiguration::LineScan;
          sweeps.columns = 2;
          sweeps.rows = 1;
          sweeps.pointSpacing = 0.12;
          sweeps.measureNoise = 0.05;
          sweeps.pointingError = 5.0e-4;
          sweeps.positionError = 0.2;
          sweeps.cmatrixSolveType = 2;
          sweeps.positionSolveType = 2;
          table.push_back(sweeps);

          BundleNetworkConfiguration held = noisy;
          held.name = "HeldImage";
          held.heldImage = 4;
          table.push_back(held);

          BundleNetworkConfiguration blunder = noisy;
          blunder.name = "Blunder";
          blunder.blunderPixels = 10.0;
          table.push_back(blunder);

          BundleNetworkConfiguration single = exact;
          single.name = "SingleMeasureImage";
          single.singleMeasureImage = 8;
          table.push_back(single);

          BundleNetworkConfiguration farSide = exact;
          farSide.name = "FarSidePoint";
          farSide.farSidePoint = true;
          table.push_back(farSide);
          return table;
        }

        //! The configuration of the table with that name.
        static BundleNetworkConfiguration configuration(const QString &name) {
          for (const BundleNetworkConfiguration &config : configurations()) {
            if (config.name == name) return config;
          }
          throw std::runtime_error("no bundle network configuration " + name.toStdString());
        }

        //! Makes TESTSAT's data area of the source tree the process's, before any serial number.
        static void useTestSatDataArea() {
          setPreference("DataDirectory", "TestSat", TAVI_SOURCE_DIR "/data/testsat");
        }

        /**
         * Generates the network into the folder, which must exist: the cubes,
         * their truth twins in "truth_*.cub", and the lists "images.lis" and
         * "held.lis" (empty without a held image).
         */
        BundleNetwork(const QString &folder, const BundleNetworkConfiguration &config)
            : m_folder(folder), m_config(config), m_random(config.seed),
              m_images(false), m_held(false) {
          installBundleCameraPlugins();
          useTestSatDataArea();
          planImages();
          QStringList files, heldFiles;
          for (size_t i = 0; i < m_plans.size(); i++) {
            BundleImageTruth &truth = m_plans[i].truth;
            writeImage(truth.truthFile, m_plans[i], false);
            writeImage(truth.file, m_plans[i], true);
            m_images.add(truth.file);
            files << truth.file;
            if (truth.held) {
              m_held.add(truth.file);
              heldFiles << truth.file;
            }
          }
          for (int i = 0; i < m_images.size(); i++) {
            m_plans[size_t(i)].truth.serialNumber = m_images.serialNumber(i);
            m_plans[size_t(i)].truth.observationNumber = m_images.observationNumber(i);
            m_truth.push_back(m_plans[size_t(i)].truth);
          }
          m_imageList = writeList("images.lis", files);
          m_heldList = writeList("held.lis", heldFiles);
          measurePoints();
        }

        const BundleNetworkConfiguration &config() const { return m_config; }
        ControlNet &network() { return m_network; }
        SerialNumberList &images() { return m_images; }
        //! The held images; empty without one.
        SerialNumberList &held() { return m_held; }
        QString imageListFile() const { return m_imageList; }
        QString heldListFile() const { return m_heldList; }
        const std::vector<BundleImageTruth> &imageTruth() const { return m_truth; }
        const std::vector<BundlePointTruth> &pointTruth() const { return m_points; }
        //! The point and image of the blundered measure; empty without one.
        QString blunderPoint() const { return m_blunderPoint; }
        QString blunderImage() const { return m_blunderImage; }
        //! The id of the far-side point; empty without one.
        QString farSidePoint() const { return m_farSidePoint; }

        // Small vector and matrix algebra of the generator, row-major 3 x 3.
        using Vector = std::array<double, 3>;
        using Matrix = std::array<double, 9>;

        static Vector times(const Matrix &m, const Vector &v) {
          return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
                  m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
        }

        static Vector transposedTimes(const Matrix &m, const Vector &v) {
          return {m[0] * v[0] + m[3] * v[1] + m[6] * v[2], m[1] * v[0] + m[4] * v[1] + m[7] * v[2],
                  m[2] * v[0] + m[5] * v[1] + m[8] * v[2]};
        }

        static Matrix product(const Matrix &a, const Matrix &b) {
          Matrix c{};
          for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) {
              for (int k = 0; k < 3; k++) {
                c[size_t(3 * i + j)] += a[size_t(3 * i + k)] * b[size_t(3 * k + j)];
              }
            }
          }
          return c;
        }

        //! The rotation from J2000 to the target's body-fixed frame.
        static Matrix bodyRotation() {
          double m[3][3];
          eul2m_c(0.7, 0.3, 0.2, 3, 1, 3, m);
          return flat(m);
        }

        //! The body-fixed point of a latitude and longitude (degrees) at a radius (km).
        static Vector bodyFixed(double latitude, double longitude, double radius) {
          const double lat = latitude * M_PI / 180.0, lon = longitude * M_PI / 180.0;
          return {radius * std::cos(lat) * std::cos(lon), radius * std::cos(lat) * std::sin(lon),
                  radius * std::sin(lat)};
        }

      private:
        struct ImagePlan {
          BundleImageTruth truth;
          int code = FramerCode;
          int samples = 128;
          int lines = 128;
          int firstSample = 1;
          int ccd = 0;
          QString startTime;
          double lineRate = 0.0;
          //! The times the caches cover.
          double first = 0.0;
          double last = 0.0;
        };

        static Matrix flat(const double m[3][3]) {
          return {m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]};
        }

        static Vector unit(const Vector &v) {
          const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
          return {v[0] / length, v[1] / length, v[2] / length};
        }

        //! Uniform in [-1, 1], from the twister's bits alone, so that every library draws alike.
        double uniform() { return 2.0 * (double(m_random()) / 4294967295.0) - 1.0; }

        //! A standard normal value (Box-Muller over the twister's bits).
        double normal() {
          const double u1 = (double(m_random()) + 1.0) / 4294967297.0;
          const double u2 = double(m_random()) / 4294967296.0;
          return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
        }

        /**
         * The true geometry of an image over the point below it: the
         * spacecraft at Altitude above it moving north at speed, and a
         * camera whose z axis points up (it looks along -z), x east and y
         * north, both in J2000.
         */
        static void nadirGeometry(double latitude, double longitude, double speed,
                                  BundleImageTruth &truth) {
          const Matrix body = bodyRotation();
          const Vector up = unit(bodyFixed(latitude, longitude, 1.0));
          const double lat = latitude * M_PI / 180.0, lon = longitude * M_PI / 180.0;
          const Vector east = {-std::sin(lon), std::cos(lon), 0.0};
          const Vector north = {-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon),
                                std::cos(lat)};
          const Vector position = bodyFixed(latitude, longitude, Radius + Altitude);
          const Vector x = transposedTimes(body, east), y = transposedTimes(body, north),
                       z = transposedTimes(body, up);
          truth.position = transposedTimes(body, position);
          truth.velocity = {speed * y[0], speed * y[1], speed * y[2]};
          truth.pointing = {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
        }

        void planImages() {
          const bool sweeps = m_config.instrument == BundleNetworkConfiguration::LineScan;
          const int rows = sweeps ? 1 : m_config.rows;
          for (int r = 0; r < rows; r++) {
            for (int c = 0; c < m_config.columns; c++) {
              const double columnStep =
                  sweeps ? SweepStep : m_config.columnStep > 0.0 ? m_config.columnStep : FramingStep;
              const double rowStep = m_config.rowStep > 0.0 ? m_config.rowStep : FramingStep;
              const double latitude = CenterLatitude + (r - (rows - 1) / 2.0) * rowStep;
              const double longitude =
                  CenterLongitude + (c - (m_config.columns - 1) / 2.0) * columnStep;
              const double time = 1000.0 + 100.0 * double(m_plans.size());
              if (sweeps) {
                planSweep(latitude, longitude, time);
              }
              else {
                planFrame(latitude, longitude, time);
              }
            }
          }
          for (size_t i = 0; i < m_plans.size(); i++) {
            BundleImageTruth &truth = m_plans[i].truth;
            truth.held = int(i) == m_config.heldImage;
            if (!truth.held) {
              for (int axis = 0; axis < 3; axis++) {
                truth.pointingError[size_t(axis)] = m_config.pointingError * uniform();
                truth.positionError[size_t(axis)] = m_config.positionError * uniform();
              }
            }
          }
          // The CCDs of a sweep are one observation, and share its errors.
          for (size_t i = 1; i < m_plans.size(); i++) {
            if (m_plans[i].ccd == 2) {
              m_plans[i].truth.pointingError = m_plans[i - 1].truth.pointingError;
              m_plans[i].truth.positionError = m_plans[i - 1].truth.positionError;
            }
          }
        }

        void planFrame(double latitude, double longitude, double time) {
          ImagePlan plan;
          const QString name = QString("framer%1.cub").arg(m_plans.size(), 2, 10, QChar('0'));
          plan.truth.file = m_folder + "/" + name;
          plan.truth.truthFile = m_folder + "/truth_" + name;
          plan.truth.time = time;
          nadirGeometry(latitude, longitude, 3.3, plan.truth);
          iTime start;
          start = time - 0.005;
          plan.startTime = start.UTC();
          plan.first = time - 1.0;
          plan.last = time + 1.0;
          m_plans.push_back(plan);
        }

        void planSweep(double latitude, double longitude, double time) {
          const double speed = 3.3;
          // Lines as long on the ground as the summed pixels are wide.
          const double lineRate = 0.8 * (Radius + Altitude) / (Radius * speed);
          ImagePlan plan;
          plan.code = SwathCode;
          plan.samples = 64;
          plan.lines = 128;
          plan.lineRate = lineRate;
          plan.truth.lineScan = true;
          plan.truth.time = time;
          nadirGeometry(latitude, longitude, speed, plan.truth);
          iTime start;
          start = time - plan.lines / 2.0 * lineRate;
          plan.startTime = start.UTC();
          plan.first = start.Et() - 1.0;
          plan.last = start.Et() + plan.lines * lineRate + 1.0;
          for (int ccd = 1; ccd <= 2; ccd++) {
            ImagePlan image = plan;
            image.ccd = ccd;
            image.firstSample = ccd == 1 ? 1 : 321;
            const QString name = QString("swath%1_ccd%2.cub").arg(m_plans.size() / 2).arg(ccd);
            image.truth.file = m_folder + "/" + name;
            image.truth.truthFile = m_folder + "/truth_" + name;
            m_plans.push_back(image);
          }
        }

        //! The navigation a cube carries: the truth, or the truth with its a priori errors.
        static void navigation(const BundleImageTruth &truth, bool apriori, Vector &position,
                               Matrix &pointing) {
          position = truth.position;
          pointing = truth.pointing;
          if (!apriori) return;
          for (int axis = 0; axis < 3; axis++) {
            position[size_t(axis)] += truth.positionError[size_t(axis)];
          }
          double turn[3][3];
          eul2m_c(truth.pointingError[2], truth.pointingError[1], truth.pointingError[0], 3, 2, 1,
                  turn);
          pointing = product(flat(turn), pointing);
        }

        static Table quaternionTable(const QString &name, const Matrix &matrix, int frame,
                                     const std::vector<double> &times) {
          TableRecord record = CacheTable::doubleRecord(
              {"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "AV1", "AV2", "AV3", "ET"});
          Table table(name, record);
          double m[3][3] = {{matrix[0], matrix[1], matrix[2]},
                            {matrix[3], matrix[4], matrix[5]},
                            {matrix[6], matrix[7], matrix[8]}};
          double q[4];
          m2q_c(m, q);
          for (double time : times) {
            for (int i = 0; i < 4; i++) record[i] = q[i];
            for (int i = 4; i < 7; i++) record[i] = 0.0;
            record[7] = time;
            table += record;
          }
          CacheTable::appendKeyword(table, "TimeDependentFrames",
                                    {QString::number(frame), "1"});
          appendTimes(table, "Ck", times);
          return table;
        }

        static Table positionTable(const QString &name, const Vector &position,
                                   const Vector &velocity, double time,
                                   const std::vector<double> &times) {
          TableRecord record = CacheTable::doubleRecord(
              {"J2000X", "J2000Y", "J2000Z", "J2000XV", "J2000YV", "J2000ZV", "ET"});
          Table table(name, record);
          for (double t : times) {
            for (int axis = 0; axis < 3; axis++) {
              record[axis] = position[size_t(axis)] + velocity[size_t(axis)] * (t - time);
              record[axis + 3] = velocity[size_t(axis)];
            }
            record[6] = t;
            table += record;
          }
          CacheTable::appendKeyword(table, "CacheType", {"Linear"});
          appendTimes(table, "Spk", times);
          return table;
        }

        static void appendTimes(Table &table, const QString &kind,
                                const std::vector<double> &times) {
          CacheTable::appendKeyword(table, kind + "TableStartTime",
                                    {QString::number(times.front(), 'g', 17)});
          CacheTable::appendKeyword(table, kind + "TableEndTime",
                                    {QString::number(times.back(), 'g', 17)});
          CacheTable::appendKeyword(table, kind + "TableOriginalSize",
                                    {QString::number(times.size())});
        }

        static PvlKeyword values(const QString &name, const std::vector<double> &numbers) {
          PvlKeyword keyword(name);
          for (double number : numbers) keyword.addValue(QString::number(number, 'g', 17));
          return keyword;
        }

        static PvlObject naifKeywords(int code) {
          const QString ins = "INS" + QString::number(code);
          PvlObject keywords("NaifKeywords");
          keywords += values("BODY499_RADII", {Radius, Radius, Radius});
          keywords += PvlKeyword("BODY_FRAME_CODE", QString::number(BodyFrameCode));
          keywords += PvlKeyword(ins + "_LIGHTTIME_CORRECTION", "NONE");
          keywords += values(ins + "_FOCAL_LENGTH", {50.0});
          keywords += values(ins + "_PIXEL_PITCH", {0.01});
          keywords += values(ins + "_TRANSX", {0.0, 0.01, 0.0});
          keywords += values(ins + "_TRANSY", {0.0, 0.0, 0.01});
          keywords += values(ins + "_ITRANSS", {0.0, 100.0, 0.0});
          keywords += values(ins + "_ITRANSL", {0.0, 0.0, 100.0});
          keywords += values(ins + "_BORESIGHT_LINE", {512.5});
          keywords += values(ins + "_BORESIGHT_SAMPLE", {512.5});
          keywords += values(ins + "_ZDIRECTION", {-1.0});
          keywords += values(ins + "_RADIAL_K1", {0.0});
          return keywords;
        }

        void writeImage(const QString &path, const ImagePlan &plan, bool apriori) const {
          PvlGroup instrument("Instrument");
          instrument += PvlKeyword("SpacecraftName", "TESTSAT");
          instrument += PvlKeyword("InstrumentId", plan.code == FramerCode ? "FRAMER" : "SWATH");
          instrument += PvlKeyword("TargetName", "Mars");
          instrument += PvlKeyword("StartTime", plan.startTime);
          if (plan.code == FramerCode) {
            instrument += PvlKeyword("ExposureDuration", "10");
            instrument += PvlKeyword("Summing", "8");
            instrument += PvlKeyword("FirstSample", "1");
            instrument += PvlKeyword("FirstLine", "1");
          }
          else {
            instrument += PvlKeyword("LineRate", QString::number(plan.lineRate, 'g', 17));
            instrument += PvlKeyword("Summing", "8");
            instrument += PvlKeyword("FirstSample", QString::number(plan.firstSample));
            instrument += PvlKeyword("CcdId", QString::number(plan.ccd));
          }
          PvlGroup kernels("Kernels");
          kernels += PvlKeyword("NaifFrameCode", QString::number(plan.code));
          kernels += PvlKeyword("LeapSecond", "$base/kernels/lsk/naif0012.tls");
          kernels += PvlKeyword("TargetAttitudeShape", "Table");
          kernels += PvlKeyword("TargetPosition", "Table");
          kernels += PvlKeyword("InstrumentPointing", "Table");
          kernels += PvlKeyword("InstrumentPosition", "Table");

          std::vector<double> times;
          for (int k = 0; k < 5; k++) {
            times.push_back(plan.first + (plan.last - plan.first) * k / 4.0);
          }
          Vector position;
          Matrix pointing;
          navigation(plan.truth, apriori, position, pointing);

          Cube cube;
          cube.setDimensions(plan.samples, plan.lines, 1);
          cube.create(path);
          cube.putGroup(instrument);
          cube.putGroup(kernels);
          Table pointingTable = quaternionTable("InstrumentPointing", pointing, plan.code, times);
          cube.write(pointingTable);
          Table positionCache = positionTable("InstrumentPosition", position,
                                              plan.truth.velocity, plan.truth.time, times);
          cube.write(positionCache);
          Table body = quaternionTable("BodyRotation", bodyRotation(), BodyFrameCode, times);
          body.Label() += PvlKeyword("SolarLongitude", "120.0");
          cube.write(body);
          Table sun = positionTable("SunPosition", {1.5e8, 1.0e8, 2.0e7}, {0.0, 0.0, 0.0},
                                    plan.truth.time, times);
          cube.write(sun);
          cube.label()->addObject(naifKeywords(plan.code));
          cube.close();
        }

        QString writeList(const QString &name, const QStringList &files) const {
          const QString path = m_folder + "/" + name;
          QFile list(path);
          if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw std::runtime_error("cannot write " + path.toStdString());
          }
          for (const QString &file : files) list.write((file + "\n").toUtf8());
          return path;
        }

        //! Where the truth camera of an image sees a ground point, if it sees it well inside.
        static bool project(Camera &camera, const ImagePlan &plan, const Vector &point,
                            double &sample, double &line) {
          const Vector spacecraftFixed = times(bodyRotation(), plan.truth.position);
          const Vector toCraft = {spacecraftFixed[0] - point[0], spacecraftFixed[1] - point[1],
                                  spacecraftFixed[2] - point[2]};
          if (toCraft[0] * point[0] + toCraft[1] * point[1] + toCraft[2] * point[2] <= 0.0) {
            return false;
          }
          const double radius = std::sqrt(point[0] * point[0] + point[1] * point[1] +
                                          point[2] * point[2]);
          const SurfacePoint ground(
              Latitude(std::asin(point[2] / radius), Angle::Radians),
              Longitude(std::atan2(point[1], point[0]), Angle::Radians),
              Distance(radius, Distance::Kilometers));
          if (!camera.SetGround(ground)) return false;
          sample = camera.Sample();
          line = camera.Line();
          return sample >= 1.5 && sample <= plan.samples - 0.5 && line >= 1.5 &&
                 line <= plan.lines - 0.5;
        }

        void measurePoints() {
          std::vector<std::unique_ptr<Cube>> cubes;
          std::vector<std::unique_ptr<Camera>> cameras;
          for (const ImagePlan &plan : m_plans) {
            cubes.push_back(std::make_unique<Cube>());
            cubes.back()->open(plan.truth.truthFile, "r");
            cameras.push_back(CameraFactory::Create(*cubes.back()));
          }

          // The grid covers every image's footprint with a margin.
          double minLat = 90.0, maxLat = -90.0, minLon = 360.0, maxLon = -360.0;
          for (const ImagePlan &plan : m_plans) {
            const Vector fixed = times(bodyRotation(), plan.truth.position);
            const double r = std::sqrt(fixed[0] * fixed[0] + fixed[1] * fixed[1] + fixed[2] * fixed[2]);
            const double lat = std::asin(fixed[2] / r) * 180.0 / M_PI;
            const double lon = std::atan2(fixed[1], fixed[0]) * 180.0 / M_PI;
            minLat = std::min(minLat, lat - 1.0);
            maxLat = std::max(maxLat, lat + 1.0);
            minLon = std::min(minLon, lon - 1.0);
            maxLon = std::max(maxLon, lon + 1.0);
          }

          // No image sees a point more than a degree or so from the point below
          // it; the cheap test keeps networks of hundreds of images quick to make.
          std::vector<Vector> nadirs;
          for (const ImagePlan &plan : m_plans) {
            nadirs.push_back(unit(times(bodyRotation(), plan.truth.position)));
          }
          const double farthest = std::cos(5.0 * M_PI / 180.0);

          int number = 0;
          bool blundered = m_config.blunderPixels == 0.0;
          bool singleKept = false;
          const int centre = int(m_plans.size()) / 2;
          for (double lat = minLat; lat <= maxLat; lat += m_config.pointSpacing) {
            for (double lon = minLon; lon <= maxLon; lon += m_config.pointSpacing) {
              const Vector point = bodyFixed(lat, lon, Radius);
              std::vector<std::pair<int, std::array<double, 2>>> seen;
              const Vector direction = unit(point);
              for (size_t i = 0; i < m_plans.size(); i++) {
                double sample = 0.0, line = 0.0;
                const Vector &nadir = nadirs[i];
                if (direction[0] * nadir[0] + direction[1] * nadir[1] + direction[2] * nadir[2] <
                    farthest) {
                  continue;
                }
                if (project(*cameras[i], m_plans[i], point, sample, line)) {
                  seen.push_back({int(i), {sample, line}});
                }
              }
              // The single-measure image keeps the measure of the first point it sees.
              if (m_config.singleMeasureImage >= 0) {
                for (auto it = seen.begin(); it != seen.end(); ++it) {
                  if (it->first != m_config.singleMeasureImage) continue;
                  if (singleKept || seen.size() < 3) {
                    seen.erase(it);
                  }
                  else {
                    singleKept = true;
                  }
                  break;
                }
              }
              if (seen.size() < 2) continue;

              BundlePointTruth truth;
              truth.id = QString("P%1").arg(number++, 4, 10, QChar('0'));
              truth.latitude = lat;
              truth.longitude = lon;
              truth.radius = Radius;
              auto *controlPoint = new ControlPoint(truth.id);
              controlPoint->SetType(ControlPoint::Free);
              for (auto &[image, position] : seen) {
                const QString serial = m_truth[size_t(image)].serialNumber;
                double sample = position[0] + m_config.measureNoise * normal();
                double line = position[1] + m_config.measureNoise * normal();
                if (!blundered && image == centre) {
                  sample += m_config.blunderPixels;
                  line += m_config.blunderPixels;
                  blundered = true;
                  m_blunderPoint = truth.id;
                  m_blunderImage = serial;
                }
                auto *measure = new ControlMeasure;
                measure->SetCubeSerialNumber(serial);
                measure->SetCoordinate(sample, line);
                controlPoint->Add(measure);
                truth.images << serial;
              }
              m_network.AddPoint(controlPoint);
              m_points.push_back(truth);
            }
          }

          if (m_config.farSidePoint) {
            addFarSidePoint();
          }
        }

        //! Turns the a priori point of the point with the most measures to the far side.
        void addFarSidePoint() {
          size_t chosen = 0;
          for (size_t i = 0; i < m_points.size(); i++) {
            if (m_points[i].images.size() > m_points[chosen].images.size()) chosen = i;
          }
          const BundlePointTruth &truth = m_points[chosen];
          ControlPoint *point = m_network.GetPoint(truth.id);
          point->SetType(ControlPoint::Fixed);
          SurfacePoint farSide(Latitude(truth.latitude, Angle::Degrees),
                               Longitude(truth.longitude + 180.0, Angle::Degrees),
                               Distance(truth.radius, Distance::Kilometers));
          point->SetAprioriSurfacePoint(farSide);
          m_farSidePoint = truth.id;
        }

        QString m_folder;
        BundleNetworkConfiguration m_config;
        std::mt19937 m_random;
        std::vector<ImagePlan> m_plans;
        std::vector<BundleImageTruth> m_truth;
        std::vector<BundlePointTruth> m_points;
        ControlNet m_network;
        SerialNumberList m_images;
        SerialNumberList m_held;
        QString m_imageList;
        QString m_heldList;
        QString m_blunderPoint;
        QString m_blunderImage;
        QString m_farSidePoint;
    };
  }
}

#endif
