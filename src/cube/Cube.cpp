#include "Cube.h"

#include <cerrno>

#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "Blob.h"
#include "Buffer.h"
#include "CubeAttributeOutput.h"
#include "CubeBsqHandler.h"
#include "CubeCachingAlgorithm.h"
#include "CubePreferences.h"
#include "CubeTileHandler.h"
#include "DataFileLock.h"
#include "DescriptorReadBuffer.h"
#include "DescriptorWriteBuffer.h"
#include "FileIdentity.h"
#include "FileName.h"
#include "Histogram.h"
#include "IException.h"
#include "IString.h"
#include "LineManager.h"
#include "Message.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlFileReading.h"
#include "PvlFormat.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "ReplacementFile.h"
#include "ReplacementFileGroup.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "WholeDeviceWrite.h"

namespace Tavi {
  namespace {
    const int defaultLabelBytes = 65536;
    const char *const oldFormatMarker = "CCSD3ZF0000100000001NJPL3IF0PDS200000001";

    /**
     * A ^Core or ^DnFile value names a file relative to the directory of the
     * label that holds it, unless it is absolute; a label made in memory lies
     * in the current directory.
     */
    FileName resolvePointer(const QString &value, const QString &labelFile) {
      const FileName pointer(value);
      if (pointer.expanded().startsWith("/")) {
        return pointer;
      }
      const QString directory =
          labelFile.isEmpty() ? QString(".") : QFileInfo(FileName(labelFile).expanded()).path();
      return FileName(directory + "/" + value);
    }

    /**
     * What a file name holds that a label value cannot, empty when nothing:
     * a label's text ends at a NUL, and a value is quoted with one kind of
     * quote and written on one line, so a name holding both kinds, or a line
     * end, would be written as another name.
     */
    QString unholdableInLabel(const QString &name) {
      if (name.contains(QChar(0))) return "a NUL character";
      if (PvlFormat::holdsBothQuoteKinds(name)) return "both a single and a double quote";
      if (name.contains('\n') || name.contains('\r')) return "a line end";
      return QString();
    }

    /**
     * Refuses a pointer to a name the label cannot hold: one that would be
     * made but could never be followed again.
     */
    void refuseUnfollowablePointer(const QString &pointer, const QString &target) {
      const QString held = unholdableInLabel(target);
      if (!held.isEmpty()) {
        throw IException(IException::UserError,
                         "The " + pointer + " pointer of a cube label cannot name the file [" +
                             target + "], which holds " + held,
                         TAVI_FILEINFO);
      }
    }

    PvlKeyword pointerTo(const QString &pointer, const QString &target) {
      refuseUnfollowablePointer(pointer, target);
      return PvlKeyword(pointer, target);
    }

    /**
     * A label value as the conversion reads it. A value it cannot read keeps
     * the conversion's error, with the keyword, its group and the label's
     * file beneath it, so that the user learns where to look.
     */
    template <typename Value>
    Value labelValue(const PvlContainer &group, const QString &keyword, const QString &file,
                     Value (*convert)(const QString &)) {
      const QString text = group[keyword][0];
      try {
        return convert(text);
      }
      catch (IException &e) {
        e.append(IException(IException::IoError,
                            "The keyword [" + keyword + "] of group [" + group.name() +
                                "] in the cube label" +
                                (file.isEmpty() ? QString() : " [" + file + "]") +
                                " holds [" + text + "]",
                            TAVI_FILEINFO));
        throw;
      }
    }

    /**
     * Opens a file of the cube, or raises "Failed to open [file]" and the
     * rest of the message, with the system's reason (a missing file, a
     * permission) beneath it.
     */
    void openOrRefuse(QFile &file, QIODevice::OpenMode mode, const QString &rest) {
      if (!file.open(mode | QIODevice::Unbuffered)) {
        IException failure(IException::IoError, "Failed to open [" + file.fileName() + rest,
                           TAVI_FILEINFO);
        failure.append(IException(IException::IoError,
                                  "[" + file.fileName() + "]: " + file.errorString(),
                                  TAVI_FILEINFO));
        throw failure;
      }
    }

    QString createFailureText(const QString &name) {
      return "Failed to create [" + name + "]";
    }

    //! A file of a new cube that could not be made, with the system's reason beneath.
    IException createFailure(const QString &name, const QString &reason) {
      return IException(IException(IException::IoError, "[" + name + "]: " + reason, TAVI_FILEINFO),
                        IException::IoError, createFailureText(name), TAVI_FILEINFO);
    }

    /**
     * A created file is opened by its temporary name, which the cube's
     * removal of it and its blob writes go by, without truncation (see
     * ReplacementFile): read and write, as an opening for writing alone
     * truncates. Its replacement syncs it through its own descriptor.
     */
    bool openCreated(QFile &file) {
      return file.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    }

    /**
     * A cube file opened for its label, which is read through it; for an
     * attached cube the pixels are read through it too, so that a cube
     * renamed over the name meanwhile is never read in part. Opened
     * read-write when that is asked for and allowed, else read-only; not
     * open when neither works, its error string saying why.
     */
    std::unique_ptr<QFile> openedForLabel(const QString &path, bool readWrite) {
      std::unique_ptr<QFile> file(new QFile(path));
      if (!(readWrite && file->open(QIODevice::ReadWrite | QIODevice::Unbuffered))) {
        file->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
      }
      return file;
    }

    /**
     * The stream holds the last bytes of a blob until it is flushed, and a
     * table does not look at the stream as it writes its records: only the
     * flush tells whether the file, on a full disk, took them all.
     */
    void requireWhole(std::ostream &stream, const Blob &blob, const QString &file,
                      const std::function<int()> &writeError) {
      stream.flush();
      if (!stream.good()) {
        const int reason = writeError();
        throw IException(IException::IoError,
                         "Error writing data to " + blob.Type() + " [" + blob.Name() +
                             "] in file [" + file + "]" +
                             (reason ? ": " + Message::SystemReason(reason) : QString()),
                         TAVI_FILEINFO);
      }
    }

    QString wholePath(const QString &path) {
      return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    }

    const PvlObject &coreOf(const Pvl &label) {
      return label.findObject("TaviCube").findObject("Core");
    }

    /**
     * The labels an external cube's ^DnFile pointers lead through. A chain
     * that returns to a label it has passed would be followed for ever, so
     * the return is refused.
     */
    class DnFileChain {
      public:
        explicit DnFileChain(const QString &firstLabel) : m_firstLabel(firstLabel) {
          pass(firstLabel);
        }

        void pass(const QString &label) {
          const QFileInfo info(FileName(label).expanded());
          const QString path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
          if (m_passed.contains(path)) {
            throw IException(IException::IoError,
                             "The ^DnFile pointers of [" + m_firstLabel + "] lead back to [" +
                                 label + "]",
                             TAVI_FILEINFO);
          }
          m_passed.append(path);
        }

      private:
        QString m_firstLabel;
        QStringList m_passed;
    };

    //! The label at the end of the label's ^DnFile chain: the one of the cube that holds the DNs.
    Pvl labelHoldingData(const Pvl &label) {
      Pvl current = label;
      DnFileChain chain(label.fileName());
      while (coreOf(current).hasKeyword("^DnFile")) {
        const FileName target = resolvePointer(coreOf(current)["^DnFile"][0], current.fileName());
        chain.pass(target.expanded());
        current = Pvl(target.expanded());
      }
      return current;
    }
  }

