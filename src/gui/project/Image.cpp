/*
 * Represents one image of a project: its cube file, camera statistics, footprint, id and display
 * properties. An image made from a file or cube reads the statistics and footprint from the cube;
 * one made from a project file gets them through XmlHandler while the reader runs. The cube is
 * opened on demand by cube() and dropped by closeCube(), while the values read from it stay. For a
 * save into another folder, copyToNewProjectRoot() makes the files, save() writes their names and
 * updateFileName() moves the image over to them; all three must agree on the name.
 */
#include "Image.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QXmlStreamWriter>

#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKTReader.h>
#include <geos/util/GEOSException.h>
#include <geos/io/WKTWriter.h>

#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "IException.h"
#include "IString.h"
#include "ImageDisplayProperties.h"
#include "ImagePolygon.h"
#include "PolygonTools.h"
#include "Project.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "XmlStackedHandler.h"
#include "XmlStackedHandlerReader.h"

namespace Tavi {
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  //! Fills an image from its image element and the footprint and display properties inside it.
  class Image::XmlHandler : public XmlStackedHandler {
    public:
      XmlHandler(Image *image, FileName imageFolder) : m_image(image), m_imageFolder(imageFolder) {}

      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override {
        // Text is collected from the latest tag on, so that white space before an element does not
        // end up in its content.
        m_characters.clear();
        if (XmlStackedHandler::startElement(namespaceURI, localName, qName, atts)) {
          if (localName == "image") {
            readImageAttributes(atts);
          }
          else if (localName == "displayProperties") {
            // The properties receive the reader so that they can read their own element. Making
            // the image their parent gives it ownership.
            m_image->m_displayProperties = new ImageDisplayProperties(reader());
            m_image->m_displayProperties->setParent(m_image);
          }
        }
        return true;
      }

      bool characters(const QString &ch) override {
        // The parser may deliver one text in several pieces, and a long footprint would be cut if
        // the last piece replaced the others.
        m_characters += ch;
        return XmlStackedHandler::characters(ch);
      }

      bool endElement(const QString &namespaceURI, const QString &localName,
                      const QString &qName) override {
        if (localName == "footprint" && !m_characters.isEmpty()) {
          geos::io::WKTReader wktReader(&PolygonTools::globalFactory());
          std::unique_ptr<geos::geom::Geometry> geometry;
          try {
            geometry = wktReader.read(m_characters.toStdString());
          }
          catch (geos::util::GEOSException &e) {
            // A damaged file is the project's error, never an escaping geometry library one.
            throw IException(IException::IoError,
                             QObject::tr("The footprint in [%1] is not a readable geometry: %2")
                                 .arg(m_imageFolder.expanded() + "/images.xml")
                                 .arg(QString::fromStdString(e.what())),
                             TAVI_FILEINFO);
          }
          m_image->m_footprint = PolygonTools::MakeMultiPolygon(geometry.get());
        }
        else if (localName == "image") {
          // By the closing tag the nested footprint and display properties have been read, so
          // whatever is still unset really was not in the file.
          finishImage();
        }
        m_characters.clear();
        return XmlStackedHandler::endElement(namespaceURI, localName, qName);
      }

    private:
      // An attribute that is absent leaves its member as the constructor set it. This mirrors
      // save(), which leaves out special and invalid values.
      void readImageAttributes(const QXmlAttributes &atts) {
        const QString id = atts.value("id");
        if (!id.isEmpty()) {
          m_image->m_id = std::make_unique<QUuid>(id);
        }
        const QString fileName = atts.value("fileName");
        if (!fileName.isEmpty()) {
          // The name is checked before it is joined to the image folder.
          Project::requirePlainName(fileName, m_imageFolder.expanded() + "/images.xml");
          m_image->m_fileName = m_imageFolder.expanded() + "/" + fileName;
        }
        readDouble(atts, "aspectRatio", m_image->m_aspectRatio);
        readDouble(atts, "resolution", m_image->m_resolution);
        readAngle(atts, "emissionAngle", m_image->m_emissionAngle);
        readAngle(atts, "incidenceAngle", m_image->m_incidenceAngle);
        readDouble(atts, "lineResolution", m_image->m_lineResolution);
        const QString localRadius = atts.value("localRadius");
        if (!localRadius.isEmpty()) {
          m_image->m_localRadius = Distance(localRadius.toDouble(), Distance::Meters);
        }
        readAngle(atts, "northAzimuth", m_image->m_northAzimuth);
        readAngle(atts, "phaseAngle", m_image->m_phaseAngle);
        readDouble(atts, "sampleResolution", m_image->m_sampleResolution);
      }

