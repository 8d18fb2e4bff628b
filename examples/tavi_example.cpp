// The library's main job end to end, as a small program on the application
// framework: an image of the test satellite's framing camera arrives as a
// PDS3 product, is imported into a cube, gets its navigation (the camera's
// kernels) and its footprint, has its statistics computed, is projected
// through its camera onto an equirectangular map sized to what it shows,
// and the map leaves as a PNG image and as a PDS3 product. Each step logs
// what it made. A resolution too coarse for the image is refused before the
// camera cube and the map take their names, so that a refused run leaves an
// earlier run's cubes and products in the folder as they were.
//
// The cube's Kernels group names the kernels by their full paths, and the
// cube holds its footprint, so that the viewers open it with its camera and
// its outline from any folder, without walking the camera round the image.
//
// The mission is synthetic (TESTSAT over a Mars of closed-form motion); the
// example writes its kernels and its raw image itself, with the kernel
// writers of mission/ (which the tests use too), so that a fresh
// installation runs it with nothing fetched. Run it as
// "tavi_example RESOLUTION=1000" in an empty folder with TAVIROOT set to
// the installation; its description tavi_example.xml lies
// beside the executable, and the camera and projection plug-ins are found
// in the installation's lib/.
#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Application.h"
#include "Camera.h"
#include "CameraImageProjection.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "Distance.h"
#include "EndingSignals.h"
#include "ExportDescription.h"
#include "FileName.h"
#include "FramerFrame.h"
#include "GisGeometry.h"
#include "IException.h"
#include "IString.h"
#include "ImageExporter.h"
#include "ImagePolygon.h"
#include "MissionKernels.h"
#include "PartialFile.h"
#include "ProcessExportPds.h"
#include "ProcessImportPds.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Statistics.h"
#include "UserInterface.h"

using namespace Tavi;
using Tavi::Testing::FramerFrame;
using Tavi::Testing::MissionKernels;

namespace {
  //! The whole 1024 x 1024 detector, summed 16 by 16.
  const FramerFrame Frame{64, 64, 16, 1, 1};
  constexpr int RecordBytes = 64;

  //! A gentle ramp under a checkerboard of 8-pixel squares, so that the map shows the warp.
  unsigned char pixel(int sample, int line) {
    const int square = ((sample - 1) / 8 + (line - 1) / 8) % 2;
    return static_cast<unsigned char>(20 + (sample + line) * 3 / 2 + 40 * square);
  }

  QString keywordText(const PvlGroup &instrument, const char *name) {
    return instrument[name][0];
  }

  //! The label of the product with its label taking the given number of records.
  QString pdsLabel(const PvlGroup &instrument, int labelRecords) {
    return "PDS_VERSION_ID = PDS3\r\n"
           "RECORD_TYPE = FIXED_LENGTH\r\n"
           "RECORD_BYTES = " + QString::number(RecordBytes) + "\r\n"
           "FILE_RECORDS = " + QString::number(labelRecords + Frame.lines) + "\r\n"
           "LABEL_RECORDS = " + QString::number(labelRecords) + "\r\n"
           "^IMAGE = " + QString::number(labelRecords + 1) + "\r\n"
           "SPACECRAFT_NAME = " + keywordText(instrument, "SpacecraftName") + "\r\n"
           "INSTRUMENT_ID = " + keywordText(instrument, "InstrumentId") + "\r\n"
           "TARGET_NAME = MARS\r\n"
           "START_TIME = " + keywordText(instrument, "StartTime") + "\r\n"
           "EXPOSURE_DURATION = " + keywordText(instrument, "ExposureDuration") + " <MS>\r\n"
           "SAMPLING_FACTOR = " + QString::number(Frame.summing) + "\r\n"
           "FIRST_LINE_SAMPLE = " + QString::number(Frame.firstSample) + "\r\n"
           "FIRST_LINE = " + QString::number(Frame.firstLine) + "\r\n"
           "OBJECT = IMAGE\r\n"
           "  LINES = " + QString::number(Frame.lines) + "\r\n"
           "  LINE_SAMPLES = " + QString::number(Frame.samples) + "\r\n"
           "  SAMPLE_TYPE = MSB_UNSIGNED_INTEGER\r\n"
           "  SAMPLE_BITS = 8\r\n"
           "END_OBJECT = IMAGE\r\n"
           "END\r\n";
  }