  Cube::Cube() {
    construct();
  }

  Cube::Cube(const FileName &fileName, QString access) {
    construct();
    open(fileName.expanded(), access);
  }

  Cube::~Cube() {
    try {
      close(false);
    }
    catch (IException &e) {
      e.print();
    }
  }

  void Cube::construct() {
    m_formatTemplateFile.reset(new FileName("$base/templates/labels/CubeFormatTemplate.pft"));
    initialize();
  }

  void Cube::initialize() {
    m_writeFailed = false;
    m_byteOrder = Lsb;
    m_format = Tile;
    m_pixelType = Real;
    m_attached = true;
    m_storesDnData = true;
    m_labelBytes = defaultLabelBytes;
    m_samples = 0;
    m_lines = 0;
    m_bands = 0;
    m_base = 0.0;
    m_multiplier = 1.0;
  }

  bool Cube::isOpen() const {
    return m_ioHandler != nullptr;
  }

  bool Cube::isProjected() const {
    return hasGroup("Mapping");
  }

  bool Cube::isReadOnly() const {
    if (!isOpen()) {
      throw IException(IException::ProgrammerError, "No cube opened", TAVI_FILEINFO);
    }
    return (m_labelFile->openMode() & QIODevice::ReadWrite) != QIODevice::ReadWrite;
  }

  bool Cube::isReadWrite() const {
    return !isReadOnly();
  }

  bool Cube::labelsAttached() const {
    return m_attached;
  }

  bool Cube::storesDnData() const {
    return m_storesDnData;
  }

  void Cube::close(bool removeIt) {
    // A cube closed to be removed is not written first: a run that failed
    // on a full disk would fail once more here and keep the file.
    const bool written = isOpen() && isReadWrite() && !removeIt;
    if (written) {
      // Pending background writes and cached chunks reach the file first, so
      // that their failure is reported here instead of being lost.
      try {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_ioHandler->clearCache(true);
      }
      catch (IException &) {
        cleanUp(false);
        throw;
      }
      writeLabels();
    }
    // A created cube's files take their names only once written whole;
    // otherwise they go, and a cube of those names stays as it was.
    const std::unique_ptr<ReplacementFile> label = std::move(m_labelReplacement);
    const std::unique_ptr<ReplacementFile> data = std::move(m_dataReplacement);
    const std::map<QString, std::unique_ptr<ReplacementFile>> blobs = std::move(m_blobReplacements);
    const bool whole = !m_writeFailed;
    const QString name = written && m_labelFileName ? m_labelFileName->expanded() : QString();
    cleanUp(removeIt);
    if (written && label) {
      // A write that failed may have left a chunk out that a later flush does not bring back.
      if (!whole) {
        throw IException(IException::IoError,
                         "The cube [" + name + "] was not written whole, so " +
                             (label->replacing() ? "the cube of that name is kept"
                                                 : "it is not kept"),
                         TAVI_FILEINFO);
      }
      // As one change, the data and the blobs first: the label that names them appears last.
      std::vector<ReplacementFile *> files{data.get()};
      for (const auto &blob : blobs) files.push_back(blob.second.get());
      files.push_back(label.get());
      ReplacementFileGroup::commit(files);
    }
  }

  void Cube::create(const QString &cfile) {
    if (isOpen()) {
      throw IException(IException::ProgrammerError, "You already have a cube opened",
                       TAVI_FILEINFO);
    }
    if (m_samples < 1 || m_lines < 1 || m_bands < 1) {
      throw IException(IException::ProgrammerError,
                       "Number of samples [" + toString(m_samples) + "], lines [" +
                           toString(m_lines) + "], or bands [" + toString(m_bands) +
                           "] cannot be less than 1",
                       TAVI_FILEINFO);
    }
    if (m_pixelType == None) {
      throw IException(IException::UnclassifiedError,
                       QString("Cannot create the cube [%1] with a pixel type set to None")
                           .arg(cfile),
                       TAVI_FILEINFO);
    }
    // Without a byte order the data could not be read back; refuse before any file is touched.
    if (m_byteOrder != Lsb && m_byteOrder != Msb) {
      throw IException(IException::UnclassifiedError,
                       QString("Cannot create the cube [%1] with a byte order set to None")
                           .arg(cfile),
                       TAVI_FILEINFO);
    }

    if (m_storesDnData) {
      qint64 size = qint64(m_samples) * m_lines * m_bands * SizeOf(m_pixelType);
      size = size / 1024 / 1024 / 1024;
      const int maxSize = CubePreferences::maximumSizeInGigabytes();
      if (maxSize < size) {
        throw IException(
            IException::UserError,
            "The cube you are attempting to create [" + cfile + "] is [" + toString(size) +
                "GB]. This is larger than the current allowed size of [" + toString(maxSize) +
                "GB]. The cube dimensions were (S,L,B) [" + toString(m_samples) + ", " +
                toString(m_lines) + ", " + toString(m_bands) + "] with [" +
                toString(SizeOf(m_pixelType)) + "] bytes per pixel. If you still wish to "
                "create this cube, the maximum value can be changed in the file "
                "[~/.Tavi/TaviPreferences] within the group CubeCustomization, keyword "
                "MaximumSize.",
            TAVI_FILEINFO);
      }
    }

    try {
      std::unique_ptr<Pvl> label(new Pvl);
      PvlObject taviCube("TaviCube");
      PvlObject core("Core");
      FileName labelFileName;
      FileName dataFileName;

      createdFileNames(cfile, labelFileName, dataFileName);
      if (m_storesDnData) {
        if (m_attached) {
          core += PvlKeyword("StartByte", toString(m_labelBytes + 1));
        }
        else {
          core += PvlKeyword("StartByte", toString(1));
          core += pointerTo("^Core", dataFileName.name());
        }

        PvlGroup dims("Dimensions");
        dims += PvlKeyword("Samples", toString(m_samples));
        dims += PvlKeyword("Lines", toString(m_lines));
        dims += PvlKeyword("Bands", toString(m_bands));
        core.addGroup(dims);

        PvlGroup ptype("Pixels");
        ptype += PvlKeyword("Type", pixelTypeText(m_pixelType));
        ptype += PvlKeyword("ByteOrder", byteOrderText(m_byteOrder));
        ptype += PvlKeyword("Base", toString(m_base));
        ptype += PvlKeyword("Multiplier", toString(m_multiplier));
        core.addGroup(ptype);
      }
      else {
        core += pointerTo("^DnFile", m_dataFileName->original());
      }

      taviCube.addObject(core);
      label->addObject(taviCube);
      PvlObject labelObject("Label");
      labelObject += PvlKeyword("Bytes", toString(m_labelBytes));
      label->addObject(labelObject);

      // Neither the label nor a data file that already holds something may be
      // truncated unless the user allows it.
      if (!CubePreferences::overwriteAllowed()) {
        refuseExistingFile(labelFileName);
        if (m_storesDnData && !m_attached) {
          refuseExistingFile(dataFileName);
        }
      }

      m_label.reset(label.release());
      m_labelFileName.reset(new FileName(labelFileName));
      m_dataFileName.reset(new FileName(dataFileName));
      m_labelFile.reset(new QFile(createdPath(m_labelFileName->expanded(), m_labelReplacement)));
      if (!m_storesDnData) {
        m_dataFile.reset(new QFile(realDataFileName().expanded()));
      }
      else if (!m_attached) {
        m_dataFile.reset(new QFile(createdPath(m_dataFileName->expanded(), m_dataReplacement)));
      }
    }
    catch (IException &) {
      // Nothing was opened yet: the cube keeps its settings for another try.
      discardPreparedFiles();
      throw;
    }

    if (!openCreated(*m_labelFile)) {
      const QString name = m_labelFileName->expanded();
      const QString reason = m_labelFile->errorString();
      cleanUp(false);
      throw createFailure(name, reason);
    }

    // From here on the label file is this cube's: a creation that fails
    // removes what it made rather than leave a cube that is none.
    if (m_dataFile) {
      if (m_storesDnData) {
        if (!openCreated(*m_dataFile)) {
          const QString name = m_dataFileName->expanded();
          const QString reason = m_dataFile->errorString();
          QFile::remove(m_labelFile->fileName());
          cleanUp(false);
          throw createFailure(name, reason);
        }
      }
      else if (!m_dataFile->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        const QString name = m_dataFile->fileName();
        QFile::remove(m_labelFile->fileName());
        cleanUp(false);
        throw IException(IException::IoError, "Failed to open [" + name + "] for reading",
                         TAVI_FILEINFO);
      }
    }

    const QString createdLabel = m_labelFile->fileName();
    const QString createdData =
        m_dataFile && m_storesDnData && !m_attached ? m_dataFile->fileName() : QString();
    try {
      makeIoHandler(!m_storesDnData);
      if (m_storesDnData) {
        m_ioHandler->updateLabels(*m_label);
      }
      writeLabels();
    }
    catch (IException &) {
      // The failing step may have closed the cube already.
      if (m_labelFile) cleanUp(false);
      QFile::remove(createdLabel);
      if (!createdData.isEmpty()) QFile::remove(createdData);
      throw;
    }
  }

