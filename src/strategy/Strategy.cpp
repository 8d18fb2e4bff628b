#include "Strategy.h"

#include <iostream>
#include <memory>
#include <vector>

#include <geos_c.h>

#include "GisGeometry.h"
#include "GisTopology.h"
#include "IException.h"
#include "IString.h"
#include "Progress.h"

namespace Tavi {
  namespace {
    // The STR tree goes back to GEOS on every path out, errors of a
    // strategy's own apply included.
    struct StrTreeRelease {
      GEOSContextHandle_t context;
      void operator()(GEOSSTRtree *tree) const {
        GEOSSTRtree_destroy_r(context, tree);
      }
    };
    typedef std::unique_ptr<GEOSSTRtree, StrTreeRelease> StrTree;

    /**
     * The active resources of a list, taken in one pass, in the list's
     * order, each with its footprint when that is valid (what `activeList`
     * and `hasValidGeometry` give) and, when a query is given, whether the
     * query meets it (`GisGeometry::intersects`, the direct method's test):
     * without a shared pointer copied and released per resource, and with
     * the levels of pointers below each resource (the list's element, the
     * resource, its record, its footprint, the GEOS geometry) fetched ahead
     * of use, a level a few resources further ahead than the next, so the
     * walk does not wait for memory at every level of every resource.
     *
     * Invariants: the entries point into the given list, at its elements,
     * their resources and their footprints; the selection owns none of
     * them. The list must not change, and no footprint be replaced, while
     * the selection is used: it lives only inside
     * `applyToIntersectedGeometry`, which runs no strategy code (no `apply`)
     * before its last use, `deactivate`. Taking the selection changes no
     * state, so an error GEOS raises during it leaves every resource as it
     * was. One thread uses it, as it uses the strategy.
     */
    class Selection {
      public:
        struct Entry {
          //! The list's own element: the tree's item, copied into the candidates.
          const SharedResource *shared;
          Resource *resource;
          //! The footprint's GEOS geometry; null when the resource has no
          //! footprint, or an empty or invalid one.
          const GEOSGeometry *geometry;
          //! Whether the query meets the footprint; false without a query.
          bool meets;
        };

        Selection(const ResourceList &resources, const GisGeometry *query) {
          m_entries.reserve(size_t(resources.size()));
          const int n = resources.size();
          for (int i = 0; i < n; i++) {
            fetchAhead(resources, i, query != nullptr);
            const SharedResource &shared = resources.at(i);
            Resource *resource = shared.data();
            if (resource->isActive()) {
              const GisGeometry *footprint =
                  resource->hasValidGeometry() ? resource->footprint() : nullptr;
              const bool meets = query && footprint && query->intersects(*footprint);
              m_entries.push_back(
                  Entry{&shared, resource, footprint ? footprint->geometry() : nullptr, meets});
            }
          }
        }

        int size() const {
          return int(m_entries.size());
        }

        const std::vector<Entry> &entries() const {
          return m_entries;
        }

        //! Discards every resource that was active, as `deactivateList` of the active list.
        void deactivate() const {
          const size_t n = m_entries.size();
          for (size_t i = 0; i < n; i++) {
            if (i + 4 * Step < n) __builtin_prefetch(m_entries[i + 4 * Step].resource, 1);
            m_entries[i].resource->discard();
          }
        }

      private:
        //! How many resources each level is fetched ahead of the next.
        static constexpr int Step = 16;

        /**
         * Only hints: each level's address is read from the level above,
         * fetched one step earlier, so no hint waits for memory itself. The
         * GEOS geometries are fetched only for a query the walk tests.
         */
        static void fetchAhead(const ResourceList &resources, int i, bool geometries) {
          const int n = resources.size();
          if (i + 5 * Step < n) {
            __builtin_prefetch(&resources.at(i + 5 * Step));
          }
          if (i + 4 * Step < n) {
            __builtin_prefetch(resources.at(i + 4 * Step).data());
          }
          if (i + 3 * Step < n) {
            resources.at(i + 3 * Step)->prefetchRecord();
          }
          if (i + 2 * Step < n) {
            resources.at(i + 2 * Step)->prefetchFootprint();
          }
          if (geometries && i + Step < n) {
            if (const GisGeometry *footprint = resources.at(i + Step)->footprint()) {
              __builtin_prefetch(footprint->geometry());
            }
          }
        }

