#ifndef Column_h
#define Column_h

#include <QString>

namespace Tavi {
  /**
   * One column of a fixed-width text table: its heading, width, kind of
   * data, alignment and number of decimals. It refuses combinations that
   * cannot be printed sensibly, such as a heading wider than the column or
   * whole numbers aligned on a decimal point.
   */
  class Column {
    public:
      enum Type {
        NoType = 0,
        Integer = 1,
        Real = 2,
        String = 3,
        Pixel = 4
      };

      enum Align {
        NoAlign = 0,
        Right = 1,
        Left = 2,
        Decimal = 3
      };

      Column();
      Column(QString name, int width, Column::Type type, Column::Align align);

      void SetName(QString name);
      void SetWidth(unsigned int width);
      void SetType(Column::Type type);
      void SetAlignment(Column::Align alignment);
      //! Only the types with decimals (Real and Pixel) take a precision.
      void SetPrecision(unsigned int precision);

      QString Name() const;
      unsigned int Width() const;
      Column::Type DataType() const;
      Column::Align Alignment() const;
      unsigned int Precision() const;

    private:
      static bool cannotAlignOnDecimalPoint(Column::Type type);

      QString m_name;
      unsigned int m_width;
      Column::Type m_type;
      Column::Align m_align;
      unsigned int m_precision;
  };
}

#endif