  void Cube::create(const QString &cfile, const CubeAttributeOutput &att) {
    setByteOrder(att.byteOrder());
    setFormat(att.fileFormat());
    setLabelsAttached(att.labelAttachment() == Attached);
    if (!att.propagatePixelType()) {
      setPixelType(att.pixelType());
    }
    setMinMax(att.minimum(), att.maximum());
    create(cfile);
  }

  /**
   * The names create(cfile) gives the label and the DN data with the
   * settings made so far: an attached cube is one .cub file, a detached one
   * a .lbl label beside its .cub data, an external one an .ecub label over
   * the DNs of another cube.
   */
  void Cube::createdFileNames(const QString &cfile, FileName &labelFile,
                              FileName &dataFile) const {
    if (m_storesDnData) {
      FileName cubFile(cfile);
      if (cubFile.extension() != "cub") {
        cubFile = cubFile.addExtension("cub");
      }
      dataFile = cubFile;
      labelFile = m_attached ? cubFile : cubFile.setExtension("lbl");
      return;
    }
    if (!m_dataFileName) {
      throw IException(IException::ProgrammerError,
                       "An external cube needs the cube that holds its DN data", TAVI_FILEINFO);
    }
    FileName ecubFile(cfile);
    if (ecubFile.extension() != "ecub") {
      ecubFile = ecubFile.addExtension("ecub");
    }
    labelFile = ecubFile;
    dataFile = *m_dataFileName;
  }

  QStringList Cube::filesCreatedBy(const QString &cfile) const {
    FileName labelFile;
    FileName dataFile;
    createdFileNames(cfile, labelFile, dataFile);
    QStringList files{labelFile.expanded()};
    if (m_storesDnData && !m_attached) {
      files.append(dataFile.expanded());
    }
    return files;
  }

  QStringList Cube::fileNames() const {
    QStringList files;
    if (m_labelFile && isOpen()) {
      files.append(m_labelReplacement ? m_labelFileName->expanded() : m_labelFile->fileName());
    }
    if (m_dataFile && isOpen()) {
      files.append(m_dataReplacement ? m_dataFileName->expanded() : m_dataFile->fileName());
    }
    return files;
  }


  QString Cube::createdPath(const QString &name, std::unique_ptr<ReplacementFile> &replacement) {
    replacement.reset(new ReplacementFile(name, createFailureText(name)));
    return replacement->path();
  }

  void Cube::open(const QString &cubeFileName, QString access) {
    if (isOpen()) {
      throw IException(IException::ProgrammerError, "You already have a cube opened",
                       TAVI_FILEINFO);
    }

    initLabelFromFile(FileName(cubeFileName), access == "rw");

    try {
      const PvlObject &core = coreOf(*m_label);
      if (core.hasKeyword("^Core")) {
        m_dataFileName.reset(
            new FileName(resolvePointer(core["^Core"][0], m_labelFileName->expanded())));
        m_attached = false;
        m_storesDnData = true;
        m_dataFile.reset(new QFile(realDataFileName().expanded()));
      }
      else if (core.hasKeyword("^DnFile")) {
        m_dataFileName.reset(
            new FileName(resolvePointer(core["^DnFile"][0], m_labelFileName->expanded())));
        m_attached = true;
        m_storesDnData = false;
        m_dataFile.reset(new QFile(realDataFileName().expanded()));
      }
      else {
        m_dataFileName.reset(new FileName(*m_labelFileName));
        m_attached = true;
        m_storesDnData = true;
      }

      if (m_dataFile) {
        FileIdentity::requireRegularFile(m_dataFile->fileName(), "cube data file");
      }
      // The label file is open already when its label was read through it
      // (not the converted copy of an old-format cube): read-write where that
      // was asked for and allowed, else read-only.
      if (access == "r") {
        if (!m_labelFile->isOpen()) {
          openOrRefuse(*m_labelFile, QIODevice::ReadOnly, "] with read only access");
        }
        if (m_dataFile) {
          openOrRefuse(*m_dataFile, QIODevice::ReadOnly, "] with read only access");
        }
      }
      else if (access == "rw") {
        if ((m_labelFile->openMode() & QIODevice::ReadWrite) != QIODevice::ReadWrite) {
          m_labelFile->close();
          openOrRefuse(*m_labelFile, QIODevice::ReadWrite, "] with read/write access");
        }
        if (m_dataFile) {
          if (m_storesDnData) {
            openOrRefuse(*m_dataFile, QIODevice::ReadWrite, "] with read/write access");
          }
          else {
            openOrRefuse(*m_dataFile, QIODevice::ReadOnly, "] with read access");
          }
        }
      }
      else {
        throw IException(IException::ProgrammerError,
                         "Unknown value for access [" + access + "]. Expected 'r'  or 'rw'",
                         TAVI_FILEINFO);
      }

      initCoreFromLabel(*m_label);

      if (m_attached) {
        m_labelBytes =
            labelValue(m_label->findObject("Label"), "Bytes", m_label->fileName(), toInt);
        // The label is rewritten into its reserved bytes at close: a damaged
        // Label object reserving more than lies before the DNs would have its
        // padding written over the first pixels, so the space ends where they begin.
        if (m_storesDnData) {
          const BigInt dnStart = labelValue(core, "StartByte", m_label->fileName(), toBigInt);
          if (dnStart >= 1 && dnStart - 1 < m_labelBytes) {
            m_labelBytes = int(dnStart - 1);
          }
        }
      }
      else {
        m_labelBytes = labelSize(true);
      }

      makeIoHandler(true);
      applyVirtualBandsToLabel();
    }
    catch (IException &) {
      cleanUp(false);
      throw;
    }
  }