        std::vector<Entry> m_entries;
    };
  }

  Strategy::Strategy()
      : m_globals(), m_definition(new PvlObject("Strategy")), m_name("Strategy"),
        m_type("Counter"), m_total(0), m_applyDiscarded(false), m_debug(false),
        m_progress() {
  }

  Strategy::Strategy(const QString &name, const QString &type)
      : m_globals(), m_definition(new PvlObject(name)), m_name(name), m_type(type),
        m_total(0), m_applyDiscarded(false), m_debug(false), m_progress() {
  }

  Strategy::Strategy(const PvlObject &definition, const ResourceList &globals)
      : m_globals(globals), m_definition(new PvlObject(definition)), m_name("Strategy"),
        m_type("Unknown"), m_total(0), m_applyDiscarded(false), m_debug(false),
        m_progress() {
    PvlFlatMap parms(getDefinitionMap());
    m_name = parms.get("Name", 0);
    m_type = parms.get("Type", 0);
    m_applyDiscarded = toBool(parms.get("ApplyToDiscarded", "false"));
    m_debug = toBool(parms.get("Debug", "false"));
    initProgress(0, "");
  }

  Strategy::~Strategy() {
  }

  int Strategy::apply(ResourceList &resources, const ResourceList &globals) {
    return applyToResources(resources, globals);
  }

  int Strategy::apply(SharedResource &resource, const ResourceList &globals) {
    (void) resource;
    (void) globals;
    if (isDebug()) {
      std::cout << "Empty apply is called...\n";
    }
    return 1;
  }

  int Strategy::apply(SharedResource &resource) {
    return apply(resource, getGlobalDefaults());
  }

  int Strategy::apply(ResourceList &resources) {
    return apply(resources, getGlobalDefaults());
  }

  QString Strategy::name() const {
    return m_name;
  }

  QString Strategy::type() const {
    return m_type;
  }

  void Strategy::setName(const QString &name) {
    m_name = name;
  }

  void Strategy::setType(const QString &type) {
    m_type = type;
  }

  QString Strategy::description() const {
    if (m_definition->hasKeyword("Description")) {
      return m_definition->findKeyword("Description")[0];
    }
    return "Strategy::" + name() + " is running a " + type() + " algorithm.";
  }

  const PvlObject &Strategy::getDefinition() const {
    return *m_definition;
  }

  int Strategy::totalProcessed() const {
    return m_total;
  }

  bool Strategy::isApplyToDiscarded() const {
    return m_applyDiscarded;
  }

  void Strategy::setApplyToDiscarded() {
    m_applyDiscarded = true;
  }

  void Strategy::setDoNotApplyToDiscarded() {
    m_applyDiscarded = false;
  }

  bool Strategy::isDebug() const {
    return m_debug;
  }

  bool Strategy::doShowProgress() const {
    return !m_progress.isNull();
  }

  void Strategy::resetProcessed() {
    m_total = 0;
  }

  int Strategy::processed() {
    m_total++;
    if (m_progress) m_progress->CheckStatus();
    return m_total;
  }

  int Strategy::applyToResources(ResourceList &resources, const ResourceList &globals) {
    int nsteps = isApplyToDiscarded() ? resources.size() : countActive(resources);
    initProgress(nsteps, "");
    int result = 0;
    for (int i = 0; i < resources.size(); i++) {
      SharedResource &resource = resources[i];
      if (resource->isActive() || isApplyToDiscarded()) {
        result += apply(resource, globals);
        processed();
      }
    }
    return result;
  }

