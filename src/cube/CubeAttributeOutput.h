#ifndef CubeAttributeOutput_h
#define CubeAttributeOutput_h

#include "ByteOrder.h"
#include "Cube.h"
#include "CubeAttribute.h"
#include "PixelType.h"

namespace Tavi {
  //! Where the label of an output cube goes; the numbers are shared with other subsystems.
  enum LabelAttachment {
    Attached = 0,
    Detached = 1,
    External = 2
  };

  /**
   * The attributes of an output cube name, read as the settings of the cube
   * to be created: stored pixel type, the value range the type covers, data
   * layout, label placement and byte order (out.cub+8bit+0:255+bsq+msb+detached).
   * Where a kind of word is absent the default, or for the pixel type and range
   * the input cube's value, applies. When several words of one kind are given,
   * the last one decides.
   */
  class CubeAttributeOutput : public CubeAttribute<CubeAttributeOutput> {
    public:
      CubeAttributeOutput();
      explicit CubeAttributeOutput(const FileName &fileName);
      ~CubeAttributeOutput();

      bool propagatePixelType() const;
      bool propagateMinimumMaximum() const;

      Cube::Format fileFormat() const;
      QString fileFormatString() const;
      void setFileFormat(Cube::Format fmt);

      ByteOrder byteOrder() const;
      QString byteOrderString() const;
      void setByteOrder(ByteOrder order);

      double minimum() const;
      double maximum() const;
      void setMinimum(double min);
      void setMaximum(double max);

      PixelType pixelType() const;
      void setPixelType(PixelType type);

      LabelAttachment labelAttachment() const;
      void setLabelAttachment(LabelAttachment attachment);

      bool isByteOrder(QString attribute) const;
      bool isFileFormat(QString attribute) const;
      bool isLabelAttachment(QString attribute) const;
      bool isPixelType(QString attribute) const;
      bool isRange(QString attribute) const;

      static QString toString(Cube::Format format);
      using CubeAttribute<CubeAttributeOutput>::toString;

    private:
      static QList<TestFunction> testFunctions();
      //! The deciding (last) word accepted by the test, upper-cased; empty when none.
      QString lastAttribute(TestFunction test) const;
      //! One end of the range word: 0 the lower, 1 the upper.
      double rangeEnd(int part) const;
  };
}

#endif