  void Cube::reopen(QString access) {
    if (!m_labelFile) {
      throw IException(IException::ProgrammerError,
                       "Cube has not been opened yet. The filename to re-open is unknown",
                       TAVI_FILEINFO);
    }

    const FileName fileName = *m_labelFileName;
    QList<int> virtualBands;
    if (m_virtualBandList) {
      virtualBands = *m_virtualBandList;
    }

    close(false);

    // The selection is restored before the open, so that the I/O handler and
    // the label of the reopened cube are built with it and reads serve the
    // bands that physicalBand reports.
    if (!virtualBands.isEmpty()) {
      m_virtualBandList.reset(new QList<int>(virtualBands));
    }
    open(fileName.expanded(), access);
  }

  void Cube::read(Buffer &bufferToFill) const {
    if (!isOpen()) {
      throw IException(IException::ProgrammerError, "Try opening a file before you read it",
                       TAVI_FILEINFO);
    }
    std::lock_guard<std::mutex> locker(m_mutex);
    m_ioHandler->read(bufferToFill);
  }

  void Cube::write(Buffer &bufferToWrite) {
    if (!isOpen()) {
      throw IException(IException::ProgrammerError,
                       "Tried to write to a cube before opening/creating it", TAVI_FILEINFO);
    }
    if (isReadOnly()) {
      throw IException(IException::ProgrammerError,
                       "Cannot write to the cube [" + m_labelFileName->name() +
                           "] because it is opened read-only",
                       TAVI_FILEINFO);
    }
    if (!m_storesDnData) {
      throw IException(IException::UnclassifiedError,
                       "The cube [" + m_labelFileName->name() +
                           "] does not support storing DN data because it is using an external "
                           "file for DNs",
                       TAVI_FILEINFO);
    }
    std::lock_guard<std::mutex> locker(m_mutex);
    try {
      m_ioHandler->write(bufferToWrite);
    }
    catch (IException &) {
      m_writeFailed = true;
      throw;
    }
  }

  void Cube::read(Blob &blob) const {
    if (!isOpen()) {
      throw IException(IException::ProgrammerError,
                       "The cube is not opened so you can't read a blob from it", TAVI_FILEINFO);
    }
    // The file the label was read from (an old-format cube's converted copy,
    // the new file of a cube created over an old one), read through the
    // handle held since: a cube renamed over the name, or the name removed,
    // leaves this cube's blobs as they were. A cube being created is named
    // by its own name, in its folder, not the new file's.
    const QString cubeFile = fileNames().first();
    std::lock_guard<std::mutex> locker(m_mutex);
    DataFileLock fileLock(m_ioHandler->dataFileMutex());
    DescriptorReadBuffer held(m_labelFile->handle());
    std::istream stream(&held);
    if (m_blobReplacements.empty()) {
      blob.Read(cubeFile, *label(), stream);
    }
    else {
      blob.Read(cubeFile, labelNamingNewBlobFiles(), stream);
    }
  }

