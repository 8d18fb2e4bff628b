/*
 * Gives access to a record of name, keywords, assets and footprint that several Resource objects
 * may hold at once. The record pointer is explicitly shared and never detaches on a write, so a
 * setter called on one plain copy changes them all; only the discard flag is local. Keyword calls
 * pass through to PvlFlatMap and asset names are lower-cased here, so both ignore case. Code that
 * needs an independent record goes through `copy` or `clone`.
 */
#include "Resource.h"

#include "GisGeometry.h"
#include "IException.h"
#include "PvlContainer.h"
#include "PvlObject.h"

namespace Tavi {
  namespace {
    // The meta-type is registered under its full name on first use of a
    // resource, so that lists stored as assets convert back by that name.
    const int resourceListMetaType = qRegisterMetaType<ResourceList>("Tavi::ResourceList");
  }

  Resource::Resource() : m_data(new ResourceData()), m_discard(false) {
    setName("Resource");
  }

  Resource::Resource(const QString &name) : m_data(new ResourceData()), m_discard(false) {
    setName(name);
  }

  Resource::Resource(const QString &name, const PvlFlatMap &profile)
      : m_data(new ResourceData()), m_discard(false) {
    m_data->m_keys = profile;
    // Runs after the profile is assigned, because that assignment replaces the whole map; an
    // "Identity" keyword in the profile gives way to the given name.
    setName(name);
  }

  Resource::Resource(const QString &name, const PvlContainer &profile)
      : m_data(new ResourceData()), m_discard(false) {
    // Only the container's own keywords are taken. A PvlObject passed here is treated as a plain
    // container, without its groups and nested objects.
    m_data->m_keys = PvlFlatMap(profile, PvlConstraints());
    setName(name);
  }

  Resource::Resource(const Resource &other)
      : m_data(other.m_data), m_discard(other.m_discard) {
  }

  // Copies the record member by member. Assets are copied as QVariants, so a ResourceList asset
  // becomes a second list that points to the same resources.
  Resource::Resource(const Resource &other, const bool deepCopy)
      : m_data(new ResourceData(*other.m_data)), m_discard(other.m_discard) {
    (void) deepCopy;
    (void) resourceListMetaType;
  }

  Resource::~Resource() {
  }

  Resource *Resource::copy() const {
    return new Resource(*this, true);
  }

  Resource *Resource::clone(const QString &name, const bool &withAssets) const {
    (void) name;
    Resource *cloned = new Resource(*this, true);
    // Clears the clone's own record only; the assets of this resource stay.
    if (!withAssets) cloned->clearAssets();
    // The copy took over the discard flag, so a clone of a discarded resource has to be
    // reactivated.
    cloned->activate();
    return cloned;
  }

  // Writes the keywords alone, in the order of their lower-cased names; assets and footprint are
  // left out. The resource's name appears as the "Identity" keyword, while pvlName names the
  // object.
  PvlObject Resource::toPvl(const QString &pvlName) const {
    PvlObject object(pvlName);
    for (PvlFlatMap::const_iterator k = m_data->m_keys.begin(); k != m_data->m_keys.end(); ++k) {
      object.addKeyword(k.value(), PvlContainer::Append);
    }
    return object;
  }

  QString Resource::name() const {
    return m_data->m_name;
  }

  // The name is held twice, as a member and as the "Identity" keyword, and this method sets both.
  // Adding or erasing "Identity" as a keyword leaves name() unchanged.
  void Resource::setName(const QString &identity) {
    m_data->m_name = identity;
    m_data->m_keys.add("Identity", identity);
  }

  // Compares names only, without regard to case: "M01" equals "m01" whatever their keywords hold.
  bool Resource::isEqual(const Resource &other) const {
    return name().toLower() == other.name().toLower();
  }

  void Resource::activate() {
    m_discard = false;
  }

  bool Resource::isActive() const {
    return !m_discard;
  }

  void Resource::discard() {
    m_discard = true;
  }

