#ifndef Blob_h
#define Blob_h

#include <QString>

#include <istream>
#include <ostream>

#include "PvlObject.h"

namespace Tavi {
  class Pvl;

  /**
   * A named binary object kept with a cube: a table, the processing history,
   * an original label, a footprint. Each is described by one top-level object
   * of the cube's label (its type is the object's name; Name, StartByte and
   * Bytes say which blob it is and where its bytes lie) and its bytes lie
   * either in the cube file after the pixel data or in a file of their own.
   * Derived blobs give the bytes their meaning through the read and write
   * hooks; this class finds the label object and places the bytes, reusing
   * the blob's old place in the file when the new bytes fit.
   */
  class Blob {
    public:
      Blob(const QString &name, const QString &type);
      Blob(const QString &name, const QString &type, const QString &file);
      Blob(const Blob &other);
      Blob &operator=(const Blob &other);
      virtual ~Blob();

      QString Type() const;
      QString Name() const;
      //! The blob's bytes, counted in 64 bits as its StartByte is.
      qint64 Size() const;
      PvlObject &Label();

      //! Finds the blob's object among the label's top-level objects.
      void Find(const Pvl &pvl);

      virtual void Read(const Pvl &pvl, std::istream &is);
      void Read(const QString &file, const Pvl &pvlLabels);
      /**
       * As Read(file, label), through a stream already open on the file, so
       * that the bytes come from the file the label was read from even when
       * another file has taken its name since. The name still gives the
       * errors their file and detached blob files their folder.
       */
      void Read(const QString &file, const Pvl &pvlLabels, std::istream &stream);
      void Read(const QString &file);

      /**
       * Writes the bytes at the stream's position (or their old place) and
       * records the object. The stream is a cube file's, or its own file's
       * for a detached cube, positioned where new bytes go.
       */
      void Write(Pvl &pvl, std::ostream &stm, const QString &detachedFileName = "");
      //! Writes the blob as a file of its own: its label, then its bytes.
      void Write(const QString &file);

    protected:
      virtual void ReadInit();
      virtual void ReadData(std::istream &is);
      virtual void WriteInit();
      virtual void WriteData(std::ostream &os);

      PvlObject p_blobPvl;
      QString p_blobName;
      char *p_buffer;
      qint64 p_startByte;
      qint64 p_nbytes;
      QString p_type;
      QString p_detached;
      QString p_labelFile;
  };

  //! Whether a label object describes a table blob.
  bool IsBlob(PvlObject &obj);
}

#endif
