/*
 * Moves a named block of bytes between memory and a file, guided by a label object that records
 * where the bytes lie. Reading runs Find, ReadInit and ReadData in that order, because the place
 * and size taken from the label decide what is read and from which file. Writing runs WriteInit,
 * fixes the place, records it in the label and then runs WriteData. The Read overloads funnel into
 * the one that takes a label and a stream, each adding its own context to errors. StartByte counts
 * from 1, while stream offsets count from 0.
 */
#include "Blob.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include <QFileInfo>

#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Message.h"
#include "Pvl.h"
#include "PvlKeyword.h"

namespace Tavi {
  // StartByte and Bytes are placeholders that Write fills in; they must exist for the label object
  // to be complete.
  Blob::Blob(const QString &name, const QString &type)
      : p_blobName(name), p_buffer(nullptr), p_startByte(0), p_nbytes(0), p_type(type) {
    p_blobPvl.setName(p_type);
    p_blobPvl += PvlKeyword("Name", p_blobName);
    p_blobPvl += PvlKeyword("StartByte", "0");
    p_blobPvl += PvlKeyword("Bytes", "0");
  }

  // Reads during construction, so the virtual Read and its hooks resolve to Blob's own versions. A
  // derived class that needs its overrides must call Read from its own constructor.
  Blob::Blob(const QString &name, const QString &type, const QString &file)
      : p_blobName(name), p_buffer(nullptr), p_startByte(0), p_nbytes(0), p_type(type) {
    p_labelFile = FileName(file).expanded();
    Read(file);
  }

  Blob::Blob(const Blob &other)
      : p_blobPvl(other.p_blobPvl), p_blobName(other.p_blobName), p_buffer(nullptr),
        p_startByte(other.p_startByte), p_nbytes(other.p_nbytes), p_type(other.p_type),
        p_detached(other.p_detached), p_labelFile(other.p_labelFile) {
    if (other.p_buffer) {
      p_buffer = new char[size_t(p_nbytes)];
      std::memcpy(p_buffer, other.p_buffer, size_t(p_nbytes));
    }
  }

  // The new buffer is allocated and filled before anything is changed, so a failed allocation
  // leaves this blob as it was.
  Blob &Blob::operator=(const Blob &other) {
    if (this == &other) {
      return *this;
    }
    char *buffer = nullptr;
    if (other.p_buffer) {
      buffer = new char[size_t(other.p_nbytes)];
      std::memcpy(buffer, other.p_buffer, size_t(other.p_nbytes));
    }
    delete[] p_buffer;
    p_buffer = buffer;
    p_blobPvl = other.p_blobPvl;
    p_blobName = other.p_blobName;
    p_startByte = other.p_startByte;
    p_nbytes = other.p_nbytes;
    p_type = other.p_type;
    p_detached = other.p_detached;
    p_labelFile = other.p_labelFile;
    return *this;
  }

  Blob::~Blob() {
    delete[] p_buffer;
  }

  QString Blob::Type() const {
    return p_type;
  }

  QString Blob::Name() const {
    return p_blobName;
  }

  qint64 Blob::Size() const {
    return p_nbytes;
  }

  PvlObject &Blob::Label() {
    return p_blobPvl;
  }

  // Takes the first object whose name matches the type and whose Name matches the blob's in any
  // letter case, and copies it into p_blobPvl along with its place and size. Finding none raises
  // an error.
  void Blob::Find(const Pvl &pvl) {
    bool found = false;
    try {
      const QString blobName = p_blobName.toUpper();
      for (int o = 0; o < pvl.objects() && !found; o++) {
        const PvlObject &obj = pvl.object(o);
        if (!PvlKeyword::stringEqual(obj.name(), p_type)) {
          continue;
        }
        const QString currentName = obj["Name"][0].toUpper();
        // An original label is also accepted under the fixed name OriginalLabel, whatever name
        // this blob was given.
        if (blobName == currentName ||
            (p_type == "OriginalLabel" && currentName == "ORIGINALLABEL")) {
          p_blobPvl = obj;
          found = true;
        }
      }
    }
    catch (IException &e) {
      throw IException(e, IException::UnclassifiedError, "Invalid " + p_type + " label format",
                       TAVI_FILEINFO);
    }

    if (!found) {
      throw IException(IException::ProgrammerError,
                       "Unable to find " + p_type + " [" + p_blobName + "]", TAVI_FILEINFO);
    }

    try {
      p_startByte = toBigInt(p_blobPvl["StartByte"][0]);
      p_nbytes = toBigInt(p_blobPvl["Bytes"][0]);
      // Cleared so that a blob read earlier from a detached file does not send this read there.
      p_detached = "";

      const QString pointer = "^" + p_type;
      if (p_blobPvl.hasKeyword(pointer)) {
        // The blob file lies beside the label that names it, as ^Core does.
        const QString file = p_blobPvl[pointer][0];
        // The path is tested after expansion but kept as written. A relative one is joined to the
        // label's folder: label /data/a.lbl with pointer b.dat gives /data/b.dat. With no label
        // file known it is left as it is.
        if (FileName(file).expanded().startsWith("/") || p_labelFile.isEmpty()) {
          p_detached = file;
        }
        else {
          p_detached = QFileInfo(p_labelFile).path() + "/" + file;
        }
        // The pointer now lives in p_detached. Left in the object, it would be written out again
        // even when the bytes go into the cube file.
        p_blobPvl.deleteKeyword(pointer);
      }
    }
    catch (IException &e) {
      throw IException(e, IException::UnclassifiedError, "Invalid " + p_type + " label format",
                       TAVI_FILEINFO);
    }
  }