  PvlFlatMap Strategy::getDefinitionMap() const {
    return PvlFlatMap(*m_definition, PvlConstraints::withExcludes(getObjectList(*m_definition)));
  }

  QStringList Strategy::getObjectList(const PvlObject &object) {
    QStringList names;
    for (int i = 0; i < object.objects(); i++) {
      names.append(object.object(i).name());
    }
    return names;
  }

  ResourceList Strategy::getGlobalDefaults() const {
    return m_globals;
  }

  ResourceList Strategy::getGlobals(SharedResource &resource, const ResourceList &globals) {
    ResourceList lookup;
    lookup.append(resource);
    lookup.append(globals);
    return lookup;
  }

  void Strategy::activateList(ResourceList &resources) {
    for (SharedResource &resource : resources) resource->activate();
  }

  void Strategy::deactivateList(ResourceList &resources) {
    for (SharedResource &resource : resources) resource->discard();
  }

  ResourceList Strategy::activeList(const ResourceList &resources) {
    ResourceList active;
    for (const SharedResource &resource : resources) {
      if (resource->isActive()) active.append(resource);
    }
    return active;
  }

  int Strategy::countActive(const ResourceList &resources) {
    return resources.size() - countDiscarded(resources);
  }

  int Strategy::countDiscarded(const ResourceList &resources) {
    int n = 0;
    for (const SharedResource &resource : resources) {
      if (resource->isDiscarded()) n++;
    }
    return n;
  }

  ResourceList Strategy::copyList(const ResourceList &resources) {
    ResourceList copies;
    for (const SharedResource &resource : resources) {
      copies.append(SharedResource(resource->copy()));
    }
    return copies;
  }

  ResourceList Strategy::cloneList(const ResourceList &resources, const bool &withAssets) {
    ResourceList clones;
    for (const SharedResource &resource : resources) {
      clones.append(SharedResource(resource->clone(resource->name(), withAssets)));
    }
    return clones;
  }

  bool Strategy::initProgress(const int &nsteps, const QString &text) {
    resetProcessed();
    QString ptext = text;
    if (m_progress.isNull()) {
      PvlFlatMap parms(getDefinitionMap());
      if (toBool(parms.get("ShowProgress", "false"))) {
        m_progress.reset(new Progress());
        if (ptext.isEmpty()) ptext = type() + "::" + name();
      }
    }
    if (m_progress.isNull()) return false;
    if (!ptext.isEmpty()) m_progress->SetText(ptext);
    m_progress->SetMaximumSteps(nsteps);
    if (nsteps > 0) m_progress->CheckStatus();
    return true;
  }

  QString Strategy::translateKeywordArgs(const QString &keyName, const ResourceList &globals,
                                         const QString &defValue) const {
    PvlFlatMap parms(getDefinitionMap());
    QStringList args;
    QString templ;
    if (parms.exists(keyName + "Keyword")) {
      args.append(parms.get(keyName + "Keyword", 0));
      templ = parms.get(keyName, "%1");
    }
    else {
      args = parms.allValues(keyName + "Args");
      templ = parms.get(keyName, defValue);
    }
    return processArgs(templ, args, globals, defValue);
  }

  // The highest-numbered token goes first, so that "%10" is filled before
  // "%1" could take its first two characters.
  QString Strategy::processArgs(const QString &keyName, const QStringList &args,
                                const ResourceList &globals, const QString &defValue) const {
    QString result = keyName;
    for (int n = args.size(); n > 0; n--) {
      QString token = "%" + QString::number(n);
      QString replacement = findReplacement(args[n - 1], globals, 0, defValue);
      result = scanAndReplace(result, token, replacement);
    }
    return result;
  }

  QString Strategy::findReplacement(const QString &target, const ResourceList &globals,
                                    const int &index, const QString &defValue) const {
    for (const SharedResource &resource : globals) {
      if (resource->count(target) > index) return resource->value(target, index);
    }
    return defValue;
  }

