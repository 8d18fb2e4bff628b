#ifndef ControlNetPvlRendering_h
#define ControlNetPvlRendering_h

#include <string>

#include <QString>

#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {

  /**
   * The pieces that the PVL renderings of both binary versions share: the
   * network's header keywords, numbers at 14 significant digits, flags
   * written only when true, the a priori sources by the names of their
   * file values, and covariance lists. Both schemas store these alike, so
   * a network of either version says them in the same words.
   */
  class ControlNetPvlRendering {
    public:
      //! Message bytes as text, one character per byte.
      static QString text(const std::string &bytes);
      static QString number(double value);

      //! The six header keywords in their order, then Version.
      static void addHeader(PvlObject &network, const std::string &networkId,
                            const std::string &targetName, const std::string &userName,
                            const std::string &created, const std::string &lastModified,
                            const std::string &description, const QString &version);

      //! "True" under the name when the flag is set; nothing otherwise.
      static void addFlag(PvlContainer &container, const QString &name, bool flag);

      //! AprioriXYZSource and AprioriRadiusSource as far as text names them, with their files.
      static void addSources(PvlObject &point, int surfacePointSource, const std::string *surfacePointFile,
                             int radiusSource, const std::string *radiusFile);

      /**
       * The keywords that begin a point in both versions, after its type:
       * id, chooser name, date, the two flags and the sources. Both point
       * messages name these fields alike.
       */
      template <typename PointMessage>
      static void addPointKeywords(PvlObject &object, const QString &type,
                                   const PointMessage &point) {
        object += PvlKeyword("PointType", type);
        object += PvlKeyword("PointId", text(point.id()));
        object += PvlKeyword("ChooserName", text(point.choosername()));
        object += PvlKeyword("DateTime", text(point.datetime()));
        addFlag(object, "EditLock", point.editlock());
        addFlag(object, "Ignore", point.ignore());
        addSources(
            object, point.apriorisurfpointsource(),
            point.has_apriorisurfpointsourcefile() ? &point.apriorisurfpointsourcefile() : nullptr,
            point.aprioriradiussource(),
            point.has_aprioriradiussourcefile() ? &point.aprioriradiussourcefile() : nullptr);
      }

      /**
       * The first six values of a covariance list as one keyword. A list
       * of one to five values is no covariance: an input/output error
       * naming the point.
       */
      static PvlKeyword covariance(const QString &name, const double *values, int count,
                                   const QString &pointId);
      //! Refuses a covariance list of fewer than six values with the error of covariance().
      static void requireCovariance(const QString &name, int count, const QString &pointId);
  };
}

#endif