  void Cube::write(Blob &blob) {
    if (!isOpen()) {
      throw IException(IException::ProgrammerError,
                       "The cube is not opened so you can't write a blob to it", TAVI_FILEINFO);
    }
    if (!m_labelFile->isWritable()) {
      throw IException(IException::ProgrammerError,
                       "The cube must be opened in read/write mode, not readOnly", TAVI_FILEINFO);
    }

    if (m_attached) {
      // Through the handle the label was read from and is written back
      // through, as the blobs are read: a cube renamed over the name, or the
      // name removed, gets none of this cube's blobs.
      std::lock_guard<std::mutex> locker(m_mutex);
      DataFileLock fileLock(m_ioHandler->dataFileMutex());
      DescriptorWriteBuffer held(m_labelFile->handle());
      std::ostream stream(&held);
      stream.seekp(0, std::ios::end);
      const std::streampos fileEnd = stream.tellp();
      qint64 reservedEnd = m_labelBytes;
      if (m_storesDnData) {
        reservedEnd += m_ioHandler->getDataSize();
      }
      if (qint64(fileEnd) < reservedEnd) {
        stream.seekp(reservedEnd, std::ios::beg);
      }
      blob.Write(*m_label, stream, "");
      // Named as the user knows the cube, which a new one is not written under.
      requireWhole(stream, blob, fileNames().first(), [&held] { return held.writeError(); });
    }
    else {
      FileName blobFileName = m_labelFileName->removeExtension();
      if (blobFileName.extension() != blob.Type()) {
        blobFileName = blobFileName.addExtension(blob.Type());
      }
      if (blobFileName.extension() != blob.Name()) {
        blobFileName = blobFileName.addExtension(blob.Name());
      }
      if (m_labelReplacement) {
        writeDetachedBlob(blob, blobFileName);
        return;
      }
      const QString blobFile = blobFileName.expanded();
      std::fstream stream(blobFile.toLocal8Bit().constData(),
                          std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
      if (!stream.is_open()) {
        throw IException(IException::IoError, "Unable to open data file [" + blobFile + "]",
                         TAVI_FILEINFO);
      }
      errno = 0;
      blob.Write(*m_label, stream, blobFileName.name());
      // The file stream's failing write is the last call to set errno.
      requireWhole(stream, blob, blobFile, [] { return errno; });
    }
  }

  /**
   * A blob of a detached cube being created goes into a new file beside its
   * own name, which it takes with the cube's other files at close: the blob
   * file of an earlier cube of the name stays as it was until then, and a
   * blob written again replaces the new file.
   */
  void Cube::writeDetachedBlob(Blob &blob, const FileName &blobFileName) {
    const QString blobFile = blobFileName.expanded();
    const QString failure = "Unable to open data file [" + blobFile + "]";
    std::unique_ptr<ReplacementFile> replacement(new ReplacementFile(blobFile, failure));
    {
      DescriptorWriteBuffer held(replacement->descriptor());
      std::ostream stream(&held);
      blob.Write(*m_label, stream, blobFileName.name());
      requireWhole(stream, blob, blobFile, [&held] { return held.writeError(); });
    }
    m_blobReplacements[wholePath(blobFile)] = std::move(replacement);
  }

  //! The label with each pointer to a blob file written anew leading to that new file.
  Pvl Cube::labelNamingNewBlobFiles() const {
    Pvl staged = *m_label;
    const QString folder = QFileInfo(m_labelFileName->expanded()).absolutePath();
    for (int i = 0; i < staged.objects(); i++) {
      PvlObject &object = staged.object(i);
      const QString pointer = "^" + object.name();
      if (!object.hasKeyword(pointer)) continue;
      const QString named = object[pointer][0];
      const auto written = m_blobReplacements.find(
          wholePath(QDir::isAbsolutePath(named) ? named : folder + "/" + named));
      if (written != m_blobReplacements.end()) {
        object.findKeyword(pointer).setValue(wholePath(written->second->path()));
      }
    }
    return staged;
  }

  void Cube::setBaseMultiplier(double base, double mult) {
    openCheck();
    m_base = base;
    m_multiplier = mult;
  }

  void Cube::setMinMax(double min, double max) {
    openCheck();
    m_base = 0.0;
    m_multiplier = 1.0;

    // A range with a missing end or no width would give a multiplier of 0 (or
    // none at all), which turns every later write into saturation codes; such
    // a range leaves the identity scaling.
    if (IsSpecial(min) || IsSpecial(max) || !(max != min)) {
      return;
    }

    if (m_pixelType == UnsignedByte) {
      m_multiplier = (max - min) / 253.0;
      m_base = min - m_multiplier;
    }
    else if (m_pixelType == SignedWord) {
      m_multiplier = (max - min) / 65519.0;
      m_base = min + 32752.0 * m_multiplier;
    }
  }

  void Cube::setByteOrder(ByteOrder byteOrder) {
    openCheck();
    m_byteOrder = byteOrder;
  }

  void Cube::setDimensions(int ns, int nl, int nb) {
    openCheck();
    if (ns < 1 || nl < 1 || nb < 1) {
      throw IException(IException::ProgrammerError,
                       "SetDimensions:  Invalid number of sample, lines or bands", TAVI_FILEINFO);
    }
    m_samples = ns;
    m_lines = nl;
    m_bands = nb;
  }

  void Cube::setFormat(Format format) {
    openCheck();
    m_format = format;
  }

  void Cube::setLabelsAttached(bool attach) {
    openCheck();
    m_attached = attach;
  }

  void Cube::setLabelSize(int labelBytes) {
    openCheck();
    m_labelBytes = labelBytes;
  }

  void Cube::setPixelType(PixelType pixelType) {
    openCheck();
    m_pixelType = pixelType;
  }

  void Cube::setVirtualBands(const QList<QString> &vbands) {
    openCheck();
    if (vbands.isEmpty()) {
      m_virtualBandList.reset();
      return;
    }
    std::unique_ptr<QList<int>> bands(new QList<int>);
    for (const QString &band : vbands) {
      bands->append(toInt(band));
    }
    m_virtualBandList.swap(bands);
  }

  void Cube::setVirtualBands(const std::vector<QString> &vbands) {
    openCheck();
    QList<QString> bands;
    for (const QString &band : vbands) {
      bands.append(band);
    }
    setVirtualBands(bands);
  }

  int Cube::bandCount() const {
    return m_virtualBandList ? m_virtualBandList->size() : m_bands;
  }

  double Cube::base() const {
    return m_base;
  }

  ByteOrder Cube::byteOrder() const {
    return m_byteOrder;
  }

  QString Cube::fileName() const {
    return isOpen() ? m_labelFileName->expanded() : QString();
  }

  Cube::Format Cube::format() const {
    return m_format;
  }

  int Cube::labelSize(bool actual) const {
    if (!actual) {
      return m_labelBytes;
    }
    return m_label ? int(labelText().size()) : 0;
  }

  int Cube::lineCount() const {
    return m_lines;
  }

  double Cube::multiplier() const {
    return m_multiplier;
  }

  PixelType Cube::pixelType() const {
    return m_pixelType;
  }

  int Cube::physicalBand(const int &virtualBand) const {
    if (!m_virtualBandList) {
      return virtualBand;
    }
    if (virtualBand < 1 || virtualBand > m_virtualBandList->size()) {
      throw IException(IException::ProgrammerError,
                       "Out of array bounds [" + toString(virtualBand) + "]", TAVI_FILEINFO);
    }
    return m_virtualBandList->at(virtualBand - 1);
  }

  Pvl *Cube::label() const {
    return m_label.get();
  }

  int Cube::sampleCount() const {
    return m_samples;
  }

  void Cube::addCachingAlgorithm(CubeCachingAlgorithm *algorithm) {
    if (!isOpen()) {
      delete algorithm;
      throw IException(IException::ProgrammerError,
                       "Cannot add a caching algorithm until the cube is open", TAVI_FILEINFO);
    }
    m_ioHandler->addCachingAlgorithm(algorithm);
  }

  void Cube::clearIoCache() {
    if (isOpen()) {
      std::lock_guard<std::mutex> locker(m_mutex);
      m_ioHandler->clearCache(true);
    }
  }

  bool Cube::deleteBlob(QString blobType, QString blobName) {
    if (!m_label) {
      return false;
    }
    for (int i = 0; i < m_label->objects(); i++) {
      const PvlObject &object = m_label->object(i);
      if (object.name() == blobType && object.hasKeyword("Name") &&
          object["Name"][0] == blobName) {
        m_label->deleteObject(i);
        return true;
      }
    }
    return false;
  }

  void Cube::deleteGroup(const QString &group) {
    if (!m_label) {
      return;
    }
    PvlObject &taviCube = m_label->findObject("TaviCube");
    if (taviCube.hasGroup(group)) {
      taviCube.deleteGroup(group);
    }
  }

  PvlGroup &Cube::group(const QString &group) const {
    if (!m_label) {
      throw IException(IException::ProgrammerError, "No cube opened", TAVI_FILEINFO);
    }
    return m_label->findObject("TaviCube").findGroup(group);
  }

  bool Cube::hasGroup(const QString &group) const {
    return m_label && m_label->findObject("TaviCube").hasGroup(group);
  }

  bool Cube::hasTable(const QString &name) {
    if (!m_label) {
      return false;
    }
    const QString upperName = name.toUpper();
    for (int i = 0; i < m_label->objects(); i++) {
      const PvlObject &object = m_label->object(i);
      if (PvlKeyword::stringEqual(object.name(), "Table") && object.hasKeyword("Name") &&
          object["Name"][0].toUpper() == upperName) {
        return true;
      }
    }
    return false;
  }

  void Cube::putGroup(const PvlGroup &group) {
    if (isReadOnly()) {
      throw IException(IException::ProgrammerError,
                       "Cannot add a group to the label of cube [" + m_labelFileName->name() +
                           "] because it is opened read-only",
                       TAVI_FILEINFO);
    }
    PvlObject &taviCube = m_label->findObject("TaviCube");
    if (taviCube.hasGroup(group.name())) {
      taviCube.findGroup(group.name()) = group;
    }
    else {
      taviCube.addGroup(group);
    }
  }

  qint64 Cube::cachedDataBytes() const {
    return isOpen() ? m_ioHandler->cachedBytes() : 0;
  }

  void Cube::applyVirtualBandsToLabel() {
    if (!m_virtualBandList) {
      return;
    }
    PvlObject &taviCube = m_label->findObject("TaviCube");
    if (taviCube.hasGroup("BandBin")) {
      PvlGroup &bandBin = taviCube.findGroup("BandBin");
      m_physicalBandBin.reset(new PvlGroup(bandBin));
      for (PvlKeyword &keyword : bandBin) {
        if (keyword.size() != m_bands) {
          continue;
        }
        PvlKeyword selected(keyword.name());
        for (int band : *m_virtualBandList) {
          if (band >= 1 && band <= keyword.size()) {
            selected.addValue(keyword[band - 1], keyword.unit(band - 1));
          }
        }
        keyword = selected;
      }
    }
    PvlObject &core = taviCube.findObject("Core");
    if (core.hasGroup("Dimensions")) {
      core.findGroup("Dimensions")["Bands"] = toString(m_virtualBandList->size());
    }
  }

  void Cube::cleanUp(bool removeIt) {
    m_ioHandler.reset();

    if (m_tempCube) {
      QFile::remove(m_tempCube->expanded());
      m_tempCube.reset();
    }
    else if (removeIt) {
      if (m_labelFile) {
        QFile::remove(m_labelFile->fileName());
      }
      if (!m_attached && m_dataFile && m_storesDnData) {
        QFile::remove(m_dataFile->fileName());
      }
    }

    m_labelFile.reset();
    m_dataFile.reset();
    m_labelReplacement.reset();
    m_dataReplacement.reset();
    m_blobReplacements.clear();
    m_labelFileName.reset();
    m_dataFileName.reset();
    m_label.reset();
    m_virtualBandList.reset();
    m_physicalBandBin.reset();
    initialize();
  }

  void Cube::discardPreparedFiles() {
    m_labelFile.reset();
    m_dataFile.reset();
    m_labelReplacement.reset();
    m_dataReplacement.reset();
    m_blobReplacements.clear();
    m_labelFileName.reset();
    if (m_storesDnData) {
      m_dataFileName.reset();
    }
    m_label.reset();
  }

  QFile *Cube::dataFile() const {
    return m_dataFile ? m_dataFile.get() : m_labelFile.get();
  }

  FileName Cube::realDataFileName() const {
    if (m_storesDnData) {
      return *m_dataFileName;
    }

    FileName current = *m_dataFileName;
    DnFileChain chain(m_labelFileName->expanded());
    while (true) {
      chain.pass(current.expanded());
      const Pvl label(current.expanded());
      const PvlObject &core = coreOf(label);
      if (core.hasKeyword("^DnFile")) {
        current = resolvePointer(core["^DnFile"][0], current.expanded());
      }
      else if (core.hasKeyword("^Core")) {
        return resolvePointer(core["^Core"][0], current.expanded());
      }
      else {
        return current;
      }
    }
  }

  Pvl Cube::realDataFileLabel() const {
    return labelHoldingData(*m_label);
  }

  void Cube::initCoreFromLabel(const Pvl &label) {
    const Pvl dataLabel = labelHoldingData(label);
    const PvlObject &core = coreOf(dataLabel);

    const QString file = dataLabel.fileName();
    const PvlGroup &dims = core.findGroup("Dimensions");
    m_samples = labelValue(dims, "Samples", file, toInt);
    m_lines = labelValue(dims, "Lines", file, toInt);
    m_bands = labelValue(dims, "Bands", file, toInt);
    // The I/O handlers divide by these; a damaged label must not reach them.
    if (m_samples < 1 || m_lines < 1 || m_bands < 1) {
      throw IException(IException::IoError,
                       "The cube label gives [" + toString(m_samples) + "] samples, [" +
                           toString(m_lines) + "] lines and [" + toString(m_bands) +
                           "] bands; each must be at least 1",
                       TAVI_FILEINFO);
    }

    const PvlGroup &pixelsGroup = core.findGroup("Pixels");
    m_byteOrder = byteOrderFromText(pixelsGroup["ByteOrder"][0]);
    // A base or multiplier of NaN or infinity would make every stored pixel
    // read back as NaN, neither special nor valid, or as infinity.
    m_base = labelValue(pixelsGroup, "Base", file, toFiniteDouble);
    m_multiplier = labelValue(pixelsGroup, "Multiplier", file, toFiniteDouble);
    m_pixelType = pixelTypeFromText(pixelsGroup["Type"][0]);

    m_format = (core["Format"][0] == "BandSequential") ? Bsq : Tile;
  }

  void Cube::initLabelFromFile(FileName labelFileName, bool readWrite) {
    QList<FileName> candidates;
    candidates.append(labelFileName);
    if (labelFileName.extension() != "cub") {
      candidates.append(labelFileName.addExtension("cub"));
    }
    candidates.append(labelFileName.setExtension("lbl"));
    candidates.append(labelFileName.addExtension("ecub"));

    // Why the first file found was no label, for the error when none is.
    std::unique_ptr<IException> reason;
    for (const FileName &candidate : candidates) {
      if (!candidate.fileExists()) {
        continue;
      }
      // Said as such, not taken for a file that is no label.
      FileIdentity::requireRegularFile(candidate.expanded(), "cube");
      const QString path = candidate.expanded();
      std::unique_ptr<QFile> file = openedForLabel(path, readWrite);
      if (!file->isOpen()) {
        if (!reason) {
          reason.reset(new IException(
              IException(IException::IoError, Message::FileOpen(path), TAVI_FILEINFO),
              IException::IoError, "The file [" + path + "] cannot be read: " + file->errorString(),
              TAVI_FILEINFO));
        }
        continue;
      }
      try {
        std::unique_ptr<Pvl> parsed(new Pvl);
        PvlFileReading::readOpenFile(file->handle(), path, *parsed);
        if (parsed->objects() > 0) {
          m_labelFileName.reset(new FileName(candidate));
          m_label.reset(parsed.release());
          m_labelFile = std::move(file);
          break;
        }
        if (!reason) {
          reason.reset(new IException(IException::IoError,
                                      "The file [" + path + "] holds no cube label",
                                      TAVI_FILEINFO));
        }
      }
      catch (IException &e) {
        // Not a label; the next candidate may be.
        if (!reason) {
          reason.reset(new IException(e, IException::IoError,
                                      "The file [" + path + "] is not a cube label",
                                      TAVI_FILEINFO));
        }
      }
    }

    if (!m_label) {
      IException failure(IException::IoError, Message::FileOpen(labelFileName.original()),
                         TAVI_FILEINFO);
      QStringList tried;
      for (const FileName &candidate : candidates) tried << candidate.expanded();
      failure.append(reason ? *reason
                            : IException(IException::IoError,
                                         "No such file: [" + tried.join("], [") + "]",
                                         TAVI_FILEINFO));
      throw failure;
    }

    if (m_label->hasKeyword(oldFormatMarker)) {
      if (readWrite) {
        const QString name = m_labelFileName->original();
        cleanUp(false);
        throw IException(IException::IoError,
                         "Can not open old cube file format with write access [" + name + "]",
                         TAVI_FILEINFO);
      }
      try {
        reformatOldTaviLabel(m_labelFileName->expanded());
      }
      catch (IException &) {
        cleanUp(false);
        throw;
      }
    }
  }

  void Cube::openCheck() {
    if (isOpen()) {
      throw IException(IException::ProgrammerError,
                       "Sorry you can't do a SetMethod after the cube is opened", TAVI_FILEINFO);
    }
  }

  void Cube::reformatOldTaviLabel(const QString &oldCube) {
    const FileName oldName(oldCube);
    // The converted cube is named absolutely, so that it is found and removed
    // whatever the current directory is by then.
    const FileName tempCube(QFileInfo(FileName::createTempFile(
                                          FileName("Temporary_" + oldName.name() + ".cub"))
                                          .expanded())
                                .absoluteFilePath());
    const QString from = "from=" + oldName.expanded();
    const QString to = "to=" + tempCube.expanded();
    m_tempCube.reset(new FileName(tempCube));

    // The names travel as separate arguments, not through a command
    // interpreter, so that no blank or crafted name can change the parameters.
    const QString program =
        QProcessEnvironment::systemEnvironment().value("TAVIROOT") + "/bin/pds2tavi";
    QProcess conversion;
    conversion.setProcessChannelMode(QProcess::ForwardedChannels);
    conversion.start(program, QStringList() << from << to);
    const bool finished = conversion.waitForStarted(-1) && conversion.waitForFinished(-1);
    const int status = finished && conversion.exitStatus() == QProcess::NormalExit
                           ? conversion.exitCode() * 256
                           : -1;
    if (status != 0) {
      throw IException(IException::ProgrammerError,
                       "Executing command [" + program + " " + from + " " + to +
                           "] failed with return status [" + toString(status) + "]",
                       TAVI_FILEINFO);
    }

    m_label.reset(new Pvl(tempCube.expanded()));
    m_labelFile.reset(new QFile(tempCube.expanded()));
  }

  QByteArray Cube::labelText() const {
    return labelText(*m_label);
  }

  QByteArray Cube::labelText(Pvl &label) {
    std::ostringstream stream;
    stream << label << "\n";
    return QByteArray::fromStdString(stream.str());
  }

  Pvl Cube::storedLabel() const {
    Pvl stored = *m_label;
    // An external cube's label keeps a BandBin of its own, which a virtual
    // band selection narrows in memory like any other.
    if (!m_virtualBandList) {
      return stored;
    }
    PvlObject &taviCube = stored.findObject("TaviCube");
    PvlObject &core = taviCube.findObject("Core");
    if (core.hasGroup("Dimensions")) {
      core.findGroup("Dimensions")["Bands"] = toString(m_bands);
    }
    if (m_physicalBandBin && taviCube.hasGroup("BandBin")) {
      taviCube.findGroup("BandBin") = *m_physicalBandBin;
    }
    return stored;
  }

  void Cube::writeLabels() {
    if (!isOpen()) {
      throw IException(IException::ProgrammerError,
                       "Cube must be opened first before writing labels", TAVI_FILEINFO);
    }

    m_label->setFormatTemplate(m_formatTemplateFile->original());
    // A virtual band selection lives in memory only: the file keeps a label
    // that describes the bands it stores.
    Pvl stored = storedLabel();

    if (m_attached) {
      std::unique_lock<std::mutex> locker(m_mutex);
      DataFileLock fileLock(m_ioHandler->dataFileMutex());

      const QByteArray text = labelText(stored);
      if (text.size() >= m_labelBytes) {
        fileLock.release();
        locker.unlock();
        const QString name = m_labelFileName->name();
        cleanUp(false);
        throw IException(IException::IoError,
                         "Label space is full in [" + name + "] unable to write labels",
                         TAVI_FILEINFO);
      }

      QByteArray padded = text;
      padded.append(QByteArray(m_labelBytes - text.size(), '\0'));
      if (!m_labelFile->seek(0) || !WholeDeviceWrite::write(*m_labelFile, padded)) {
        throw IException(
            IException(IException::IoError, m_labelFile->errorString(), TAVI_FILEINFO),
            IException::IoError, Message::FileWrite(m_labelFileName->expanded()), TAVI_FILEINFO);
      }
    }
    else {
      stored.write(m_labelFile->fileName());
    }
  }

  void Cube::makeIoHandler(bool alreadyOnDisk) {
    const Pvl dataLabel = realDataFileLabel();
    // A new cube's DN file is known by the name it takes when closed, not
    // by the temporary one it is written under, which is gone by then.
    const bool created = m_dataFile ? bool(m_dataReplacement) : bool(m_labelReplacement);
    const QString name = created ? m_dataFileName->expanded() : dataFile()->fileName();
    if (m_format == Tile) {
      m_ioHandler.reset(new CubeTileHandler(dataFile(), m_virtualBandList.get(), dataLabel,
                                            alreadyOnDisk, name));
    }
    else {
      m_ioHandler.reset(new CubeBsqHandler(dataFile(), m_virtualBandList.get(), dataLabel,
                                           alreadyOnDisk, name));
    }
  }

  void Cube::refuseExistingFile(const FileName &name) const {
    const QFileInfo info(name.expanded());
    if (info.exists() && info.size() > 0) {
      throw IException(IException::UserError,
                       "Cube file [" + name.original() + "] exists, user preference does not "
                       "allow overwrite",
                       TAVI_FILEINFO);
    }
  }
}

// Statistics, copies, external DN data and the geometry seam.

namespace Tavi {
  namespace {
    /**
     * How cameras and map projections are made from a cube: the geometry
     * subsystems, built on top of this one, register their factories here,
     * so that the cube can hand out its camera without depending on them.
     */
    struct GeometryMakers {
      std::mutex mutex;
      Cube::CameraMaker camera;
      Cube::ProjectionMaker projection;
    };