  void Blob::Read(const Pvl &pvl, std::istream &is) {
    try {
      Find(pvl);
      // Called once the label object is known but before any bytes are read, so a derived class
      // can take what it needs from p_blobPvl.
      ReadInit();
      if (p_detached.isEmpty()) {
        ReadData(is);
      }
      else {
        // A detached blob is read from its own file, and the stream passed in goes unused.
        std::ifstream detached(FileName(p_detached).expanded().toLocal8Bit().constData(),
                               std::ios::in | std::ios::binary);
        if (!detached) {
          throw IException(IException::IoError, Message::FileOpen(p_detached), TAVI_FILEINFO);
        }
        ReadData(detached);
      }
    }
    catch (IException &e) {
      throw IException(e, IException::IoError, "Unable to read " + p_type + " [" + p_blobName + "]",
                       TAVI_FILEINFO);
    }
  }

  void Blob::Read(const QString &file, const Pvl &pvlLabels) {
    const QString blobFileName = FileName(file).expanded();
    std::ifstream istm(blobFileName.toLocal8Bit().constData(), std::ios::in | std::ios::binary);
    if (!istm) {
      throw IException(IException::IoError, Message::FileOpen(blobFileName), TAVI_FILEINFO);
    }
    Read(file, pvlLabels, istm);
  }

  void Blob::Read(const QString &file, const Pvl &pvlLabels, std::istream &stream) {
    const QString blobFileName = FileName(file).expanded();
    // Detached blob files are named relative to the file whose label is read.
    p_labelFile = blobFileName;
    try {
      Read(pvlLabels, stream);
    }
    catch (IException &e) {
      throw IException(e, IException::IoError,
                       "Unable to open " + p_type + " [" + p_blobName + "] in file [" +
                           blobFileName + "]",
                       TAVI_FILEINFO);
    }
  }

  // Reads the label by file name, then opens the file again for the bytes.
  void Blob::Read(const QString &file) {
    Pvl pvl;
    try {
      pvl.read(FileName(file).expanded());
    }
    catch (IException &e) {
      throw IException(e, IException::UnclassifiedError, "Invalid " + p_type + " label format",
                       TAVI_FILEINFO);
    }
    Read(file, pvl);
  }

  void Blob::ReadInit() {
  }

  void Blob::ReadData(std::istream &is) {
    delete[] p_buffer;
    p_buffer = new char[size_t(std::max(p_nbytes, qint64(0)))];

    // StartByte 1 is the first byte of the file, hence offset 0.
    is.seekg(std::streamoff(p_startByte - 1), std::ios::beg);
    if (!is.good()) {
      throw IException(IException::IoError,
                       "Error preparing to read data from " + p_type + " [" + p_blobName + "]",
                       TAVI_FILEINFO);
    }
    is.read(p_buffer, p_nbytes);
    // A read that ends exactly at the end of the file leaves the stream good; one that falls short
    // sets its fail state, so a truncated file is caught here.
    if (!is.good()) {
      throw IException(IException::IoError,
                       "Error reading data from " + p_type + " [" + p_blobName + "]",
                       TAVI_FILEINFO);
    }
  }

  void Blob::WriteInit() {
  }