      static void readDouble(const QXmlAttributes &atts, const QString &name, double &value) {
        const QString text = atts.value(name);
        if (!text.isEmpty()) {
          value = text.toDouble();
        }
      }

      static void readAngle(const QXmlAttributes &atts, const QString &name, Angle &value) {
        const QString text = atts.value(name);
        if (!text.isEmpty()) {
          // Angles are stored in radians in the project file, unlike the degrees of the cube's
          // statistics table.
          value = Angle(text.toDouble(), Angle::Radians);
        }
      }

      //! A project file without id or display properties still gives a whole image.
      void finishImage() {
        // The save writes the name without its attributes (the text from a
        // "+" on): an element without a file, or whose name is attributes
        // only, would be saved with an empty name that no open takes.
        if (FileName(m_image->m_fileName).name().isEmpty()) {
          throw IException(IException::IoError,
                           QObject::tr("An image in [%1] names no file")
                               .arg(m_imageFolder.expanded() + "/images.xml"),
                           TAVI_FILEINFO);
        }
        if (!m_image->m_id) {
          m_image->m_id = std::make_unique<QUuid>(QUuid::createUuid());
        }
        // This has to come before initFootprint(), whose error message reads the display name
        // through m_displayProperties.
        m_image->makeDefaultDisplayProperties();
        if (!m_image->m_footprint) {
          // An image without obtainable footprint was accepted into the
          // project (its reader does not require one), so it must not make
          // the project unreadable: it stays without footprint.
          QMutex mutex;
          // Nobody else can know this image's camera yet, so a local mutex satisfies
          // initFootprint().
          try {
            m_image->initFootprint(&mutex);
          }
          catch (IException &) {
          }
          // The attempt may have opened the cube. Closing it keeps a project with many images from
          // holding a file open for each of them.
          m_image->closeCube();
        }
      }

      Image *m_image;
      FileName m_imageFolder;
      QString m_characters;
  };

  QT_WARNING_POP

  namespace {
    // Without an id the text is that of a null UUID, still in braces, so callers need no special
    // case.
    QString braced(const QUuid *id) {
      return id ? id->toString() : QUuid().toString();
    }

    /**
     * The name of an image's file in another project folder: the copy is an
     * external label, which the cube names with the extension "ecub", so an
     * image read from "framer.cub" is copied to "framer.cub.ecub".
     */
    QString copiedName(const FileName &file) {
      return file.addExtension("ecub").name();
    }
  }

  Image::Image(QString imageFileName, QObject *parent)
      : QObject(parent), m_displayProperties(nullptr), m_fileName(imageFileName),
        m_aspectRatio(Null), m_resolution(Null), m_lineResolution(Null),
        m_sampleResolution(Null) {
    // Opens the file at once, so a file that cannot be read makes the constructor throw instead of
    // leaving an unusable image.
    cube();
    initCameraStats();
    try {
      // A footprint is optional here. Just the stored one is tried, since calculating it can be
      // very slow; initFootprint() does that on request.
      initQuickFootprint();
    }
    catch (IException &) {
    }
    makeDefaultDisplayProperties();
    m_id = std::make_unique<QUuid>(QUuid::createUuid());
  }