    GeometryMakers &geometryMakers() {
      static GeometryMakers makers;
      return makers;
    }

    //! The bands a whole-cube pass visits: band 0 means all of them.
    struct BandPass {
      BandPass(int band, int bandCount, int lineCount)
          : first(band == 0 ? 1 : band), last(band == 0 ? bandCount : band),
            steps(lineCount * (last - first + 1)) {
      }
      int first;
      int last;
      int steps;
    };

    //! Reads every line of the chosen bands, handing each line's values on.
    template <typename Consumer>
    void passOverLines(Cube &cube, const BandPass &pass, Progress &progress, Consumer consume) {
      LineManager line(cube);
      for (int band = pass.first; band <= pass.last; band++) {
        for (int l = 1; l <= cube.lineCount(); l++) {
          line.SetLine(l, band);
          cube.read(line);
          consume(line.DoubleData(), unsigned(line.size()));
          progress.CheckStatus();
        }
      }
    }
  }

  Statistics *Cube::statistics(const int &band, QString msg) {
    return statistics(band, ValidMinimum, ValidMaximum, msg);
  }

  Statistics *Cube::statistics(const int &band, const double &validMin, const double &validMax,
                               QString msg) {
    if (!isOpen()) {
      throw IException(IException::ProgrammerError,
                       "Cannot create statistics object for an unopened cube", TAVI_FILEINFO);
    }
    if (band < 0 || band > bandCount()) {
      throw IException(IException::ProgrammerError, "Invalid band in [CubeInfo::Statistics]",
                       TAVI_FILEINFO);
    }

    std::unique_ptr<Statistics> stats(new Statistics);
    stats->SetValidRange(validMin, validMax);

    const BandPass pass(band, bandCount(), lineCount());
    Progress progress;
    progress.SetText(msg);
    progress.SetMaximumSteps(pass.steps);
    progress.CheckStatus();
    passOverLines(*this, pass, progress, [&stats](const double *values, unsigned int count) {
      stats->AddData(values, count);
    });
    return stats.release();
  }

