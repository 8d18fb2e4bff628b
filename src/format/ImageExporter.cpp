#include "ImageExporter.h"

#include "Buffer.h"
#include "BufferManager.h"
#include "Cube.h"
#include "ExportDescription.h"
#include "FileName.h"
#include "IException.h"
#include "JP2Exporter.h"
#include "ProcessExport.h"
#include "Progress.h"
#include "QtExporter.h"
#include "TiffExporter.h"

namespace Tavi {
  ImageExporter::ImageExporter()
      : m_process(std::make_unique<ProcessExport>()),
        m_writer(nullptr),
        m_samples(0),
        m_lines(0),
        m_bands(0),
        m_outputMinimum(0.0),
        m_outputMaximum(0.0),
        m_exportDescription(std::make_unique<ExportDescription>()),
        m_pixelType(None) {}


  ImageExporter::~ImageExporter() = default;


  /**
   * TIFF comes first, so that "tiff" in any case reaches libtiff and never
   * Qt's own TIFF writer, which has no compression choice and no GeoTIFF.
   */
  std::unique_ptr<ImageExporter> ImageExporter::fromFormat(QString format) {
    format = format.toLower();
    if (TiffExporter::canWriteFormat(format)) return std::make_unique<TiffExporter>();
    if (QtExporter::canWriteFormat(format)) return std::make_unique<QtExporter>(format);
    if (JP2Exporter::canWriteFormat(format)) return std::make_unique<JP2Exporter>();
    throw IException(IException::ProgrammerError,
                     "Cannot export image as format [" + format + "]", TAVI_FILEINFO);
  }


  void ImageExporter::write(FileName outputName, int, QString) {
    if (!m_writer) {
      throw IException(IException::ProgrammerError,
                       "An image exporter writes once, after one of its channel setters",
                       TAVI_FILEINFO);
    }
    if (!m_process->HasInputRange()) m_process->SetInputRange();
    std::vector<std::unique_ptr<BufferManager>> managers = m_process->GetBuffers();
    std::vector<Buffer *> buffers;
    for (int line = 0; line < m_lines; line++) {
      buffers.clear();
      for (size_t channel = 0; channel < managers.size(); channel++) {
        m_channels[channel]->read(*managers[channel]);
        m_process->StretchBuffer(int(channel), *managers[channel]);
        buffers.push_back(managers[channel].get());
      }
      (*this)(buffers);
      for (const std::unique_ptr<BufferManager> &manager : managers) manager->advance();
      m_process->Progress()->CheckStatus();
    }
    finishImage(outputName);
    createWorldFile(outputName.addExtension(m_extension));
    // The driver has closed the channel cubes: a second write would read them.
    m_channels.clear();
    m_writer = nullptr;
  }


  void ImageExporter::finishImage(const FileName &) {
  }


  /**
   * The image and its world file are refused before either is opened when
   * one of them is a channel's cube: opening would truncate it.
   */
  void ImageExporter::checkOutputName(const FileName &outputName) const {
    QStringList outputs{outputName.expanded()};
    if (!m_worldExtension.isEmpty()) {
      outputs.append(outputName.addExtension(m_extension).setExtension(m_worldExtension).expanded());
    }
    m_process->CheckOutputFiles(outputs);
  }


  void ImageExporter::operator()(std::vector<Buffer *> &in) const {
    (this->*m_writer)(in);
  }


  void ImageExporter::initialize(ExportDescription &desc) {
    setExportDescription(desc);
    initializeProcess();
  }


  void ImageExporter::initializeProcess() {
    const ExportDescription &desc = *m_exportDescription;
    switch (desc.channelCount()) {
      case 1:
        m_writer = &ImageExporter::writeGrayscale;
        break;
      case 3:
        m_writer = &ImageExporter::writeRgb;
        break;
      case 4:
        m_writer = &ImageExporter::writeRgba;
        break;
      default:
        throw IException(IException::ProgrammerError,
                         "Cannot export an image with [" + QString::number(desc.channelCount()) +
                             "] channels",
                         TAVI_FILEINFO);
    }

    const Cube *first = addChannel(0);
    m_samples = first->sampleCount();
    m_lines = first->lineCount();
    m_bands = desc.channelCount();
    for (int i = 1; i < desc.channelCount(); i++) addChannel(i);

    m_process->SetStorageOrder(ProcessExport::BIL);
    m_process->SetOutputType(desc.pixelType());
    m_process->SetOutputRange(desc.outputPixelValidMin(), desc.outputPixelValidMax());
    m_process->SetOutputNull(desc.outputPixelNull());
    setOutputPixelRange(desc.outputPixelAbsoluteMin(), desc.outputPixelAbsoluteMax());
  }


  Cube *ImageExporter::addChannel(int i) {
    const ExportDescription::ChannelDescription &channel = m_exportDescription->channel(i);
    Cube *cube = m_process->SetInputCube(channel.filename().expanded(), channel.attributes(),
                                         ProcessExport::OneBand);
    m_channels.push_back(cube);
    if (channel.hasCustomRange()) {
      m_process->SetInputRange(channel.inputMinimum(), channel.inputMaximum(), i);
    }
    return cube;
  }


  /**
   * A format without a world-file extension gets no world file: its name
   * would otherwise be the image's own, and one of the two files would be lost.
   */
  void ImageExporter::createWorldFile(FileName outputName) {
    if (!m_worldExtension.isEmpty()) {
      m_process->CreateWorldFile(outputName.setExtension(m_worldExtension).expanded());
    }
    m_process->EndProcess();
  }


  void ImageExporter::setExtension(QString extension) {
    m_extension = extension;
    m_worldExtension = extension.isEmpty()
                           ? QString()
                           : QString(extension.front()) + extension.back() + "w";
  }


  QString ImageExporter::extension() const {
    return m_extension;
  }


  int ImageExporter::outputPixelValue(double dn) const {
    return clampedPixelValue(dn);
  }


  void ImageExporter::setOutputPixelRange(double outputMin, double outputMax) {
    m_outputMinimum = outputMin;
    m_outputMaximum = outputMax;
  }


  const ExportDescription &ImageExporter::exportDescription() const {
    return *m_exportDescription;
  }


  ProcessExport &ImageExporter::process() const {
    return *m_process;
  }


  void ImageExporter::setExportDescription(ExportDescription &desc) {
    *m_exportDescription = desc;
    m_pixelType = m_exportDescription->pixelType();
  }


  double ImageExporter::inputMinimum(int channel) const {
    return m_process->GetInputMinimum(unsigned(channel));
  }


  double ImageExporter::inputMaximum(int channel) const {
    return m_process->GetInputMaximum(unsigned(channel));
  }
}
