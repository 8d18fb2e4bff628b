#ifndef Strategy_h
#define Strategy_h

#include <QPair>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "PvlFlatMap.h"
#include "PvlObject.h"
#include "Resource.h"

namespace Tavi {
  class GisGeometry;
  class Progress;

  /**
   * The base of rule-driven operations on lists of resources. A concrete
   * strategy is configured by a PVL definition (Name and Type required,
   * read through a flat map of the definition's own keywords and groups)
   * and a list of global resources whose keywords every item can draw on;
   * it overrides the single-resource `apply`, and the list `apply` when it
   * walks a list otherwise than in order. The base walks lists, skipping
   * discarded resources unless told otherwise, counts what it processed
   * and reports progress when the definition asks for it; it fills
   * templates of the definition from resource keywords, joins resources,
   * imports footprints and selects resources by footprint.
   *
   * The strategy owns its copy of the definition, the globals list and the
   * progress object (made on the first `initProgress` that finds
   * ShowProgress true, kept until destruction); resources are shared with
   * whoever else holds them. One thread uses a strategy and its resources.
   */
  class Strategy {
    public:
      Strategy();
      Strategy(const QString &name, const QString &type);
      Strategy(const PvlObject &definition, const ResourceList &globals);
      virtual ~Strategy();

      virtual int apply(ResourceList &resources, const ResourceList &globals);
      virtual int apply(SharedResource &resource, const ResourceList &globals);
      int apply(SharedResource &resource);
      int apply(ResourceList &resources);

      QString name() const;
      QString type() const;
      void setName(const QString &name);
      void setType(const QString &type);
      QString description() const;
      const PvlObject &getDefinition() const;

      int totalProcessed() const;
      bool isApplyToDiscarded() const;
      void setApplyToDiscarded();
      void setDoNotApplyToDiscarded();
      bool isDebug() const;
      bool doShowProgress() const;
      void resetProcessed();
      int processed();

      int applyToResources(ResourceList &resources, const ResourceList &globals);

      PvlFlatMap getDefinitionMap() const;
      static QStringList getObjectList(const PvlObject &object);
      ResourceList getGlobalDefaults() const;
      static ResourceList getGlobals(SharedResource &resource, const ResourceList &globals);

      static void activateList(ResourceList &resources);
      static void deactivateList(ResourceList &resources);
      static ResourceList activeList(const ResourceList &resources);
      static int countActive(const ResourceList &resources);
      static int countDiscarded(const ResourceList &resources);
      static ResourceList copyList(const ResourceList &resources);
      static ResourceList cloneList(const ResourceList &resources, const bool &withAssets = false);

      bool initProgress(const int &nsteps = 0, const QString &text = "");

      QString translateKeywordArgs(const QString &keyName, const ResourceList &globals,
                                   const QString &defValue = "") const;
      QString processArgs(const QString &keyName, const QStringList &args,
                          const ResourceList &globals, const QString &defValue = "") const;
      QString findReplacement(const QString &target, const ResourceList &globals,
                              const int &index = 0, const QString &defValue = "") const;
      QString scanAndReplace(const QString &input, const QString &token,
                             const QString &replacement) const;
      QStringList qualifiers(const QString &keyspec, const QString &delimiter = "::") const;
      SharedResource composite(SharedResource &resourceA, SharedResource &resourceB,
                               const QPair<QString, QString> &keySuffix =
                                   qMakePair(QString("A"), QString("B"))) const;
      void propagateKeys(SharedResource &source, SharedResource &target) const;
      ResourceList assetResourceList(const SharedResource &resource, const QString &name) const;

      bool importGeometry(SharedResource &resource, const ResourceList &globals) const;
      int applyToIntersectedGeometry(ResourceList &resources, const GisGeometry &geom,
                                     const ResourceList &globals);
      static void queryCallback(void *item, void *userdata);

    private:
      ResourceList m_globals;
      QSharedPointer<PvlObject> m_definition;
      QString m_name;
      QString m_type;
      int m_total;
      bool m_applyDiscarded;
      bool m_debug;
      QScopedPointer<Progress> m_progress;
  };
}

#endif