  // Takes ownership of the cube, which closeCube() or the destructor will delete. The caller must
  // not delete it or use it after that.
  Image::Image(Cube *imageCube, QObject *parent)
      : QObject(parent), m_cube(imageCube), m_displayProperties(nullptr),
        m_fileName(imageCube->fileName()), m_aspectRatio(Null), m_resolution(Null),
        m_lineResolution(Null), m_sampleResolution(Null) {
    initCameraStats();
    try {
      initQuickFootprint();
    }
    catch (IException &) {
    }
    makeDefaultDisplayProperties();
    m_id = std::make_unique<QUuid>(QUuid::createUuid());
  }

  // The image is incomplete when this returns: its members are filled while the reader goes
  // through the image element, and finishImage() completes them.
  Image::Image(FileName imageFolder, XmlStackedHandlerReader *xmlReader, QObject *parent)
      : QObject(parent), m_displayProperties(nullptr), m_aspectRatio(Null), m_resolution(Null),
        m_lineResolution(Null), m_sampleResolution(Null) {
    // The handler is a member because the reader calls it long after the constructor has returned.
    m_xmlHandler = std::make_unique<XmlHandler>(this, imageFolder);
    xmlReader->pushContentHandler(m_xmlHandler.get());
  }

  Image::~Image() {
    closeCube();
  }

  // Does nothing if properties were already read, so it can follow any way of loading.
  void Image::makeDefaultDisplayProperties() {
    if (!m_displayProperties) {
      m_displayProperties = new ImageDisplayProperties(FileName(m_fileName).name(), this);
    }
  }

  // Opens the file read-only on first use and again after closeCube(). The image keeps ownership,
  // and the pointer is valid until the next closeCube().
  Cube *Image::cube() {
    if (!m_cube) {
      m_cube = std::make_unique<Cube>(FileName(m_fileName), "r");
    }
    return m_cube.get();
  }

  void Image::closeCube() {
    if (m_cube) {
      // Sent while the cube still exists, so that directly connected listeners can let go of it
      // before it is deleted.
      emit cubeClosing(this);
      m_cube.reset();
    }
  }

  ImageDisplayProperties *Image::displayProperties() {
    return m_displayProperties;
  }

  const ImageDisplayProperties *Image::displayProperties() const {
    return m_displayProperties;
  }

  QString Image::fileName() const {
    return m_fileName;
  }

  geos::geom::MultiPolygon *Image::footprint() {
    return m_footprint.get();
  }

  const geos::geom::MultiPolygon *Image::footprint() const {
    return m_footprint.get();
  }

  QString Image::id() const {
    // The braces are removed here and put back by setId(), so a value from one fits the other.
    return braced(m_id.get()).remove("{").remove("}");
  }

  void Image::setId(QString id) {
    // Expects the id without braces. Text that is no UUID results in a null UUID, not in an error.
    m_id = std::make_unique<QUuid>("{" + id + "}");
  }

  // Tries the cheap way first, the footprint stored in the cube, and calculates one from the
  // camera if that fails. An existing footprint is kept. If both ways fail it throws, with the
  // second error as the cause; the mutex is used for the calculation alone.
  bool Image::initFootprint(QMutex *cameraMutex) {
    if (!m_footprint) {
      try {
        initQuickFootprint();
      }
      catch (IException &) {
        try {
          m_footprint = createFootprint(cameraMutex);
        }
        catch (IException &e) {
          throw IException(e, IException::IoError,
                           "Could not read the footprint from cube [" +
                               m_displayProperties->displayName() +
                               "]. Please make sure outlinegen has been run",
                           TAVI_FILEINFO);
        }
      }
    }
    return m_footprint != nullptr;
  }

  // Answers without opening a file or calculating anything: a footprint in memory counts, and so
  // does a Polygon object named "Footprint" in the label of a cube that is already open. With the
  // cube closed and no footprint loaded the answer is false.
  bool Image::isFootprintable() const {
    if (m_footprint) {
      return true;
    }
    if (!m_cube) {
      return false;
    }
    const Pvl &label = *m_cube->label();
    for (int i = 0; i < label.objects(); i++) {
      const PvlObject &object = label.object(i);
      if (PvlKeyword::stringEqual(object.name(), "Polygon") && object.hasKeyword("Name") &&
          object.findKeyword("Name")[0] == "Footprint") {
        return true;
      }
    }
    return false;
  }