  Histogram *Cube::histogram(const int &band, QString msg) {
    return histogram(band, ValidMinimum, ValidMaximum, msg);
  }

  Histogram *Cube::histogram(const int &band, const double &validMin, const double &validMax,
                             QString msg) {
    if (!isOpen()) {
      throw IException(IException::ProgrammerError,
                       "Cannot create histogram object for an unopened cube", TAVI_FILEINFO);
    }
    if (band < 0 || band > bandCount()) {
      throw IException(IException::ProgrammerError, "Invalid band in [CubeInfo::Histogram]",
                       TAVI_FILEINFO);
    }

    const BandPass pass(band, bandCount(), lineCount());
    Progress progress;
    std::unique_ptr<Histogram> hist(
        new Histogram(*this, band, &progress, 1.0, 1.0, Null, Null, 0, false));

    // The default range keeps the binning range the histogram chose for the cube.
    const double binStart = validMin == ValidMinimum ? hist->ValidMinimum() : validMin;
    const double binEnd = validMax == ValidMaximum ? hist->ValidMaximum() : validMax;
    hist->SetValidRange(binStart, binEnd);

    progress.SetText(msg);
    progress.SetMaximumSteps(pass.steps);
    progress.CheckStatus();
    passOverLines(*this, pass, progress, [&hist](const double *values, unsigned int count) {
      hist->AddData(values, count);
    });
    return hist.release();
  }

