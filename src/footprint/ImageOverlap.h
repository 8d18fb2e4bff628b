#ifndef ImageOverlap_h
#define ImageOverlap_h

#include <istream>
#include <memory>
#include <ostream>

#include <QString>
#include <QStringList>

namespace geos {
  namespace geom {
    class MultiPolygon;
  }
}

namespace Tavi {
  /**
   * One area of an overlap set: a ground multipolygon (longitude, latitude
   * in degrees) and the serial numbers of every image whose footprint
   * covers exactly that area. An area of one serial number is covered by
   * one image only; the registration tools find the area of a control
   * point by its measures' serial numbers.
   *
   * Its text form, one record of an overlap file: the serial numbers joined
   * by "," and a line feed, then the polygon as GEOS's hexadecimal WKB
   * (two dimensions, the machine's byte order, no spatial reference id),
   * with no line end after it. The overlap owns its polygon and copies what
   * it is given, unless it is given one to own.
   */
  class ImageOverlap {
    public:
      ImageOverlap();
      ImageOverlap(QString serialNumber, geos::geom::MultiPolygon &polygon);
      //! Reads one record; the WKB reader's own exception passes out for a damaged polygon.
      explicit ImageOverlap(std::istream &inputStream);
      ImageOverlap(const ImageOverlap &) = delete;
      ImageOverlap &operator=(const ImageOverlap &) = delete;
      virtual ~ImageOverlap();

      virtual void SetPolygon(const geos::geom::MultiPolygon &polygon);
      virtual void SetPolygon(const geos::geom::MultiPolygon *polygon);
      /**
       * The same for a polygon the caller gives away: kept as it is where
       * the copy would hold nothing else (a multipolygon of the footprint
       * factory, with its spatial reference id), else copied.
       */
      void takePolygon(std::unique_ptr<geos::geom::MultiPolygon> polygon);
      //! Square degrees; the polygon must be set.
      virtual double Area();

      //! A serial number already held is refused.
      void Add(QString &sn);
      bool HasSerialNumber(QString &sn) const;
      bool HasAnySameSerialNumber(ImageOverlap &other) const;
      void Write(std::ostream &outputStream);

      int Size() const;
      QString operator[](int index) const;
      //! The overlap's own; null until set.
      const geos::geom::MultiPolygon *Polygon() const;

    protected:
      void Init();

    private:
      [[noreturn]] void refuseDuplicate() const;

      QStringList p_serialNumbers;
      std::unique_ptr<geos::geom::MultiPolygon> p_polygon;
      //! The polygon's area, computed once per polygon.
      double p_area;
      bool p_areaKnown;
  };
}

#endif