  double Image::aspectRatio() const {
    return m_aspectRatio;
  }

  double Image::resolution() const {
    return m_resolution;
  }

  Angle Image::emissionAngle() const {
    return m_emissionAngle;
  }

  Angle Image::incidenceAngle() const {
    return m_incidenceAngle;
  }

  double Image::lineResolution() const {
    return m_lineResolution;
  }

  Distance Image::localRadius() const {
    return m_localRadius;
  }

  Angle Image::northAzimuth() const {
    return m_northAzimuth;
  }

  Angle Image::phaseAngle() const {
    return m_phaseAngle;
  }

  double Image::sampleResolution() const {
    return m_sampleResolution;
  }

  PvlObject Image::toPvl() const {
    PvlObject output("Image");
    output += PvlKeyword("FileName", m_fileName);

    QByteArray idBytes;
    QDataStream idStream(&idBytes, QIODevice::WriteOnly);
    // The stream version is fixed, here and in fromPvl(), so that both sides agree on the bytes
    // whatever Qt they run with. A UUID is 16 bytes, so the keyword holds 32 hexadecimal digits.
    idStream.setVersion(QDataStream::Qt_4_8);
    idStream << (m_id ? *m_id : QUuid());
    output += PvlKeyword("ID", QString::fromLatin1(idBytes.toHex()));

    output.addObject(m_displayProperties->toPvl());
    return output;
  }

  void Image::fromPvl(const PvlObject &object) {
    const QString fileName = object.findKeyword("FileName")[0];
    // Checked before anything is changed, so properties of another image leave this one as it was.
    if (fileName != m_fileName) {
      throw IException(IException::UnclassifiedError,
                       tr("Tried to load Image [%1] with properties/information from [%2].")
                           .arg(m_fileName)
                           .arg(fileName),
                       TAVI_FILEINFO);
    }
    m_displayProperties->fromPvl(object.findObject("DisplayProperties"));
    // An object without ID is accepted, and the image keeps the id it has.
    if (object.hasKeyword("ID")) {
      QByteArray idBytes = QByteArray::fromHex(object.findKeyword("ID")[0].toLatin1());
      QDataStream idStream(idBytes);
      idStream.setVersion(QDataStream::Qt_4_8);
      QUuid id;
      idStream >> id;
      m_id = std::make_unique<QUuid>(id);
    }
  }

  void Image::save(QXmlStreamWriter &stream, const Project *project,
                   FileName newProjectRoot) const {
    stream.writeStartElement("image");
    stream.writeAttribute("id", braced(m_id.get()));
    // Saved elsewhere, the image is the copy its list makes there.
    const bool inPlace = !project || FileName(newProjectRoot) == FileName(project->projectRoot());
    // In place, the file keeps its name without the folder, which the reader adds again.
    // Elsewhere, the name must be the one copyToNewProjectRoot() gives the copy, or the saved
    // project would not find its image.
    stream.writeAttribute("fileName", inPlace ? FileName(m_fileName).name() : copiedName(FileName(m_fileName)));

    auto writeDouble = [&stream](const QString &name, double value) {
      // Special values such as Null are left out, and the reader then leaves the member at Null.
      if (!IsSpecial(value)) {
        stream.writeAttribute(name, toString(value, 14));
      }
    };
    auto writeAngle = [&stream](const QString &name, const Angle &angle) {
      if (angle.isValid()) {
        // Radians, as readAngle() expects: an angle of 180 degrees is written as about 3.14159.
        stream.writeAttribute(name, toString(angle.radians(), 14));
      }
    };
    writeDouble("aspectRatio", m_aspectRatio);
    writeDouble("resolution", m_resolution);
    writeAngle("emissionAngle", m_emissionAngle);
    writeAngle("incidenceAngle", m_incidenceAngle);
    writeDouble("lineResolution", m_lineResolution);
    if (m_localRadius.isValid()) {
      stream.writeAttribute("localRadius", toString(m_localRadius.meters(), 14));
    }
    writeAngle("northAzimuth", m_northAzimuth);
    writeAngle("phaseAngle", m_phaseAngle);
    writeDouble("sampleResolution", m_sampleResolution);

    if (m_footprint) {
      geos::io::WKTWriter wktWriter;
      // Well-known text, which the handler's endElement() turns back into a geometry.
      stream.writeTextElement("footprint", QString::fromStdString(wktWriter.write(m_footprint.get())));
    }
    m_displayProperties->save(stream, project, newProjectRoot);
    stream.writeEndElement();
  }

