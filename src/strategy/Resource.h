#ifndef Resource_h
#define Resource_h

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSharedData>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include "PvlFlatMap.h"

namespace Tavi {
  class GisGeometry;
  class PvlContainer;
  class PvlObject;
  class Resource;

  typedef QSharedPointer<Resource> SharedResource;
  typedef QList<SharedResource> ResourceList;
  typedef QSharedPointer<GisGeometry> SharedGisGeometry;

  /**
   * One item that strategies work on: a name, keywords in a flat map,
   * named assets of any type and an optional footprint. Name, keywords,
   * assets and footprint live in one explicitly shared record, so plain
   * copies of a resource see each other's changes; the active or discarded
   * state belongs to each Resource object alone. `copy` and `clone` make a
   * record of their own that still shares the footprint object.
   */
  class Resource {
    public:
      Resource();
      explicit Resource(const QString &name);
      Resource(const QString &name, const PvlFlatMap &profile);
      Resource(const QString &name, const PvlContainer &profile);
      Resource(const Resource &other);
      //! A record of its own; the footprint object is shared either way.
      Resource(const Resource &other, const bool deepCopy);
      virtual ~Resource();

      virtual Resource *copy() const;
      //! Active, keeps this resource's name; assets dropped unless asked for.
      virtual Resource *clone(const QString &name, const bool &withAssets = false) const;
      virtual PvlObject toPvl(const QString &pvlName = "Resource") const;

      QString name() const;
      void setName(const QString &identity);
      bool isEqual(const Resource &other) const;

      void activate();
      bool isActive() const;
      void discard();
      bool isDiscarded() const;

      const PvlFlatMap &keys() const;
      bool exists(const QString &keywordName) const;
      int count(const QString &keywordName) const;
      bool isNull(const QString &keywordName, const int index = 0) const;
      QString value(const QString &keywordName, const int &index = 0) const;
      QString value(const QString &keywordName, const QString &defValue,
                    const int &index = 0) const;
      PvlKeyword keyword(const QString &keywordName) const;

      void add(const QString &keywordName, const QString &keywordValue);
      void add(const PvlKeyword &keyword);
      void add(const PvlFlatMap &keys);
      void append(const QString &keywordName, const QString &keywordValue);
      int erase(const QString &keywordName);

      void addAsset(const QString &assetName, QVariant &assetValue);
      bool hasAsset(const QString &assetName) const;
      QVariant asset(const QString &assetName) const;
      int removeAsset(const QString &assetName);
      int clearAssets();

      //! Takes ownership; null clears the footprint.
      void add(GisGeometry *geom);
      void add(const SharedGisGeometry &geom);
      SharedGisGeometry geometry() const;
      //! The footprint object itself, without a shared copy; null when there is none.
      const GisGeometry *footprint() const {
        return m_data->m_geom.data();
      }
      /**
       * Hints for walks over many resources, which change nothing: the
       * processor starts fetching the shared record, or the footprint
       * object the record names, before the walk reaches this resource.
       */
      void prefetchRecord() const {
        __builtin_prefetch(m_data.data());
      }
      void prefetchFootprint() const {
        __builtin_prefetch(m_data->m_geom.data());
      }
      bool hasGeometry() const;
      bool hasValidGeometry() const;

    private:
      class ResourceData : public QSharedData {
        public:
          QString m_name;
          PvlFlatMap m_keys;
          QMap<QString, QVariant> m_assets;
          SharedGisGeometry m_geom;
      };

      QExplicitlySharedDataPointer<ResourceData> m_data;
      bool m_discard;
  };
}

Q_DECLARE_METATYPE(Tavi::ResourceList)

#endif