  QString Strategy::scanAndReplace(const QString &input, const QString &token,
                                   const QString &replacement) const {
    QString result = input;
    return result.replace(token, replacement, Qt::CaseInsensitive);
  }

  QStringList Strategy::qualifiers(const QString &keyspec, const QString &delimiter) const {
    return keyspec.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
  }

  SharedResource Strategy::composite(SharedResource &resourceA, SharedResource &resourceB,
                                     const QPair<QString, QString> &keySuffix) const {
    SharedResource result(new Resource(resourceA->name() + "_" + resourceB->name()));
    QStringList keys = getDefinitionMap().allValues("PropagateKeywords");
    auto addSuffixed = [&result](PvlKeyword key, const QString &suffix) {
      key.setName(key.name() + suffix);
      result->add(key);
    };
    if (keys.isEmpty()) {
      for (const PvlKeyword &key : resourceA->keys()) addSuffixed(key, keySuffix.first);
      for (const PvlKeyword &key : resourceB->keys()) addSuffixed(key, keySuffix.second);
    }
    else {
      for (const QString &name : keys) {
        if (resourceA->exists(name)) addSuffixed(resourceA->keyword(name), keySuffix.first);
        if (resourceB->exists(name)) addSuffixed(resourceB->keyword(name), keySuffix.second);
      }
    }
    return result;
  }

  void Strategy::propagateKeys(SharedResource &source, SharedResource &target) const {
    QStringList keys = getDefinitionMap().allValues("PropagateKeywords");
    for (const QString &name : keys) {
      if (source->exists(name)) target->add(source->keyword(name));
    }
  }

  ResourceList Strategy::assetResourceList(const SharedResource &resource,
                                           const QString &name) const {
    if (resource->hasAsset(name)) {
      QVariant value = resource->asset(name);
      if (value.canConvert<ResourceList>()) return value.value<ResourceList>();
    }
    return ResourceList();
  }

  bool Strategy::importGeometry(SharedResource &resource, const ResourceList &globals) const {
    PvlFlatMap parms(getDefinitionMap());
    ResourceList lookup = getGlobals(resource, globals);

    QString gisText = parms.get("GisGeometry", "");
    QString source;
    if (parms.exists("GisGeometryRef")) source = parms.get("GisGeometryRef", 0);
    if (parms.exists("GisGeometryKey")) source = parms.get("GisGeometryKey", 0);

    // The source keyword goes before the text is known to make a valid
    // geometry: it was taken, whatever it turns out to hold.
    if (!source.isEmpty() && !resource->isNull(source, 0)) {
      gisText = resource->value(source, 0);
      if (toBool(parms.get("RemoveGisKeywordAfterImport", "false"))) {
        resource->erase(source);
      }
    }

    if (!gisText.isEmpty()) {
      if (parms.exists("GisGeometryArgs")) {
        gisText = processArgs(gisText, parms.allValues("GisGeometryArgs"), lookup, "");
      }
      QString gisType = parms.get("GisType", 0);
      if (!gisText.isEmpty()) {
        std::unique_ptr<GisGeometry> geom(new GisGeometry(gisText, GisGeometry::type(gisType)));
        if (!geom->isValid()) return false;

        int npoints = geom->points();
        int nOrigPoints = npoints;
        double tolerance = 0.0;
        QString tolText = translateKeywordArgs("GisSimplifyTolerance", lookup, "");
        if (!tolText.isEmpty()) {
          tolerance = toDouble(tolText);
          std::unique_ptr<GisGeometry> simple(geom->simplify(tolerance));
          if (simple) {
            geom = std::move(simple);
            npoints = geom->points();
          }
        }

        resource->add(geom.release());

        QString pointsKey = translateKeywordArgs("GisGeometryPointsKey", lookup, "");
        if (!pointsKey.isEmpty()) {
          resource->add(pointsKey, toString(npoints));
          resource->add(pointsKey + "Original", toString(nOrigPoints));
          resource->add(pointsKey + "Tolerance", toString(tolerance, 14));
        }

        if (isDebug()) {
          std::cout << "  " << type().toStdString() << ":" << name().toStdString()
                    << " has a geometry with " << npoints << " points!\n";
          if (npoints != nOrigPoints) {
            std::cout << "  Geometry has been simplified/reduced from original "
                      << nOrigPoints << " points.\n";
          }
        }
        return true;
      }
    }

    if (isDebug()) {
      std::cout << "  " << type().toStdString() << ":" << name().toStdString()
                << " does not have a geometry!\n";
    }
    return false;
  }