  // Copies the image's label, and its DN file if that lies beside the label, into the other
  // project folder. This image goes on using its old file until updateFileName() is called. Saving
  // into the current root copies nothing, since source and target would be the same.
  void Image::copyToNewProjectRoot(const Project *project, FileName newProjectRoot) {
    if (FileName(newProjectRoot) == FileName(project->projectRoot())) {
      return;
    }
    const FileName source(m_fileName);
    // A cube of its own, so that the copy neither opens nor closes the one that users of cube()
    // may hold.
    Cube sourceCube(source, "r");
    // The image's folder name is kept below the new root: an image in ".../set1/framer.cub" goes
    // to "set1/framer.cub.ecub" there. updateFileName() builds the same path.
    const FileName newLabelName(Project::imageDataRoot(newProjectRoot.toString()) + "/" +
                                source.dir().dirName() + "/" + copiedName(source));
    // "+External" makes the copy a label that refers to its DN data instead of holding them.
    std::unique_ptr<Cube> newLabel(
        sourceCube.copy(newLabelName, CubeAttributeOutput(FileName("+External"))));

    if (!sourceCube.storesDnData()) {
      const FileName dnFile = sourceCube.externalCubeFileName();
      // A path of "." means that the label names its DN file without a folder, so the file lies
      // beside the label and has to come along.
      if (dnFile.path() == ".") {
        Cube dnCube(FileName(source.path() + "/" + dnFile.name()), "r");
        const FileName newDnName = newLabelName.setExtension("cub");
        std::unique_ptr<Cube> dnCopy(dnCube.copy(newDnName, CubeAttributeOutput()));
        dnCopy->close();
        // Just the name is stored, so that label and DN file stay together when the project folder
        // is moved.
        newLabel->relocateDnData(FileName(newDnName.name()));
      }
      else {
        // DN data kept in another folder are not copied; the new label refers to the same file.
        newLabel->relocateDnData(dnFile);
      }
    }
    newLabel->close();
    sourceCube.close();
  }

  void Image::updateFileName(Project *project) {
    // An open cube would still belong to the old file, while cube() would return it as if it were
    // the new one.
    closeCube();
    const FileName original(m_fileName);
    // Relocated after a save elsewhere, which copied the file under that name.
    m_fileName = FileName(project->imageDataRoot() + "/" + original.dir().dirName() + "/" +
                          copiedName(original))
                     .expanded();
  }

  void Image::deleteFromDisk() {
    // Asked while the cube can still be opened, because the label that names the DN file is
    // removed first.
    const FileName dnFile = cube()->externalCubeFileName();
    const bool dnFileBesideLabel = dnFile.path() == ".";
    closeCube();

    const FileName label(m_fileName);
    if (!QFile::remove(m_fileName)) {
      throw IException(IException::IoError, tr("Could not remove file [%1]").arg(m_fileName),
                       TAVI_FILEINFO);
    }
    // The label names its DN file; only a DN file in the label's own folder
    // belongs to this image (one elsewhere is shared with the image's source).
    if (dnFileBesideLabel) {
      const QString dnFileName = label.path() + "/" + dnFile.name();
      if (!QFile::remove(dnFileName)) {
        throw IException(IException::IoError, tr("Could not remove file [%1]").arg(dnFileName),
                         TAVI_FILEINFO);
      }
    }
    // rmdir() removes an empty folder and fails on any other, so the folder goes with its last
    // image. The result is ignored because a folder still in use is normal.
    QDir().rmdir(label.path());
  }

