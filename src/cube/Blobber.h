#ifndef Blobber_h
#define Blobber_h

#include <QString>

#include <tnt_array2d.h>

namespace Tavi {
  class Cube;
  class Table;

  /**
   * One field of a cube's table presented as a two-dimensional array of
   * doubles: a row per record, a column per value of the field. Integer
   * fields are converted with their 16-bit special codes turned into special
   * pixel values, so the array can be processed like pixel data. Copies
   * share the array, as TNT arrays do; deepcopy makes an independent one.
   */
  class Blobber {
    public:
      Blobber();
      Blobber(const QString &blobname, const QString &fieldname, const QString &name);
      Blobber(Cube &cube, const QString &blobname, const QString &fieldname,
              const QString &name);
      virtual ~Blobber();

      Blobber deepcopy() const;

      void setName(const QString &name) { m_name = name; }
      void setBlobName(const QString &blobName) { m_blobName = blobName; }
      void setFieldName(const QString &fieldName) { m_fieldName = fieldName; }

      QString getName() const { return m_name; }
      QString getBlobName() const { return m_blobName; }
      QString getFieldName() const { return m_fieldName; }
      int size() const { return Lines() * Samples(); }
      int Lines() const { return m_buf.dim1(); }
      int Samples() const { return m_buf.dim2(); }
      double *operator[](int row) { return m_buf[row]; }
      const double *operator[](int row) const { return m_buf[row]; }

      void load(const QString &filename);
      void load(Cube &cube);

      static double int2ToDouble(int value);

    private:
      void loadDouble(Table &table);
      void loadInteger(Table &table);

      QString m_blobName;
      QString m_fieldName;
      QString m_name;
      TNT::Array2D<double> m_buf;
  };
}

#endif