  /**
   * The bytes of a PDS label, which holds ASCII text only: a line holding
   * more is refused with its keyword before the product is written.
   */
  QByteArray asciiLabel(const QString &label) {
    for (const QString &line : label.split("\r\n")) {
      if (std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
        throw IException(IException::UserError,
                         "Keyword [" + line.section('=', 0, 0).trimmed() + "] holds [" +
                             line.section('=', 1).trimmed() +
                             "], which is not ASCII text; a PDS label holds ASCII text only",
                         TAVI_FILEINFO);
      }
    }
    return label.toLatin1();
  }

  /**
   * The mission's kernels written into the folder, each renamed into place
   * once synced. Their writer records no temporary name for the signal
   * handler to remove, so the ending signals wait while it writes: one sent
   * meanwhile ends the run once every kernel is whole under its name, and
   * none is left half written beside them.
   */
  MissionKernels writeKernels(const QString &folder) {
    const EndingSignals::Hold hold;
    if (hold.endingBegun()) {
      throw IException(IException::IoError,
                       "The program is ending by a signal, so its kernels are not written",
                       TAVI_FILEINFO);
    }
    return MissionKernels(folder);
  }

  //! The product under its name, whole: a write cut short leaves what was there.
  void writeImageFile(const QString &path, const QByteArray &product) {
    PartialFile partial(path, "Unable to write the image [" + path + "]");
    QFile file;
    bool written = file.open(partial.descriptor(), QIODevice::WriteOnly,
                             QFileDevice::DontCloseHandle) &&
                   file.write(product) == product.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
      throw IException(IException::IoError, "Unable to write the image [" + path + "]",
                       TAVI_FILEINFO);
    }
    partial.keep();
  }

  //! Whether the file holds these bytes already.
  bool holds(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.size() == bytes.size() && file.open(QIODevice::ReadOnly) &&
           file.readAll() == bytes;
  }

  /**
   * The raw product as the camera's ground system would deliver it: label
   * records, then lines. A file that holds it already, an earlier run's, is
   * left as it is, as the kernels are, so that a run refused later leaves it
   * as it found it.
   */
  PvlGroup writePdsImage(const QString &path) {
    const PvlGroup instrument = Frame.instrumentGroup();
    int labelRecords = 1;
    while (pdsLabel(instrument, labelRecords).size() > labelRecords * RecordBytes) {
      labelRecords++;
    }
    QByteArray product = asciiLabel(pdsLabel(instrument, labelRecords));
    product += QByteArray(labelRecords * RecordBytes - product.size(), ' ');
    for (int line = 1; line <= Frame.lines; line++) {
      for (int sample = 1; sample <= Frame.samples; sample++) {
        product += char(pixel(sample, line));
      }
    }
    if (!holds(path, product)) {
      writeImageFile(path, product);
    }

    PvlGroup results("PdsImage");
    results += PvlKeyword("File", path);
    results += PvlKeyword("LabelRecords", toString(labelRecords));
    results += PvlKeyword("Samples", toString(Frame.samples));
    results += PvlKeyword("Lines", toString(Frame.lines));
    results += PvlKeyword("FileSize", toString(BigInt(product.size())), "bytes");
    return results;
  }

  //! The Instrument group a camera reads, from the keywords of the product's label.
  PvlGroup instrumentOf(const Pvl &pds) {
    PvlGroup instrument("Instrument");
    instrument += PvlKeyword("SpacecraftName", pds["SPACECRAFT_NAME"][0]);
    instrument += PvlKeyword("InstrumentId", pds["INSTRUMENT_ID"][0]);
    instrument += PvlKeyword("TargetName", pds["TARGET_NAME"][0]);
    instrument += PvlKeyword("StartTime", pds["START_TIME"][0]);
    instrument += PvlKeyword("ExposureDuration", pds["EXPOSURE_DURATION"][0],
                             pds["EXPOSURE_DURATION"].unit());
    instrument += PvlKeyword("Summing", pds["SAMPLING_FACTOR"][0]);
    instrument += PvlKeyword("FirstSample", pds["FIRST_LINE_SAMPLE"][0]);
    instrument += PvlKeyword("FirstLine", pds["FIRST_LINE"][0]);
    return instrument;
  }

  /**
   * New cubes of the run, open until the run keeps them: a run refused or
   * failed first leaves them out, and the files of their names (an earlier
   * run's) stay as they were.
   */
  class NewCubes {
    public:
      NewCubes() = default;
      NewCubes(const NewCubes &) = delete;
      NewCubes &operator=(const NewCubes &) = delete;

      ~NewCubes() {
        for (const std::unique_ptr<Cube> &cube : m_cubes) {
          try {
            cube->close(true);
          }
          catch (IException &) {
            // The run's own error is the one to report.
          }
        }
      }

      Cube &add(std::unique_ptr<Cube> cube) {
        m_cubes.push_back(std::move(cube));
        return *m_cubes.back();
      }

      //! Each cube takes its name, in the order they were added.
      void keep() {
        for (const std::unique_ptr<Cube> &cube : m_cubes) cube->close();
        m_cubes.clear();
      }

    private:
      std::vector<std::unique_ptr<Cube>> m_cubes;
  };

  //! The image imported into a new camera cube with the camera's keywords, left open.
  std::unique_ptr<Cube> importImage(const QString &product, const QString &cubeFile,
                                    const PvlGroup &kernels) {
    ProcessImportPds import;
    Pvl pds;
    import.SetPdsFile(product, "", pds);
    CubeAttributeOutput attribute;
    attribute.setPixelType(Real);
    import.SetOutputCube(cubeFile, attribute);
    import.StartProcess();
    std::unique_ptr<Cube> cube = std::move(import.EndProcessHandingOverOutputs().front());
    cube->putGroup(instrumentOf(pds));
    cube->putGroup(kernels);
    return cube;
  }

  PvlGroup importResults(const Cube &cube, const QString &cubeFile) {
    PvlGroup results("Import");
    results += PvlKeyword("Cube", cubeFile);
    results += PvlKeyword("Samples", toString(cube.sampleCount()));
    results += PvlKeyword("Lines", toString(cube.lineCount()));
    results += PvlKeyword("PixelType", pixelTypeText(cube.pixelType()));
    results += PvlKeyword("InstrumentId", cube.group("Instrument")["InstrumentId"][0]);
    return results;
  }

  /**
   * The camera cube's footprint, computed through its camera on a grid of
   * about ten steps a side and stored in the cube as the blob "Footprint",
   * where the footprint mosaic and the project window read it. Logged from
   * what the cube holds afterwards.
   */
  PvlGroup storeFootprint(Cube &cube, const QString &cubeFile) {
    ImagePolygon footprint;
    footprint.Create(cube, std::max(1, cube.sampleCount() / 10),
                     std::max(1, cube.lineCount() / 10));
    cube.write(footprint);
    const GisGeometry stored(cube);
    double longitude, latitude;
    stored.centroid(longitude, latitude);
    PvlGroup results("Footprint");
    results += PvlKeyword("Cube", cubeFile);
    results += PvlKeyword("Vertices", toString(stored.points()));
    results += PvlKeyword("CentroidLatitude", toString(latitude, 6), "degrees");
    results += PvlKeyword("CentroidLongitude", toString(longitude, 6), "degrees");
    return results;
  }

  PvlGroup statisticsOf(Cube &cube, const QString &name) {
    const std::unique_ptr<Statistics> stats(cube.statistics(1));
    PvlGroup results(name);
    results += PvlKeyword("Average", toString(stats->Average(), 6));
    results += PvlKeyword("StandardDeviation", toString(stats->StandardDeviation(), 6));
    results += PvlKeyword("Minimum", toString(stats->Minimum()));
    results += PvlKeyword("Maximum", toString(stats->Maximum()));
    results += PvlKeyword("ValidPixels", toString(stats->ValidPixels()));
    results += PvlKeyword("NullPixels", toString(stats->NullPixels()));
    return results;
  }

  //! Where the camera puts the middle of the image, and how finely it sees there.
  PvlGroup navigationOf(Camera &camera) {
    camera.SetImage(camera.Samples() / 2.0 + 0.5, camera.Lines() / 2.0 + 0.5);
    PvlGroup results("Navigation");
    results += PvlKeyword("Spacecraft", camera.spacecraftNameLong());
    results += PvlKeyword("Instrument", camera.instrumentNameLong());
    results += PvlKeyword("CenterLatitude", toString(camera.UniversalLatitude(), 6), "degrees");
    results += PvlKeyword("CenterLongitude", toString(camera.UniversalLongitude(), 6), "degrees");
    results += PvlKeyword("PixelResolution", toString(camera.PixelResolution(), 6),
                          "meters/pixel");
    return results;
  }

  //! An equirectangular map of the camera's target, centred on the image.
  Pvl mapTemplate(Camera &camera, double resolution) {
    Distance radii[3];
    camera.radii(radii);
    camera.SetImage(camera.Samples() / 2.0 + 0.5, camera.Lines() / 2.0 + 0.5);
    PvlGroup mapping("Mapping");
    mapping += PvlKeyword("ProjectionName", "Equirectangular");
    mapping += PvlKeyword("TargetName", camera.targetName());
    mapping += PvlKeyword("EquatorialRadius", toString(radii[0].meters()), "meters");
    mapping += PvlKeyword("PolarRadius", toString(radii[2].meters()), "meters");
    mapping += PvlKeyword("LatitudeType", "Planetocentric");
    mapping += PvlKeyword("LongitudeDirection", "PositiveEast");
    mapping += PvlKeyword("LongitudeDomain", "360");
    mapping += PvlKeyword("CenterLatitude", "0.0");
    mapping += PvlKeyword("CenterLongitude", toString(qRound(camera.UniversalLongitude())));
    mapping += PvlKeyword("PixelResolution", toString(resolution), "meters/pixel");
    Pvl label;
    label.addGroup(mapping);
    return label;
  }

  //! The camera cube projected onto a new map cube, left open, and what the map is.
  std::unique_ptr<Cube> projectImage(Cube &cube, const QString &mapFile, double resolution,
                                     PvlGroup &results) {
    CameraImageProjection projection(cube, mapTemplate(*cube.camera(), resolution));
    std::unique_ptr<Cube> map = projection.write(mapFile, Interpolator::BiLinearKernel);

    results = projection.mapping();
    results.setName("Map");
    results.addKeyword(PvlKeyword("Cube", mapFile), PvlContainer::Append);
    results += PvlKeyword("Samples", toString(projection.samples()));
    results += PvlKeyword("Lines", toString(projection.lines()));
    return map;
  }

  /**
   * Refuses a map that a resolution too coarse for the image left without a
   * range of valid pixels (none, or all of one value): its PNG would have
   * no range to stretch.
   */
  void refuseMapWithoutRange(Cube &map, const PvlGroup &mapped, const QString &resolution) {
    const std::unique_ptr<Statistics> stats(map.statistics(1));
    if (stats->ValidPixels() > 0 && stats->Minimum() < stats->Maximum()) {
      return;
    }
    const QString holds = stats->ValidPixels() == 0
                              ? QString("no valid pixel")
                              : "one value only, [" + toString(stats->Minimum()) + "] in [" +
                                    toString(stats->ValidPixels()) + "] of them";
    throw IException(IException::UserError,
                     "RESOLUTION [" + resolution + "] is too coarse for the image: its map of [" +
                         mapped["Samples"][0] + "] x [" + mapped["Lines"][0] +
                         "] pixels would hold " + holds,
                     TAVI_FILEINFO);
  }

  PvlGroup exportPng(const QString &mapFile, const QString &pngFile) {
    Cube map;
    map.open(mapFile);
    const std::unique_ptr<Statistics> stats(map.statistics(1));
    ExportDescription description;
    description.setPixelType(UnsignedByte);
    description.addChannel(FileName(mapFile), CubeAttributeInput(), stats->Minimum(),
                           stats->Maximum());
    std::unique_ptr<ImageExporter> exporter = ImageExporter::fromFormat("png");
    exporter->setGrayscale(description);
    exporter->write(FileName(pngFile));

    PvlGroup results("Png");
    results += PvlKeyword("File", pngFile);
    results += PvlKeyword("FileSize", toString(BigInt(QFileInfo(pngFile).size())), "bytes");
    results += PvlKeyword("WorldFile", QFileInfo(pngFile).completeBaseName() + ".pgw");
    return results;
  }

  PvlGroup exportPds(const QString &mapFile, const QString &productFile) {
    ProcessExportPds process;
    process.SetInputCube(mapFile, CubeAttributeInput());
    Pvl &label = process.StandardPdsLabel(ProcessExportPds::Image);
    // The product is refused before its file is opened when it is the map
    // itself or its label holds text a PDS label cannot (measuring renders
    // it), and a product that could not be written whole is not left.
    process.CheckOutputFiles({productFile});
    process.LabelSize();
    {
      PartialFile product(productFile,
                          "Unable to create the PDS product [" + productFile + "]");
      std::ofstream stream = product.stream();
      if (!stream) {
        throw IException(IException::IoError, "Unable to create the PDS product [" +
                                                  productFile + "]",
                         TAVI_FILEINFO);
      }
      try {
        process.OutputLabel(stream);
        process.StartProcess(stream);
      }
      catch (IException &e) {
        // The driver's stream has no name: the product's goes above its reason.
        throw IException(e, IException::IoError,
                         "Unable to write the PDS product [" + productFile + "]", TAVI_FILEINFO);
      }
      stream.close();
      if (!stream) {
        throw IException(IException::IoError,
                         "Unable to write the PDS product [" + productFile + "]", TAVI_FILEINFO);
      }
      product.keep();
    }
    process.EndProcess();

    const PvlObject &projection = label.findObject("IMAGE_MAP_PROJECTION");
    PvlGroup results("PdsProduct");
    results += PvlKeyword("File", productFile);
    results += PvlKeyword("LabelBytes", label["LABEL_RECORDS"][0]);
    results += PvlKeyword("SampleType", label.findObject("IMAGE")["SAMPLE_TYPE"][0]);
    results += PvlKeyword("MapProjectionType", projection["MAP_PROJECTION_TYPE"][0]);
    results += PvlKeyword("FileSize", toString(BigInt(QFileInfo(productFile).size())), "bytes");
    return results;
  }

  void mapAnImage() {
    UserInterface &ui = Application::GetUserInterface();
    const QString image = ui.GetFileName("IMAGE");
    const QString cube = ui.GetFileName("CUBE");
    const QString map = ui.GetFileName("MAP");

    // Full paths: a cube's kernels are read from where its Kernels group
    // says, and a relative name from the folder the reading program runs in.
    const QString kernels = QDir::cleanPath(QFileInfo(ui.GetString("KERNELS")).absoluteFilePath());
    QDir().mkpath(kernels);
    const MissionKernels mission = writeKernels(kernels);
    Application::Log(mission.kernelsGroup());

    // The image and the kernels are the program's own, the same bytes in every run:
    // files that hold them already are left as they are.
    Application::Log(writePdsImage(image));
    NewCubes made;
    Cube &camera = made.add(importImage(image, cube, mission.kernelsGroup()));
    Application::Log(importResults(camera, cube));
    Application::Log(navigationOf(*camera.camera()));
    Application::Log(storeFootprint(camera, cube));
    Application::Log(statisticsOf(camera, "Statistics"));
    PvlGroup mapped;
    Cube &mapCube = made.add(projectImage(camera, map, ui.GetDouble("RESOLUTION"), mapped));
    refuseMapWithoutRange(mapCube, mapped, ui.GetAsString("RESOLUTION"));
    Application::Log(mapped);
    Application::Log(statisticsOf(mapCube, "MapStatistics"));
    // The camera cube and its map take their names only once the map is known to be
    // kept: a refused run leaves an earlier run's cubes and their products as they were.
    made.keep();
    Application::Log(exportPng(map, ui.GetFileName("PNG")));
    Application::Log(exportPds(map, ui.GetFileName("PDS")));
  }
}

int main(int argc, char *argv[]) {
  Application app(argc, argv);
  return app.Run(mapAnImage);
}
