/*
 * Checks a single Image on cube files: statistics, id and footprint taken from the cube, the round
 * trip through the XML element and the Pvl object, and copying, relocating and deleting inside a
 * project. The XML tests pair savedElement with readImage, so that what one writes the other
 * parses, or give readImage a hand-written element. Refusals are caught with failureOf and
 * compared as text. The first fixture needs only a temporary folder, while the second adds a
 * Directory with its project, whose import1 folder the tests create themselves.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QXmlInputSource>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKTReader.h>

#include "CameraPlugins.h"
#include "Cube.h"
#include "Directory.h"
#include "FailureText.h"
#include "FramerCube.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "PolygonTools.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableRecord.h"
#include "TemporaryFolder.h"
#include "XmlStackedHandlerReader.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QString savedElement(const Image &image) {
    QString text;
    QXmlStreamWriter stream(&text);
    image.save(stream, nullptr, FileName());
    return text;
  }

  //! The attributes of the saved image element, by name.
  QMap<QString, QString> savedAttributes(const Image &image) {
    // Only the start tag is read; nested elements such as the footprint are left alone. The QMap
    // sorts by key, so the lists compared with it are alphabetical whatever order the save wrote.
    QXmlStreamReader reader(savedElement(image));
    reader.readNextStartElement();
    QMap<QString, QString> attributes;
    for (const QXmlStreamAttribute &attribute : reader.attributes()) {
      attributes[attribute.name().toString()] = attribute.value().toString();
    }
    return attributes;
  }

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  //! An image read from the XML, resolving its file in the folder.
  std::unique_ptr<Image> readImage(const QString &folder, const QString &xml) {
    // The constructor ties the image to the reader and parse then fills it, so parse has to come
    // after. The reader ends with this function, leaving the image to live on without it. A
    // refusal thrown during parse passes through to the caller.
    XmlStackedHandlerReader reader;
    auto image = std::make_unique<Image>(FileName(folder), &reader);
    QXmlInputSource source;
    source.setData(xml);
    reader.parse(source);
    return image;
  }
  QT_WARNING_POP

  class ImageTest : public ::testing::Test {
    protected:
      QString cube(const QString &name, bool withStatistics, bool withFootprint) const {
        return writeImageCube(m_folder.filePath(name), withStatistics, withFootprint);
      }

      TemporaryFolder m_folder;
  };
}

// An angle of 30 degrees is saved as pi / 6 = 0.5235987755983, rounded to 13 decimals. The line
// resolution is Null in the table, so it has no attribute, and an image without the table saves
// just fileName and id.
TEST_F(ImageTest, TheCameraStatisticsAreReadOnceAndSavedInRadians) {
  Image image(cube("stats.cub", true, false));
  EXPECT_DOUBLE_EQ(1.5, image.aspectRatio());
  EXPECT_DOUBLE_EQ(250.0, image.resolution());
  EXPECT_DOUBLE_EQ(30.0, image.emissionAngle().degrees());
  EXPECT_DOUBLE_EQ(45.0, image.incidenceAngle().degrees());
  EXPECT_TRUE(IsSpecial(image.lineResolution())) << "the Null record stays unset";
  EXPECT_DOUBLE_EQ(3396000.0, image.localRadius().meters());
  EXPECT_DOUBLE_EQ(270.0, image.northAzimuth().degrees());
  EXPECT_DOUBLE_EQ(60.0, image.phaseAngle().degrees());
  EXPECT_DOUBLE_EQ(240.0, image.sampleResolution());

  const QMap<QString, QString> attributes = savedAttributes(image);
  EXPECT_EQ((QStringList{"aspectRatio", "emissionAngle", "fileName", "id", "incidenceAngle",
                         "localRadius", "northAzimuth", "phaseAngle", "resolution",
                         "sampleResolution"}),
            QStringList(attributes.keys()));
  EXPECT_EQ("stats.cub", attributes["fileName"]);
  EXPECT_EQ("0.5235987755983", attributes["emissionAngle"]);
  EXPECT_EQ("3396000.0", attributes["localRadius"]);

  Image plain(cube("plain.cub", false, false));
  EXPECT_TRUE(IsSpecial(plain.aspectRatio()));
  EXPECT_FALSE(plain.emissionAngle().isValid());
  EXPECT_FALSE(plain.localRadius().isValid());
  EXPECT_EQ((QStringList{"fileName", "id"}), QStringList(savedAttributes(plain).keys()));
}

TEST_F(ImageTest, AnOpenCubeRenamedOverGivesItsOwnCameraStatistics) {
  // The table was read by the image's name: the cube there now, of aspect ratio 3.
  const QString name = cube("stats.cub", true, false);
  const QString next = cube("next.cub", true, false);
  {
    // The scope closes the cube, so the changed table is in the file before the rename.
    Cube nextCube(FileName(next), "rw");
    Table table("CameraStatistics");
    nextCube.read(table);
    for (int r = 0; r < table.Records(); r++) {
      TableRecord &record = table[r];
      if (QString(record["Name"]) == "AspectRatio") {
        record["Average"] = 3.0;
        table.Update(record, r);
      }
    }
    nextCube.write(table);
  }
  auto *opened = new Cube(FileName(name), "r");
  // On POSIX systems std::rename replaces an existing target, which QFile::rename refuses to do.
  // The cube opened above keeps the old file, so 1.5 comes from the open cube and 3.0 would come
  // from the name.
  ASSERT_EQ(0, std::rename(QFile::encodeName(next).constData(), QFile::encodeName(name).constData()));
  Image image(opened);
  EXPECT_DOUBLE_EQ(1.5, image.aspectRatio());
}

// The same 32 hex digits appear three ways: id() adds 4 hyphens for 36 characters, the XML puts
// braces around that, and the Pvl object drops the hyphens.
TEST_F(ImageTest, TheIdHasABracedABareAndAPackedForm) {
  Image image(cube("a.cub", false, false));
  const QString bare = image.id();
  EXPECT_EQ(36, bare.size());
  EXPECT_FALSE(bare.contains('{'));
  EXPECT_EQ("{" + bare + "}", savedAttributes(image)["id"]);
  EXPECT_EQ(QString(bare).remove('-'), image.toPvl().findKeyword("ID")[0]);

  Image other(cube("b.cub", false, false));
  EXPECT_NE(bare, other.id());
  other.setId(bare);
  EXPECT_EQ(bare, other.id());
  // setId takes the bare form; a braced text ends up as the null id, so an id copied from the XML
  // must lose its braces before it is passed here.
  other.setId("{" + bare + "}");
  EXPECT_EQ("00000000-0000-0000-0000-000000000000", other.id());
}

TEST_F(ImageTest, AStoredFootprintIsReadAndAComputedOneIsAnnounced) {
  Image stored(cube("stored.cub", false, true));
  ASSERT_NE(nullptr, stored.footprint());
  EXPECT_DOUBLE_EQ(1.0, stored.footprint()->getArea());
  EXPECT_TRUE(stored.isFootprintable());

  Image none(cube("none.cub", false, false));
  EXPECT_EQ(nullptr, none.footprint());
  const QString failure = failureOf([&] { QMutex mutex; none.initFootprint(&mutex); });
  EXPECT_TRUE(failure.startsWith(
      "**I/O ERROR** Could not read the footprint from cube [none.cub]. Please make sure "
      "outlinegen has been run"))
      << failure.toStdString();

  // With the cube closed and no footprint held, the image does not open it to look.
  Image reopened(cube("later.cub", false, false));
  // Stored after the image was made, so the image holds none. With the cube closed isFootprintable
  // has nothing to look in and says no; cube() opens the file again, and the same question is
  // answered yes.
  storeFootprint(reopened.fileName(), SquareFootprint);
  reopened.closeCube();
  EXPECT_FALSE(reopened.isFootprintable());
  reopened.cube();
  EXPECT_TRUE(reopened.isFootprintable());

  installCameraPlugins();
  FramerCube framer(m_folder.path());
  Image camera(framer.storedCube("framer.cub", FramerFrame{16, 16, 64, 1, 1}));
  EXPECT_EQ(nullptr, camera.footprint());
  QMutex mutex;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(camera.initFootprint(&mutex));
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos,
            printed.find("Warning: Polygon re-calculated for [framer.cub] which can be very slow"))
      << printed;
  EXPECT_GT(camera.footprint()->getArea(), 0.0);
  // A QMutex is not recursive by default, so tryLock would fail even on this thread if the lock
  // were still held. It is released again because destroying a locked mutex is undefined.
  EXPECT_TRUE(mutex.tryLock()) << "the computation released the mutex";
  mutex.unlock();
}

TEST_F(ImageTest, TheImageElementReadsBackWhatItWrote) {
  Image original(cube("stats.cub", true, true));
  original.displayProperties()->setShowLabel(true);
  std::unique_ptr<Image> copy = readImage(m_folder.path(), savedElement(original));
  EXPECT_EQ(original.fileName(), copy->fileName());
  EXPECT_EQ(original.id(), copy->id());
  // Radians are saved with 13 decimals, so reading back is off by up to half of 1e-13, within the
  // tolerance. The radius of 3396000.0 metres has no such loss and is compared more strictly.
  EXPECT_NEAR(original.emissionAngle().radians(), copy->emissionAngle().radians(), 1e-13);
  EXPECT_DOUBLE_EQ(original.localRadius().meters(), copy->localRadius().meters());
  EXPECT_TRUE(IsSpecial(copy->lineResolution()));
  ASSERT_NE(nullptr, copy->footprint());
  EXPECT_TRUE(copy->footprint()->equalsExact(original.footprint()));
  EXPECT_EQ(savedElement(original), savedElement(*copy));
  EXPECT_EQ(copy.get(), copy->displayProperties()->parent());
}

TEST_F(ImageTest, HandWrittenElementsFillWhatTheyLack) {
  const QString withBlob = cube("blob.cub", false, true);
  const QString id = "{0a1b2c3d-0000-4000-8000-00000000abcd}";

  // No footprint element: read from the cube, which is closed afterwards.
  std::unique_ptr<Image> fromCube = readImage(
      m_folder.path(), "<image id=\"" + id + "\" fileName=\"blob.cub\"><footprint></footprint>"
                       "<displayProperties displayName=\"shown\">00000000</displayProperties></image>");
  ASSERT_NE(nullptr, fromCube->footprint());
  EXPECT_EQ("0a1b2c3d-0000-4000-8000-00000000abcd", fromCube->id());
  EXPECT_EQ("shown", fromCube->displayProperties()->displayName());
  // With the file moved away cube() can only succeed if the cube is still open, so a failure
  // proves it was closed. The name is put back because the next read needs the file.
  QFile::rename(withBlob, withBlob + ".moved");
  EXPECT_NE("no failure", failureOf([&] { fromCube->cube(); })) << "the cube was closed";
  QFile::rename(withBlob + ".moved", withBlob);

  // No id and no display properties: a fresh id and the defaults of the file name.
  std::unique_ptr<Image> bare = readImage(m_folder.path(), "<image fileName=\"blob.cub\"/>");
  EXPECT_EQ(36, bare->id().size());
  EXPECT_NE("00000000-0000-0000-0000-000000000000", bare->id());
  ASSERT_NE(nullptr, bare->displayProperties());
  EXPECT_EQ("blob.cub", bare->displayProperties()->displayName());
  EXPECT_TRUE(bare->displayProperties()->getValue(ImageDisplayProperties::ShowFill).toBool());

  // A cube whose footprint can be neither read nor computed still reads, without one.
  cube("plain.cub", false, false);
  std::unique_ptr<Image> plain = readImage(m_folder.path(), "<image fileName=\"plain.cub\"/>");
  EXPECT_EQ(nullptr, plain->footprint());
  EXPECT_EQ("plain.cub", plain->displayProperties()->displayName());
}

// Separators of both kinds, the two dot names, and a dollar sign at the start or within are
// refused for their form. The message repeats the name as written, not expanded, and points to
// images.xml in the list's folder.
TEST_F(ImageTest, FileNamesThatLeaveTheListFolderAreRefused) {
  cube("inside.cub", false, true);
  // A "$" would be expanded as a variable: "$HOME" named a folder far from the list's.
  for (const char *name : {"../inside.cub", "sub/inside.cub", "..", ".", "a\\b.cub", "$HOME",
                           "in$ide.cub"}) {
    SCOPED_TRACE(name);
    const QString failure = failureOf([&] {
      readImage(m_folder.path(), QString("<image fileName=\"%1\"/>").arg(name));
    });
    EXPECT_EQ(QString("**I/O ERROR** The name [%1] in [%2/images.xml] is not a plain file or "
                      "folder name.")
                  .arg(name)
                  .arg(m_folder.path()),
              failure);
  }
}

TEST_F(ImageTest, ANameOfAttributesOnlyNamesNoFileWhileAttributesAfterANameAreDropped) {
  cube("inside.cub", false, true);
  // The save drops the text from a "+" on: with nothing before it the saved
  // element would name no file, so the first read refuses it as the next would.
  const QString namesNoFile =
      QString("**I/O ERROR** An image in [%1/images.xml] names no file.").arg(m_folder.path());
  // The cut is at the first plus sign: "+a.e+inside.cub" leaves an empty name even though an
  // existing file's name follows the second one.
  for (const char *name : {"+", "+Bsq", "+a.e+inside.cub"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(namesNoFile, failureOf([&] {
                readImage(m_folder.path(), QString("<image fileName=\"%1\"/>").arg(name));
              }));
  }

  // Attributes after a name are dropped once, and the saved element reads back into itself.
  std::unique_ptr<Image> withAttributes =
      readImage(m_folder.path(), "<image fileName=\"inside.cub+Bsq\"/>");
  EXPECT_EQ("inside.cub", savedAttributes(*withAttributes)["fileName"]);
  std::unique_ptr<Image> reread = readImage(m_folder.path(), savedElement(*withAttributes));
  EXPECT_EQ(savedElement(*withAttributes), savedElement(*reread));
}

TEST_F(ImageTest, ThePvlObjectCarriesNameIdAndPropertiesOnly) {
  Image original(cube("stats.cub", true, true));
  const PvlObject object = original.toPvl();
  EXPECT_EQ("Image", object.name());
  EXPECT_EQ(2, object.keywords());
  EXPECT_EQ(original.fileName(), object.findKeyword("FileName")[0]);
  EXPECT_EQ("DisplayProperties", object.object(0).name());

  Image copy(original.fileName());
  copy.fromPvl(object);
  EXPECT_EQ(original.id(), copy.id());
  EXPECT_EQ(original.displayProperties()->toPvl().findKeyword("Values")[0],
            copy.displayProperties()->toPvl().findKeyword("Values")[0]);

  // Only the letter case differs, and that is enough for a refusal: the names are compared
  // case-sensitively. The check keeps one image's id and properties from being applied to another.
  PvlObject otherCase = object;
  otherCase.findKeyword("FileName").setValue(original.fileName().toUpper());
  const QString before = copy.id();
  EXPECT_EQ("**ERROR** Tried to load Image [" + original.fileName() +
                "] with properties/information from [" + original.fileName().toUpper() + "].",
            failureOf([&] { copy.fromPvl(otherCase); }));
  EXPECT_EQ(before, copy.id());
}

namespace {
  //! A temporary project whose list folder import1 holds images.
  class ImageInProjectTest : public ::testing::Test {
    protected:
      QString listFolder() const { return project()->imageDataRoot() + "/import1"; }
      Project *project() const { return m_directory.project(); }

      // Declared before m_directory, so it is in place when the directory makes its project and
      // goes away only after it.
      PrivateTemp m_temp;
      Directory m_directory;
      TemporaryFolder m_elsewhere;
  };

  QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
  }
}

TEST_F(ImageInProjectTest, CopiesIntoANewRootKeepTheirListFolderAndTheirDnData) {
  QDir().mkpath(listFolder());
  writeImageCube(listFolder() + "/a.cub", false, true);
  Image beside(writeExternalLabel(listFolder() + "/a.ecub", listFolder() + "/a.cub"));
  const QString shared = writeImageCube(m_elsewhere.filePath("shared.cub"), false, false);
  Image elsewhere(writeExternalLabel(listFolder() + "/b.ecub", shared));

  // The project's current root is the target here, so source and destination are the same folder
  // and its list of files may not change.
  beside.copyToNewProjectRoot(project(), FileName(project()->projectRoot()));
  EXPECT_EQ((QStringList{"a.cub", "a.ecub", "b.ecub"}), filesIn(listFolder()));

  TemporaryFolder newRoot;
  // The list's save makes the folder before its images copy themselves into it.
  QDir().mkpath(newRoot.path() + "/images/import1");
  beside.copyToNewProjectRoot(project(), FileName(newRoot.path()));
  // b.ecub refers to data outside the project, so only its label is copied; a.ecub brings a.cub
  // along.
  elsewhere.copyToNewProjectRoot(project(), FileName(newRoot.path()));
  const QString newFolder = newRoot.path() + "/images/import1";
  EXPECT_EQ((QStringList{"a.cub", "a.ecub", "b.ecub"}), filesIn(newFolder));
  Cube copiedBeside(newFolder + "/a.ecub", "r");
  // The copied label names its data without a folder, so it finds the a.cub beside it under any
  // root; the sample count shows that the copy opens. The label with outside data still leads to
  // the full path of the shared cube.
  EXPECT_EQ("a.cub", copiedBeside.externalCubeFileName().original());
  EXPECT_EQ(8, copiedBeside.sampleCount());
  Cube copiedElsewhere(newFolder + "/b.ecub", "r");
  EXPECT_EQ(shared, copiedElsewhere.externalCubeFileName().expanded());
  EXPECT_EQ(listFolder() + "/a.ecub", beside.fileName()) << "the image keeps its name";

  // Relocation re-points the name into the project's own folder of the same list name.
  Image copied(newFolder + "/a.ecub");
  // images/import1/a.ecub under the new root becomes import1/a.ecub under the project's image
  // root. The file that the new name leads to has been there from the start.
  copied.updateFileName(project());
  EXPECT_EQ(listFolder() + "/a.ecub", copied.fileName());
}

TEST_F(ImageInProjectTest, DeletionRemovesTheLabelAndTheDnFileItNames) {
  QDir().mkpath(listFolder());
  writeImageCube(listFolder() + "/data.cub", false, false);
  // A cube that merely shares the label's base name is another image's.
  writeImageCube(listFolder() + "/x.cub", false, false);
  Image labelled(writeExternalLabel(listFolder() + "/x.ecub", listFolder() + "/data.cub"));
  // x.ecub names data.cub, so these two go; matching by base name would have taken x.cub instead.
  labelled.deleteFromDisk();
  EXPECT_EQ((QStringList{"x.cub"}), filesIn(listFolder()));

  Image own(listFolder() + "/x.cub");
  // Deletion needs the name of the external data, which a plain cube does not have, so it fails
  // with the file still in place. Only the first line of the message is compared.
  EXPECT_EQ("**ERROR** Cube::getExternalCubeFileName can only be called on an external "
            "cube label file.",
            failureOf([&] { own.deleteFromDisk(); }).section('\n', 0, 0));
  EXPECT_EQ((QStringList{"x.cub"}), filesIn(listFolder()));

  // With x.cub gone, y.ecub and y.cub are the folder's only files, so deleting them empties it and
  // the folder is removed too.
  QFile::remove(listFolder() + "/x.cub");
  writeImageCube(listFolder() + "/y.cub", false, false);
  Image last(writeExternalLabel(listFolder() + "/y.ecub", listFolder() + "/y.cub"));
  last.deleteFromDisk();
  EXPECT_FALSE(QDir(listFolder()).exists()) << "the emptied folder goes";

  const QString shared = writeImageCube(m_elsewhere.filePath("shared.cub"), false, false);
  QDir().mkpath(listFolder());
  Image sharing(writeExternalLabel(listFolder() + "/s.ecub", shared));
  sharing.deleteFromDisk();
  EXPECT_TRUE(QFile::exists(shared)) << "DN data elsewhere is shared, not the image's";
}
