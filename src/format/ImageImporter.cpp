#include "ImageImporter.h"

#include <QFile>
#include <QImageReader>

#include <cfloat>

#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "FileIdentity.h"
#include "IException.h"
#include "JP2Decoder.h"
#include "JP2Importer.h"
#include "ProcessByLine.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtImporter.h"
#include "SpecialPixel.h"
#include "TiffImporter.h"
#include "UniqueIOCachingAlgorithm.h"

namespace Tavi {
  namespace {
    /**
     * Whether the file starts as a TIFF or BigTIFF does. Qt's reader detects
     * TIFF only with its TIFF plug-in installed, and the choice of importer
     * must not depend on a plug-in that libtiff does not need.
     */
    bool hasTiffSignature(const QString &path) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) return false;
      const QByteArray head = file.read(4);
      return head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4) ||
             head == QByteArray("II+\0", 4) || head == QByteArray("MM\0+", 4);
    }

    QString detectedFormat(const QString &path) {
      const QString format = QString::fromLatin1(QImageReader::imageFormat(path));
      if (format.isEmpty() && hasTiffSignature(path)) return "tiff";
      return format;
    }
  }


  ImageImporter::ImageImporter(FileName inputName)
      : m_inputName(inputName),
        m_outCube(std::make_unique<Cube>()),
        m_samples(0),
        m_lines(0),
        m_bands(0),
        m_null(emptyRange()),
        m_lrs(emptyRange()),
        m_hrs(emptyRange()) {}


  ImageImporter::~ImageImporter() = default;


  ImageImporter::Range ImageImporter::emptyRange() {
    return {DBL_MAX, DBL_MIN};
  }


  std::unique_ptr<ImageImporter> ImageImporter::fromFileName(FileName inputName) {
    const QString path = inputName.expanded();
    // Asked before any reader opens it: opening a FIFO blocks.
    FileIdentity::requireRegularFile(path, "image file");
    const QString format = detectedFormat(path);
    if (format == "tiff") return std::make_unique<TiffImporter>(inputName);
    if (!format.isEmpty() && format != "jp2") return std::make_unique<QtImporter>(inputName);
    if (JP2Decoder::IsJP2(path)) return std::make_unique<JP2Importer>(inputName);
    throw IException(IException::ProgrammerError,
                     "Cannot determine image format for [" + path + "]", TAVI_FILEINFO);
  }


  Cube *ImageImporter::import(FileName outputName) {
    CubeAttributeOutput att;
    return import(outputName, att);
  }


  /**
   * An import that fails once the cube is made (a full disk, an image that
   * cannot be decoded) removes the cube: a partial import is no product.
   */
  Cube *ImageImporter::import(FileName outputName, CubeAttributeOutput &att) {
    Cube *cube = createOutput(outputName, att);
    try {
      fill(*cube);
    }
    catch (IException &) {
      cube->close(true);
      throw;
    }
    return cube;
  }


  void ImageImporter::fill(Cube &created) {
    ProcessByLine process;
    Cube *cube = &created;

    PvlKeyword name("Name");
    switch (m_bands) {
      case 1:
        name += "Gray";
        break;
      case 4:
      case 3:
        name += "Red";
        name += "Green";
        name += "Blue";
        if (m_bands == 4) name += "Alpha";
        break;
      default:
        throw IException(IException::ProgrammerError,
                         "Cannot interpret BandBin for [" + QString::number(m_bands) +
                             "] band image",
                         TAVI_FILEINFO);
    }
    PvlGroup bandBin("BandBin");
    bandBin += name;
    PvlObject &cubeObject = cube->label()->findObject("TaviCube");
    cubeObject.addGroup(bandBin);

    const PvlGroup mapping = convertProjection();
    if (mapping.keywords() > 0) cubeObject.addGroup(mapping);

    // Bands first visits each band's chunks once per line: keeping the chunks
    // of one line of every band keeps each chunk until its last line is done.
    cube->addCachingAlgorithm(new UniqueIOCachingAlgorithm(m_bands));
    // Taken as the run's output, so that its bricks are written without
    // first reading the chunks of a cube that holds nothing yet.
    process.AddOutputCube(cube, false);
    process.WriteHistory(*cube);
    process.SetProcessingDirection(ProcessByBrick::BandsFirst);
    // Unthreaded: the formats keep the decoded line between updateRawBuffer and the channels.
    process.ProcessCubeInPlace([this](Buffer &out) { (*this)(out); }, false);
    process.EndProcess();
    // The pixels reach the file now, so that a full disk fails the import
    // instead of the close in the destructor, which cannot report it.
    cube->clearIoCache();
  }


  Cube *ImageImporter::createOutput(FileName outputName, CubeAttributeOutput &att) {
    m_outCube->setDimensions(m_samples, m_lines, m_bands);
    m_outCube->setLabelsAttached(att.labelAttachment() == Attached);
    FileIdentity::refuseOutputOverInput(m_outCube->filesCreatedBy(outputName.expanded()),
                                        {m_inputName.expanded()});
    m_outCube->create(outputName.expanded(), att);
    return m_outCube.get();
  }


  void ImageImporter::setNullRange(double min, double max) {
    m_null = {min, max};
  }


  void ImageImporter::setLrsRange(double min, double max) {
    m_lrs = {min, max};
  }


  void ImageImporter::setHrsRange(double min, double max) {
    m_hrs = {min, max};
  }


  void ImageImporter::setBands(int bands) {
    if (bands == 2 || bands > 4) {
      throw IException(IException::ProgrammerError,
                       "Cannot create an image with [" + QString::number(bands) + "] bands",
                       TAVI_FILEINFO);
    }
    m_bands = bands;
  }


  void ImageImporter::setDefaultBands() {
    m_bands = isGrayscale() ? 1 : isArgb() ? 4 : 3;
  }


  void ImageImporter::setSamples(int samples) {
    m_samples = samples;
  }


  void ImageImporter::setLines(int lines) {
    m_lines = lines;
  }


  FileName ImageImporter::filename() const {
    return m_inputName;
  }


  bool ImageImporter::hasSpecialRanges() const {
    return m_null.minimum <= m_null.maximum || m_lrs.minimum <= m_lrs.maximum ||
           m_hrs.minimum <= m_hrs.maximum;
  }


  double ImageImporter::testSpecial(double pixel) const {
    if (m_null.holds(pixel)) return Tavi::Null;
    if (m_hrs.holds(pixel)) return Tavi::Hrs;
    if (m_lrs.holds(pixel)) return Tavi::Lrs;
    return pixel;
  }


  PvlGroup ImageImporter::convertProjection() const {
    return PvlGroup("Mapping");
  }


  ImageImporter::Channel ImageImporter::getBandChannel(int band) const {
    if (m_bands == 1) return &ImageImporter::getGray;
    switch (band) {
      case 1:
        return &ImageImporter::getRed;
      case 2:
        return &ImageImporter::getGreen;
      case 3:
        return &ImageImporter::getBlue;
      case 4:
        return &ImageImporter::getAlpha;
    }
    throw IException(IException::ProgrammerError,
                     "Cannot determine channel for band [" + QString::number(band) + "]",
                     TAVI_FILEINFO);
  }


  int ImageImporter::convertRgbToGray(int pixel) const {
    return (11 * getRed(pixel) + 5 * getGreen(pixel) + 16 * getBlue(pixel)) / 32;
  }


  bool ImageImporter::fillLine(Buffer &) const {
    return false;
  }


  void ImageImporter::operator()(Buffer &out) const {
    const Channel channel = getBandChannel(out.Band());
    updateRawBuffer(out.Line(), out.Band());
    if (fillLine(out)) return;
    const int line = out.Line() - 1;
    for (int i = 0; i < out.size(); i++) {
      out[i] = testSpecial(double((this->*channel)(getPixel(i, line))));
    }
  }
}