  void Blob::Write(Pvl &pvl, std::ostream &stm, const QString &detachedFileName) {
    // Runs before p_nbytes is recorded and used to choose the place, so a derived class must
    // settle the size here and not in WriteData.
    WriteInit();

    // The caller's position has to be taken before the seek to the end, since it is where new
    // bytes go by default.
    qint64 startByte = qint64(stm.tellp()) + 1;
    stm.seekp(0, std::ios::end);
    // The 1-based number of the byte just past the end: 1001 for a file of 1000 bytes.
    const qint64 endOfFileByte = qint64(stm.tellp()) + 1;

    const QString pointer = "^" + p_type;
    if (!detachedFileName.isEmpty()) {
      p_blobPvl += PvlKeyword(pointer, detachedFileName);
    }
    p_blobPvl["StartByte"] = toString(startByte);
    p_blobPvl["Bytes"] = toString(p_nbytes);

    bool found = false;
    for (int i = 0; i < pvl.objects(); i++) {
      PvlObject &obj = pvl.object(i);
      // Type and Name must match exactly here, letter case included, unlike in Find.
      if (obj.name() != p_blobPvl.name() || !obj.hasKeyword("Name") ||
          obj["Name"][0] != p_blobPvl["Name"][0]) {
        continue;
      }
      found = true;
      const qint64 oldStart = toBigInt(obj["StartByte"][0]);
      const qint64 oldBytes = toBigInt(obj["Bytes"][0]);
      // The old place is reused when the new bytes fit in it, or when the old blob is the last
      // thing in the file and can grow. With StartByte 801 and 200 bytes in a 1000-byte file, 801
      // + 200 = 1001 meets the end. Otherwise the bytes go to the caller's position. Bytes records
      // the new count, so a blob that shrinks offers only that smaller room next time.
      if (p_nbytes <= oldBytes ||
          (oldStart + oldBytes == endOfFileByte && endOfFileByte >= startByte)) {
        p_blobPvl["StartByte"] = obj["StartByte"][0];
        startByte = oldStart;
      }
      obj = p_blobPvl;
    }
    if (!found) {
      pvl.addObject(p_blobPvl);
    }

    // Needed in every case, because the stream was left at its end above.
    stm.seekp(std::streamoff(startByte - 1), std::ios::beg);
    WriteData(stm);

    // The pointer belongs to the label just written, not to this blob, which may next be written
    // attached.
    if (!detachedFileName.isEmpty()) {
      p_blobPvl.deleteKeyword(pointer);
    }
  }

  void Blob::Write(const QString &file) {
    try {
      WriteInit();

      Pvl pvl;
      pvl.addObject(p_blobPvl);
      std::ostringstream os;
      os << pvl << "\n";
      const qint64 labelBytes = qint64(os.str().size());

      // The label was measured with StartByte and Bytes still at their earlier values, and storing
      // the real ones can lengthen it; the extra bytes keep the data clear of it. A measured 400
      // bytes gives a StartByte of 466, offset 465.
      p_startByte = labelBytes + 64 + 1 + 1;
      PvlObject &stored = pvl.findObject(p_type);
      stored["StartByte"] = toString(p_startByte);
      stored["Bytes"] = toString(p_nbytes);
      pvl.write(FileName(file).expanded());

      // The label must already be on disk: opening for both input and output requires an existing
      // file and keeps its content, where output alone would truncate it.
      std::fstream stream(FileName(file).expanded().toLocal8Bit().constData(),
                          std::ios::in | std::ios::out | std::ios::binary);
      if (!stream.is_open()) {
        throw IException(IException::IoError, "Unable to open [" + file + "]", TAVI_FILEINFO);
      }
      stream.seekp(std::streamoff(p_startByte - 1), std::ios::beg);
      if (!stream.good()) {
        stream.close();
        throw IException(IException::IoError,
                         "Error preparing to write data to " + p_type + " [" + p_blobName + "]",
                         TAVI_FILEINFO);
      }
      WriteData(stream);
      // The last bytes reach the file only as it is closed, which a full disk refuses.
      stream.close();
      if (stream.fail()) {
        throw IException(IException::IoError,
                         "Error writing data to " + p_type + " [" + p_blobName + "]",
                         TAVI_FILEINFO);
      }
    }
    catch (IException &e) {
      throw IException(e, IException::IoError,
                       "Unable to create " + p_type + " file [" + file + "]", TAVI_FILEINFO);
    }
  }

  // An empty blob may have no buffer, so nothing is written for it, but the stream's state is
  // still checked.
  void Blob::WriteData(std::ostream &os) {
    if (p_nbytes > 0) {
      os.write(p_buffer, p_nbytes);
    }
    if (!os.good()) {
      throw IException(IException::IoError,
                       "Error writing data to " + p_type + " [" + p_blobName + "]",
                       TAVI_FILEINFO);
    }
  }

  // Tables alone count; other blob types, such as OriginalLabel, give false.
  bool IsBlob(PvlObject &obj) {
    return PvlKeyword::stringEqual(obj.name(), "TABLE");
  }
}