  int Strategy::applyToIntersectedGeometry(ResourceList &resources, const GisGeometry &geom,
                                           const ResourceList &globals) {
    QString method = getDefinitionMap().get("GisMethod", "direct").toLower();
    if (!geom.isValid()) {
      QString mess = type() + ":" + name() + "Cannot apply RTree search to bad geometry.";
      throw IException(IException::ProgrammerError, mess, TAVI_FILEINFO);
    }

    const bool direct = method == "direct";
    const Selection active(resources, direct ? &geom : nullptr);
    ResourceList candidates;
    if (direct) {
      if (isDebug()) {
        std::cout << "Using direct Geom intersects for " << active.size() << " geometries...\n";
      }
      initProgress(active.size(), "");
      for (const Selection::Entry &entry : active.entries()) {
        if (entry.meets) {
          candidates.append(*entry.shared);
        }
        processed();
      }
    }
    else {
      if (isDebug()) {
        std::cout << "Allocating " << active.size() << " RTree geometries.\n";
      }
      // GEOS asks for a node capacity of at least two; lists of none or one
      // resource get two, which changes no query result.
      GEOSContextHandle_t context = GisTopology::instance()->context();
      StrTree tree(GEOSSTRtree_create_r(context, std::max<size_t>(2, active.size())),
                   StrTreeRelease{context});
      if (!tree) {
        QString mess = "GEOS RTree allocation failed for " + toString(active.size()) +
                       " geometries.";
        throw IException(IException::ProgrammerError, mess, TAVI_FILEINFO);
      }
      if (isDebug()) {
        std::cout << "GEOS RTree allocated " << active.size() << " geometry entries.\n";
      }
      initProgress(active.size(), "");
      int nvalid = 0;
      const std::vector<Selection::Entry> &entries = active.entries();
      for (size_t i = 0; i < entries.size(); i++) {
        // The tree reads each geometry's envelope: fetched a few ahead.
        if (i + 8 < entries.size() && entries[i + 8].geometry) {
          __builtin_prefetch(entries[i + 8].geometry);
        }
        const Selection::Entry &entry = entries[i];
        if (entry.geometry) {
          // GEOS keeps the geometry's pointer, not a copy: the footprints
          // are held by the resources' list until the tree is gone.
          GEOSSTRtree_insert_r(context, tree.get(), entry.geometry,
                               const_cast<SharedResource *>(entry.shared));
          nvalid++;
        }
        processed();
      }
      if (isDebug()) {
        std::cout << "Valid Geometries found: " << nvalid << " - running query...\n";
      }
      GEOSSTRtree_query_r(context, tree.get(), geom.geometry(), &Strategy::queryCallback,
                          &candidates);
      tree.reset();
    }

    if (isDebug()) {
      std::cout << "Potential Intersections Found: " << candidates.size() << "\n";
    }

    active.deactivate();
    initProgress(candidates.size(), "");
    int ntotal = 0;
    for (SharedResource &resource : candidates) {
      resource->activate();
      ntotal += apply(resource, globals);
      processed();
    }

    if (isDebug()) {
      std::cout << "Total valid Intersections Found: " << ntotal << "\n";
    }
    return ntotal;
  }

  void Strategy::queryCallback(void *item, void *userdata) {
    const SharedResource *resource = static_cast<const SharedResource *>(item);
    ResourceList *candidates = static_cast<ResourceList *>(userdata);
    candidates->append(*resource);
  }
}