  bool Resource::isDiscarded() const {
    return m_discard;
  }

  // Refers to the live map in the shared record, so later changes through any plain copy show in
  // it.
  const PvlFlatMap &Resource::keys() const {
    return m_data->m_keys;
  }

  bool Resource::exists(const QString &keywordName) const {
    return m_data->m_keys.exists(keywordName);
  }

  int Resource::count(const QString &keywordName) const {
    return m_data->m_keys.count(keywordName);
  }

  bool Resource::isNull(const QString &keywordName, const int index) const {
    return m_data->m_keys.isNull(keywordName, index);
  }

  QString Resource::value(const QString &keywordName, const int &index) const {
    return m_data->m_keys.get(keywordName, index);
  }

  QString Resource::value(const QString &keywordName, const QString &defValue,
                          const int &index) const {
    // A value that is present but null also gives the default, unlike the defaulted `get` of
    // PvlFlatMap, which returns it as stored.
    if (isNull(keywordName, index)) return defValue;
    return value(keywordName, index);
  }

  PvlKeyword Resource::keyword(const QString &keywordName) const {
    // An absent keyword yields a new one with that name instead of the exception
    // PvlFlatMap::keyword would throw.
    if (!exists(keywordName)) return PvlKeyword(keywordName);
    return m_data->m_keys.keyword(keywordName);
  }

  void Resource::add(const QString &keywordName, const QString &keywordValue) {
    m_data->m_keys.add(keywordName, keywordValue);
  }

  void Resource::add(const PvlKeyword &keyword) {
    m_data->m_keys.add(keyword);
  }

  // Incoming keywords replace those of the same name; the others stay.
  void Resource::add(const PvlFlatMap &keys) {
    m_data->m_keys.merge(keys);
  }

  void Resource::append(const QString &keywordName, const QString &keywordValue) {
    m_data->m_keys.append(keywordName, keywordValue);
  }

  int Resource::erase(const QString &keywordName) {
    return m_data->m_keys.erase(keywordName) ? 1 : 0;
  }

  void Resource::addAsset(const QString &assetName, QVariant &assetValue) {
    m_data->m_assets.insert(assetName.toLower(), assetValue);
  }

  bool Resource::hasAsset(const QString &assetName) const {
    return m_data->m_assets.contains(assetName.toLower());
  }

  QVariant Resource::asset(const QString &assetName) const {
    // The record is reached as non-const even in this const method, so `find` would pick the
    // overload that may detach the map; constFind and constEnd only read.
    QMap<QString, QVariant>::const_iterator a = m_data->m_assets.constFind(assetName.toLower());
    if (a == m_data->m_assets.constEnd()) {
      QString mess = "Requested asset " + assetName + " does not exist.";
      throw IException(IException::ProgrammerError, mess, TAVI_FILEINFO);
    }
    return a.value();
  }

  int Resource::removeAsset(const QString &assetName) {
    return m_data->m_assets.remove(assetName.toLower());
  }

  int Resource::clearAssets() {
    int n = m_data->m_assets.size();
    m_data->m_assets.clear();
    return n;
  }

  void Resource::add(GisGeometry *geom) {
    // Starts a new reference count, so the pointer must not already belong to another shared
    // pointer, or the geometry would be deleted twice. The former footprint is freed if nothing
    // else holds it.
    m_data->m_geom = SharedGisGeometry(geom);
  }

  void Resource::add(const SharedGisGeometry &geom) {
    m_data->m_geom = geom;
  }

  SharedGisGeometry Resource::geometry() const {
    return m_data->m_geom;
  }

  bool Resource::hasGeometry() const {
    return !m_data->m_geom.isNull();
  }

  bool Resource::hasValidGeometry() const {
    // The presence test comes first, since isEmpty() may not be called through a null pointer.
    // Valid means present and not empty here.
    return hasGeometry() && !m_data->m_geom->isEmpty();
  }
}