  Cube *Cube::copy(FileName newFile, const CubeAttributeOutput &newFileAttributes) {
    if (!isOpen()) {
      throw IException(IException::UnclassifiedError,
                       "Cube::copy requires the originating cube to be open", TAVI_FILEINFO);
    }

    std::unique_ptr<Cube> result(new Cube);
    const bool external = newFileAttributes.labelAttachment() == External;
    if (external) {
      // The copy reads the DNs from this cube's file by its name, so they
      // must be there: a cube being created takes its names first, and goes
      // on open read-write.
      if (m_labelReplacement) {
        reopen("rw");
      }
      else if (isReadWrite()) {
        writeLabels();
        m_ioHandler->clearCache(true);
      }
      result->setExternalDnData(FileName(fileName()));
    }
    else {
      result->setDimensions(sampleCount(), lineCount(), bandCount());
      result->setByteOrder(newFileAttributes.byteOrder());
      result->setFormat(newFileAttributes.fileFormat());
      if (newFileAttributes.labelAttachment() == Detached) {
        result->setLabelsAttached(false);
      }

      const PixelType newType = newFileAttributes.propagatePixelType()
                                    ? pixelType()
                                    : newFileAttributes.pixelType();
      result->setPixelType(newType);

      if (!newFileAttributes.propagateMinimumMaximum()) {
        result->setMinMax(newFileAttributes.minimum(), newFileAttributes.maximum());
      }
      else if (newType == Real) {
        result->setBaseMultiplier(0.0, 1.0);
      }
      else if (int(newType) < int(pixelType())) {
        throw IException(IException::UserError,
                         QString("Cannot reduce the output PixelType for [%1] from [%2] without "
                                 "output pixel range")
                             .arg(newFile.original())
                             .arg(fileName()),
                         TAVI_FILEINFO);
      }
      else {
        result->setBaseMultiplier(base(), multiplier());
      }

      result->setLabelSize(labelSize(true) + 6144);
    }

    result->create(newFile.expanded());
    try {
      copyLabelAndBlobsInto(*result);
      if (!external) {
        copyDnDataInto(*result);
      }
    }
    catch (IException &) {
      // An incomplete copy is no copy: its files go with it.
      result->close(true);
      throw;
    }
    return result.release();
  }

  void Cube::setExternalDnData(FileName cubeFileWithDnData) {
    openCheck();
    try {
      initLabelFromFile(cubeFileWithDnData, false);
      initCoreFromLabel(*m_label);
    }
    catch (IException &) {
      m_label.reset();
      m_labelFile.reset();
      m_labelFileName.reset();
      throw;
    }

    m_label.reset();
    m_storesDnData = false;
    m_dataFileName.reset(new FileName(cubeFileWithDnData));
    m_labelFile.reset();
    m_labelFileName.reset();
  }

  void Cube::relocateDnData(FileName dnDataFile) {
    if (!isOpen()) {
      throw IException(IException::UnclassifiedError,
                       QString("Cannot relocate the DN data to [%1] for an external cube label "
                               "file which is not open.")
                           .arg(dnDataFile.original()),
                       TAVI_FILEINFO);
    }
    if (m_storesDnData) {
      throw IException(IException::UnclassifiedError,
                       QString("The cube [%1] stores DN data. It cannot be relocated to [%2] - "
                               "this is only supported for external cube label files.")
                           .arg(m_labelFileName->original())
                           .arg(dnDataFile.original()),
                       TAVI_FILEINFO);
    }
    // Reopening a read-only cube rereads its label file, which would quietly
    // bring back the old pointer; only a cube that can write its label moves.
    if (!m_labelFile->isWritable()) {
      throw IException(IException::ProgrammerError,
                       QString("The external cube [%1] is opened read-only, so its DN data cannot "
                               "be relocated to [%2]")
                           .arg(m_labelFileName->original())
                           .arg(dnDataFile.original()),
                       TAVI_FILEINFO);
    }

    refuseUnfollowablePointer("^DnFile", dnDataFile.original());
    m_label->findObject("TaviCube").findObject("Core")["^DnFile"][0] = dnDataFile.original();
    reopen("rw");
  }

  FileName Cube::externalCubeFileName() const {
    if (!isOpen()) {
      throw IException(IException::UnclassifiedError,
                       "An external cube label file must be opened in order to use "
                       "Cube::getExternalCubeFileName",
                       TAVI_FILEINFO);
    }
    if (m_storesDnData) {
      throw IException(IException::UnclassifiedError,
                       "Cube::getExternalCubeFileName can only be called on an external cube "
                       "label file",
                       TAVI_FILEINFO);
    }
    return FileName(coreOf(*m_label)["^DnFile"][0]);
  }

  void Cube::setCameraMaker(CameraMaker maker) {
    GeometryMakers &makers = geometryMakers();
    std::lock_guard<std::mutex> locker(makers.mutex);
    makers.camera = std::move(maker);
  }

  void Cube::setProjectionMaker(ProjectionMaker maker) {
    GeometryMakers &makers = geometryMakers();
    std::lock_guard<std::mutex> locker(makers.mutex);
    makers.projection = std::move(maker);
  }

  Camera *Cube::camera() {
    if (!m_camera && isOpen()) {
      CameraMaker maker;
      {
        GeometryMakers &makers = geometryMakers();
        std::lock_guard<std::mutex> locker(makers.mutex);
        maker = makers.camera;
      }
      if (!maker) {
        throw IException(IException::ProgrammerError,
                         "No camera model is available to build the camera of cube [" +
                             m_labelFileName->name() + "]",
                         TAVI_FILEINFO);
      }
      m_camera = maker(*this);
    }
    return m_camera.get();
  }

  Projection *Cube::projection() {
    if (!m_projection && isOpen()) {
      ProjectionMaker maker;
      {
        GeometryMakers &makers = geometryMakers();
        std::lock_guard<std::mutex> locker(makers.mutex);
        maker = makers.projection;
      }
      if (!maker) {
        throw IException(IException::ProgrammerError,
                         "No map projection is available to build the projection of cube [" +
                             m_labelFileName->name() + "]",
                         TAVI_FILEINFO);
      }
      m_projection = maker(*m_label);
    }
    return m_projection.get();
  }

  void Cube::copyLabelAndBlobsInto(Cube &target) {
    const PvlObject &sourceCube = m_label->findObject("TaviCube");
    PvlObject &targetCube = target.m_label->findObject("TaviCube");
    for (int g = 0; g < sourceCube.groups(); g++) {
      targetCube.addGroup(sourceCube.group(g));
    }

    if (m_label->hasObject("NaifKeywords")) {
      target.m_label->addObject(m_label->findObject("NaifKeywords"));
    }

    for (int o = 0; o < m_label->objects(); o++) {
      const PvlObject &object = m_label->object(o);
      const bool isBlob = PvlKeyword::stringEqual(object.name(), "Table") ||
                          PvlKeyword::stringEqual(object.name(), "Polygon") ||
                          PvlKeyword::stringEqual(object.name(), "OriginalLabel") ||
                          PvlKeyword::stringEqual(object.name(), "History");
      if (isBlob) {
        Blob blob(object["Name"][0], object.name());
        read(blob);
        target.write(blob);
      }
    }
  }

  void Cube::copyDnDataInto(Cube &target) {
    LineManager input(*this);
    LineManager output(target);
    for (input.first(), output.first(); !input.atEnd(); input.advance(), output.advance()) {
      read(input);
      output.Copy(input, false);
      target.write(output);
    }
  }
}
