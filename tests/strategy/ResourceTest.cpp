/*
 * Exercises a named record that carries keywords, variant assets, an optional footprint geometry
 * and an active or discarded state. The name is mirrored in the Identity keyword, so constructors
 * and renaming must keep the two in step. Much of the checking concerns what copies share: a plain
 * copy works on the same record, while copy, clone and the two-argument constructor separate the
 * keywords. The rest covers lookup errors, footprint validity and passing lists through a variant.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVariant>

#include "ErrorExpectations.h"
#include "GisGeometry.h"
#include "IException.h"
#include "PvlGroup.h"
#include "PvlObject.h"
#include "Resource.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const char *square = "POLYGON((0 0, 1 0, 1 1, 0 1, 0 0))";
  // The edges (0 0)-(1 1) and (1 0)-(0 1) cross at (0.5 0.5), so this text parses as a polygon but
  // is not a valid one.
  const char *bowtie = "POLYGON((0 0, 1 1, 1 0, 0 1, 0 0))";
}

TEST(Resource, ConstructorsStoreTheIdentity) {
  Resource plain;
  EXPECT_EQ(plain.name(), QString("Resource"));
  EXPECT_EQ(plain.keys().size(), 1);
  EXPECT_EQ(plain.value("identity"), QString("Resource"));
  EXPECT_TRUE(plain.isActive());

  PvlFlatMap map;
  map.add("Identity", "Other");
  map.add("Gain", "2");
  Resource fromMap("Mine", map);
  // The constructor's name wins over an Identity already in the map, so Other is replaced.
  EXPECT_EQ(fromMap.value("Identity"), QString("Mine"));
  EXPECT_EQ(fromMap.value("GAIN"), QString("2"));

  PvlGroup group("G");
  group.addKeyword(PvlKeyword("Offset", "4"));
  Resource fromGroup("Grouped", group);
  EXPECT_EQ(fromGroup.keys().keys(), QStringList({"identity", "offset"}));

  fromGroup.setName("Renamed");
  EXPECT_EQ(fromGroup.name(), QString("Renamed"));
  EXPECT_EQ(fromGroup.value("Identity"), QString("Renamed"));
  // Equality compares names without case. The other resource has no Offset keyword, and that does
  // not matter.
  EXPECT_TRUE(fromGroup.isEqual(Resource("RENAMED")));
  EXPECT_FALSE(fromGroup.isEqual(plain));
}

TEST(Resource, PlainCopiesShareTheRecordButNotTheState) {
  SharedResource first(new Resource("First"));
  // Keywords, assets and name changed through this copy show up in the first resource. The
  // discarded state belongs to each copy, so the first stays active.
  Resource second(*first);
  second.add("Gain", "3");
  QVariant v(7);
  second.addAsset("Footprints", v);
  second.setName("Both");
  second.discard();
  EXPECT_EQ(first->value("gain"), QString("3"));
  EXPECT_TRUE(first->hasAsset("footprints"));
  EXPECT_EQ(first->name(), QString("Both"));
  EXPECT_TRUE(first->isActive());
  EXPECT_TRUE(second.isDiscarded());
}

TEST(Resource, CopyAndCloneHaveRecordsOfTheirOwnSharingTheFootprint) {
  Resource source("Source");
  QVariant v(QString("x"));
  source.addAsset("Data", v);
  source.add(new GisGeometry(square, GisGeometry::WKT));
  source.discard();

  // The calls return raw pointers that the caller owns, and the scoped pointers delete them when
  // the test ends.
  QScopedPointer<Resource> copied(source.copy());
  QScopedPointer<Resource> cloned(source.clone("Ignored", false));
  QScopedPointer<Resource> withAssets(source.clone("Ignored", true));
  copied->add("Gain", "1");
  copied->removeAsset("data");
  EXPECT_FALSE(source.exists("gain"));
  EXPECT_TRUE(source.hasAsset("DATA"));
  // Comparing addresses shows that the geometry object itself is shared, not duplicated.
  EXPECT_EQ(copied->geometry().data(), source.geometry().data());
  EXPECT_TRUE(copied->isDiscarded());

  // A clone starts active even though its source was discarded, whereas a copy keeps the discarded
  // state. The name passed to clone has no effect here, and its flag decides whether assets come
  // along.
  EXPECT_TRUE(cloned->isActive());
  EXPECT_EQ(cloned->name(), QString("Source"));
  EXPECT_FALSE(cloned->hasAsset("data"));
  EXPECT_EQ(cloned->geometry().data(), source.geometry().data());
  EXPECT_EQ(withAssets->asset("Data").toString(), QString("x"));

  // The false argument asks for a separate record, unlike the plain copy constructor. The state is
  // still carried over.
  Resource deep(source, false);
  EXPECT_TRUE(deep.isDiscarded());
  deep.add("Other", "o");
  EXPECT_FALSE(source.exists("other"));
}

TEST(Resource, KeywordAccessAndItsErrors) {
  Resource r("R");
  r.add("Gain", "NULL");
  r.append("Gain", "5");
  r.add(PvlKeyword("Offset", "1"));
  EXPECT_EQ(r.count("gain"), 2);
  // Gain now holds NULL and 5. The null at index 0 yields the default, and index 1 yields its own
  // value.
  EXPECT_EQ(r.value("gain", "dflt", 0), QString("dflt"));
  EXPECT_EQ(r.value("gain", "dflt", 1), QString("5"));
  EXPECT_EQ(r.value("missing", "dflt"), QString("dflt"));
  // A missing keyword comes back empty under the requested name, while PvlFlatMap::keyword throws
  // in that case.
  PvlKeyword none = r.keyword("Missing");
  EXPECT_EQ(none.name(), QString("Missing"));
  EXPECT_EQ(none.size(), 0);
  expectError([&] { r.value("Missing"); }, IException::ProgrammerError,
              "Keyword Missing does not exist!");
  expectError([&] { r.value("Gain", 2); }, IException::ProgrammerError,
              "Index 2 does not exist for keyword Gain!");
  // A default does not cover an index past the end here, unlike PvlFlatMap::get, which returns the
  // default.
  EXPECT_THROW(r.value("Gain", "dflt", 2), IException);

  PvlFlatMap more;
  more.add("Offset", "2");
  r.add(more);
  EXPECT_EQ(r.value("offset"), QString("2"));
  EXPECT_EQ(r.erase("OFFSET"), 1);
  EXPECT_EQ(r.erase("offset"), 0);

  PvlObject pvl = r.toPvl("Out");
  EXPECT_EQ(pvl.name(), QString("Out"));
  // Offset was erased above, leaving Gain and Identity. The assertion stops the test before the
  // indexing below if the count differs.
  ASSERT_EQ(pvl.keywords(), 2);
  EXPECT_EQ(pvl[0].name(), QString("Gain"));
  EXPECT_EQ(pvl[1].name(), QString("Identity"));
}

TEST(Resource, AssetsAreFoundByLowerCasedName) {
  Resource r;
  QVariant one(1);
  QVariant two(2);
  r.addAsset("Footprints", one);
  r.addAsset("FOOTPRINTS", two);
  EXPECT_TRUE(r.hasAsset("footprints"));
  EXPECT_EQ(r.asset("Footprints").toInt(), 2);
  expectError([&] { r.asset("Never"); }, IException::ProgrammerError,
              "Requested asset Never does not exist.");
  r.addAsset("Other", one);
  EXPECT_EQ(r.removeAsset("OTHER"), 1);
  EXPECT_EQ(r.removeAsset("other"), 0);
  // Both spellings of Footprints share one entry and Other is already gone, so one asset is left
  // to clear.
  EXPECT_EQ(r.clearAssets(), 1);
  EXPECT_FALSE(r.hasAsset("footprints"));
}

TEST(Resource, FootprintValidity) {
  Resource r;
  EXPECT_FALSE(r.hasGeometry());
  EXPECT_FALSE(r.hasValidGeometry());
  r.add(new GisGeometry(bowtie, GisGeometry::WKT));
  EXPECT_TRUE(r.hasGeometry());
  EXPECT_FALSE(r.hasValidGeometry());
  // An empty polygon has no crossing edges, yet it must not count as a valid footprint.
  r.add(new GisGeometry("POLYGON EMPTY", GisGeometry::WKT));
  EXPECT_FALSE(r.hasValidGeometry());
  SharedGisGeometry shared(new GisGeometry(square, GisGeometry::WKT));
  r.add(shared);
  EXPECT_TRUE(r.hasValidGeometry());
  EXPECT_EQ(r.geometry().data(), shared.data());
  // The cast selects the raw pointer overload. Adding null removes the current footprint.
  r.add(static_cast<GisGeometry *>(nullptr));
  EXPECT_FALSE(r.hasGeometry());
}

TEST(Resource, ResourceListsTravelInAVariantUnderTheirMetaTypeName) {
  ResourceList list;
  list.append(SharedResource(new Resource("A")));
  QVariant v = QVariant::fromValue(list);
  EXPECT_STREQ(v.typeName(), "Tavi::ResourceList");
  // Lookup by name works only once the type is registered, which fromValue has already done
  // through qMetaTypeId.
  EXPECT_EQ(QMetaType::type("Tavi::ResourceList"), qMetaTypeId<ResourceList>());
  ResourceList back = v.value<ResourceList>();
  ASSERT_EQ(back.size(), 1);
  // The list holds shared pointers, so the round trip returns the same resource, not a copy.
  EXPECT_EQ(back[0].data(), list[0].data());
}