  // Takes the averages from the cube's "CameraStatistics" table. Statistics for which the table
  // has no record keep their initial values.
  void Image::initCameraStats() {
    const Pvl &label = *cube()->label();
    bool found = false;
    // The label is searched first because a cube without the table is valid, while reading a table
    // that is not there would be an error.
    for (int i = 0; i < label.objects() && !found; i++) {
      const PvlObject &object = label.object(i);
      found = object.name() == "Table" && object.hasKeyword("Name") &&
              object.findKeyword("Name")[0] == "CameraStatistics";
    }
    if (!found) {
      return;
    }

    Table table("CameraStatistics");
    cube()->read(table);
    for (int i = 0; i < table.Records(); i++) {
      const QString name = QString(table[i]["Name"]);
      const double average = double(table[i]["Average"]);
      if (name == "AspectRatio") {
        m_aspectRatio = average;
      }
      else if (name == "Resolution") {
        m_resolution = average;
      }
      else if (name == "EmissionAngle") {
        // The table holds degrees. Angle carries the unit, so save() can ask the same value for
        // radians.
        m_emissionAngle = Angle(average, Angle::Degrees);
      }
      else if (name == "IncidenceAngle") {
        m_incidenceAngle = Angle(average, Angle::Degrees);
      }
      else if (name == "LineResolution") {
        m_lineResolution = average;
      }
      else if (name == "LocalRadius") {
        m_localRadius = Distance(average, Distance::Meters);
      }
      else if (name == "NorthAzimuth") {
        m_northAzimuth = Angle(average, Angle::Degrees);
      }
      else if (name == "PhaseAngle") {
        m_phaseAngle = Angle(average, Angle::Degrees);
      }
      else if (name == "SampleResolution") {
        m_sampleResolution = average;
      }
    }
  }

  // Reads the footprint stored in the cube and throws if there is none. The constructors ignore
  // that, and initFootprint() takes it as the sign to calculate one.
  void Image::initQuickFootprint() {
    ImagePolygon footprintBlob;
    cube()->read(footprintBlob);
    if (!footprintBlob.Polygons()) {
      throw IException(IException::IoError, "The footprint blob holds no polygons", TAVI_FILEINFO);
    }
    m_footprint = PolygonTools::MakeMultiPolygon(footprintBlob.Polygons());
  }

  std::unique_ptr<geos::geom::MultiPolygon> Image::createFootprint(QMutex *cameraMutex) {
    // Held until the method returns, so images that share the mutex calculate their footprints one
    // after another.
    QMutexLocker locker(cameraMutex);
    Cube *imageCube = cube();
    ImagePolygon footprintBlob;
    // About ten steps along each side, but never a step of zero: 1000 samples give a step of 100,
    // while 5 lines give 5 / 10 = 0, raised to 1.
    const int sampleStep = std::max(1, imageCube->sampleCount() / 10);
    const int lineStep = std::max(1, imageCube->lineCount() / 10);
    footprintBlob.Create(*imageCube, sampleStep, lineStep, 1, 1, 0, 0, 1, false);

    // Built and printed but not thrown: it tells the user about the slow path, and the calculated
    // footprint is still returned.
    IException(IException::UserError,
               tr("Warning: Polygon re-calculated for [%1] which can be very slow")
                   .arg(m_displayProperties ? m_displayProperties->displayName()
                                            : FileName(m_fileName).name()),
               TAVI_FILEINFO)
        .print();
    return PolygonTools::MakeMultiPolygon(footprintBlob.Polygons());
  }
}
