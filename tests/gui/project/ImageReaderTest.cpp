/*
 * Runs ImageReader against small cubes in a temporary folder and checks what it delivers, in which
 * batches, and what it reports as failed. The reader works asynchronously, so a test connects a
 * Batches collector first, calls read, and then turns the event loop through waitFor until enough
 * batches have come. The fixture lends each reader its mutex, numbers the cubes it makes, and
 * removes the settings file before each test so that no preference carries over. Where entries
 * fail, standard error is captured around the read.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QThread>

#include "DamagedCubes.h"
#include "FileName.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "ImageReader.h"
#include "ModalAnswerer.h"
#include "ProjectFixtures.h"
#include "PvlObject.h"
#include "PvlText.h"
#include "QtPrinting.h"
#include "TabBar.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QString settingsFile() {
    return FileName("$HOME/.Tavi/" + QApplication::applicationName() + "/Image Reader.config")
        .expanded();
  }

  //! Collects every batch a reader delivers, taking over its images.
  class Batches : public QObject {
    public:
      // Passing this as the context object ends the connection when the collector dies, so a later
      // batch cannot reach freed members. The collector has to exist before read is called, since
      // a signal emitted earlier is not replayed.
      explicit Batches(ImageReader &reader) {
        connect(&reader, &ImageReader::imagesReady, this, [this](ImageList images) {
          sizes << images.count();
          for (Image *image : images) {
            all.emplace_back(image);
          }
        });
      }

      // Turns the event loop until count batches have come or 20 seconds have passed. More than
      // count also satisfies it, so tests compare sizes afterwards to pin the exact number.
      bool waitFor(int count) {
        return QTest::qWaitFor([&] { return sizes.count() >= count; }, 20000);
      }

      QList<int> sizes;
      std::vector<std::unique_ptr<Image>> all;
  };

  class ImageReaderTest : public ::testing::Test {
    protected:
      void SetUp() override { QFile::remove(settingsFile()); }

      // The running number m_made goes on across calls, so no file is overwritten: cubes(2)
      // followed by cubes(1) makes image0.cub, image1.cub and image2.cub.
      QStringList cubes(int count, bool withFootprint = true) const {
        QStringList names;
        for (int i = 0; i < count; i++) {
          names << writeImageCube(m_folder.filePath(QString("image%1.cub").arg(m_made++)), false,
                                  withFootprint);
        }
        return names;
      }

      QColor color(const Image &image) const {
        return image.displayProperties()->getValue(ImageDisplayProperties::Color).value<QColor>();
      }

      TemporaryFolder m_folder;
      mutable int m_made = 0;
      QMutex m_mutex;
  };
}

// With 1000 entries the default size of 400 gives batches of 400, 400 and 200, hence 3, while safe
// file open uses 20 and gives 1000 / 20 = 50. None of the files exists, so each batch is announced
// with an empty list.
TEST_F(ImageReaderTest, BatchesOfFourHundredOrTwentyArriveEvenWhenEveryEntryFails) {
  QStringList missing;
  for (int i = 0; i < 1000; i++) {
    missing << m_folder.filePath(QString("missing%1.cub").arg(i));
  }
  testing::internal::CaptureStderr();
  {
    ImageReader reader(&m_mutex, false);
    Batches batches(reader);
    reader.read(missing);
    ASSERT_TRUE(batches.waitFor(3));
    EXPECT_EQ((QList<int>{0, 0, 0}), batches.sizes);
    EXPECT_FALSE(reader.progress()->isVisible());
    EXPECT_EQ(0, reader.progress()->maximum());
  }
  {
    ImageReader reader(&m_mutex, false);
    reader.setSafeFileOpen(true);
    Batches batches(reader);
    reader.read(missing);
    ASSERT_TRUE(batches.waitFor(50));
    // One more turn of the event loop lets a surplus batch arrive, which the exact count below
    // would then catch.
    QTest::qWait(0);
    EXPECT_EQ(50, batches.sizes.count());
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, printed.find("missing999.cub")) << "each failure is printed";
}

TEST_F(ImageReaderTest, ImagesArriveInOrderOnTheReadersThreadWithoutTheFailedOnes) {
  QStringList names = cubes(2);
  const QString damaged = m_folder.filePath("damaged.cub");
  QFile file(damaged);
  file.open(QFile::WriteOnly);
  // The object and group are opened but not closed, so the file exists and can be opened yet fails
  // as a label.
  file.write("Object = Core\n  Group = Dimensions\n");
  file.close();
  names.insert(1, damaged);
  names << cubes(1, false);

  ImageReader reader(&m_mutex, false);
  Batches batches(reader);
  QSignalSpy notRead(&reader, &ImageReader::imagesNotRead);
  QSignalSpy projectNotRead(&reader, &ImageReader::projectImagesNotRead);
  // Named before the batch that leaves them out arrives; the second batch names none.
  QObject::connect(&reader, &ImageReader::imagesReady, &reader, [&] { EXPECT_EQ(1, notRead.count()); });
  testing::internal::CaptureStderr();
  reader.read(names);
  EXPECT_EQ(4, reader.progress()->maximum());
  // A second read while the first batch runs waits for the next batch.
  reader.read(cubes(1));
  // The maximum counts the entries asked for, whether or not they will fail: 4 from the first read
  // plus 1 from the second, with no event loop turned in between.
  EXPECT_EQ(5, reader.progress()->maximum());
  ASSERT_TRUE(batches.waitFor(2));
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, printed.find("damaged.cub")) << printed;

  EXPECT_EQ((QList<int>{3, 1}), batches.sizes);
  ASSERT_EQ(1, notRead.count()) << "only the batch with a failure names it";
  EXPECT_EQ((QStringList{damaged}), notRead[0][0].toStringList());
  const QStringList reasons = notRead[0][1].toStringList();
  ASSERT_EQ(1, reasons.count());
  EXPECT_TRUE(reasons[0].contains("damaged.cub") && printed.find(reasons[0].toStdString()) != std::string::npos)
      << "the reason is the one printed: " << reasons[0].toStdString();
  EXPECT_EQ(0, projectNotRead.count());
  ASSERT_EQ(4u, batches.all.size());
  // names[1] is the damaged file and is left out; image3.cub is the cube of the second read, since
  // m_made stood at 3 by then.
  const QStringList expected{names[0], names[2], names[3], m_folder.filePath("image3.cub")};
  for (size_t i = 0; i < batches.all.size(); i++) {
    EXPECT_EQ(expected[int(i)], batches.all[i]->fileName());
    // A QObject handles queued events on the thread it belongs to, so both the image and its
    // properties must belong to the receiver's thread.
    EXPECT_EQ(QThread::currentThread(), batches.all[i]->thread());
    EXPECT_EQ(QThread::currentThread(), batches.all[i]->displayProperties()->thread());
  }
  EXPECT_EQ(nullptr, batches.all[2]->footprint()) << "footprints are not required";
  EXPECT_NE(nullptr, batches.all[0]->footprint());

  ImageReader strict(&m_mutex, true);
  Batches strictBatches(strict);
  testing::internal::CaptureStderr();
  strict.read(QStringList{names[2], names[3]});
  ASSERT_TRUE(strictBatches.waitFor(1));
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(1u, strictBatches.all.size()) << "the image without footprint is dropped";
  EXPECT_EQ(names[2], strictBatches.all[0]->fileName());
}

TEST_F(ImageReaderTest, PreferencesApplyToLaterImagesAndAreKeptInTheSettingsFile) {
  {
    // The scope matters: its end destroys the QSettings, which writes the values out before the
    // reader looks for them.
    QSettings settings(settingsFile(), QSettings::NativeFormat);
    settings.setValue("openFilled", false);
    settings.setValue("defaultAlpha", 33);
  }
  auto reader = std::make_unique<ImageReader>(&m_mutex, false);
  Batches batches(*reader);
  reader->read(cubes(1));
  ASSERT_TRUE(batches.waitFor(1));
  EXPECT_EQ(33, color(*batches.all[0]).alpha());
  EXPECT_FALSE(batches.all[0]->displayProperties()->getValue(ImageDisplayProperties::ShowFill).toBool());

  EXPECT_EQ((QStringList{"&Safe File Open"}), [&] {
    QStringList texts;
    for (QAction *action : reader->actions(0)) texts << action->text();
    return texts;
  }());
  // The flags decide which actions are offered: no flag gives safe file open alone, ShowFill gives
  // two actions, and AllProperties gives three.
  const QList<QAction *> all = reader->actions(ImageDisplayProperties::AllProperties);
  ASSERT_EQ(3, all.count());
  EXPECT_EQ("Default Images &Filled", all[1]->text());
  EXPECT_FALSE(all[1]->isChecked());
  EXPECT_EQ(all, reader->actions(ImageDisplayProperties::AllProperties)) << "made once";
  EXPECT_EQ(2, reader->actions(ImageDisplayProperties::ShowFill).count());

  {
    ModalAnswerer answerer("default-alpha");
    answerer.answer("OK", [](QDialog *dialog) { dialog->findChild<QSpinBox *>()->setValue(128); });
    all[2]->trigger();
    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ("Transparency Value", answerer.seen()[0].title);
  }
  all[1]->setChecked(true);
  reader->read(cubes(1));
  ASSERT_TRUE(batches.waitFor(2));
  EXPECT_EQ(33, color(*batches.all[0]).alpha()) << "images read earlier keep theirs";
  EXPECT_EQ(128, color(*batches.all[1]).alpha());
  EXPECT_TRUE(batches.all[1]->displayProperties()->getValue(ImageDisplayProperties::ShowFill).toBool());

  all[0]->setChecked(true);
  reader.reset();
  QSettings settings(settingsFile(), QSettings::NativeFormat);
  EXPECT_TRUE(settings.value("safeFileOpen").toBool());
  EXPECT_TRUE(settings.value("openFilled").toBool());
  EXPECT_EQ(128, settings.value("defaultAlpha").toInt());
}

TEST_F(ImageReaderTest, MosaicEntriesBringTheirIdAndPropertiesAlong) {
  const QStringList names = cubes(2);
  Image first(names[0]);
  first.displayProperties()->setShowLabel(true);
  PvlObject images("Images");
  images.addObject(first.toPvl());
  PvlObject unexpanded = Image(names[1]).toPvl();
  qputenv("FIXTUREFOLDER", m_folder.path().toUtf8());
  // The variable leads to the existing image1.cub, so the entry fails not for a missing file but
  // because Image::fromPvl compares the stored name literally with the name of the image loaded.
  unexpanded.findKeyword("FileName").setValue("$FIXTUREFOLDER/image1.cub");
  images.addObject(unexpanded);

  ImageReader reader(&m_mutex, false);
  Batches batches(reader);
  QSignalSpy notRead(&reader, &ImageReader::imagesNotRead);
  QSignalSpy projectNotRead(&reader, &ImageReader::projectImagesNotRead);
  testing::internal::CaptureStderr();
  reader.read(images);
  ASSERT_TRUE(batches.waitFor(1));
  const std::string printed = testing::internal::GetCapturedStderr();
  ASSERT_EQ(1u, batches.all.size()) << "a name that is not expanded already fails";
  EXPECT_NE(std::string::npos, printed.find("Tried to load Image")) << printed;
  // Failures of mosaic entries go out through projectImagesNotRead alone; imagesNotRead serves
  // reads by file name.
  EXPECT_EQ(0, notRead.count());
  ASSERT_EQ(1, projectNotRead.count());
  // Handed back whole, so that one of several of its file or identifier is told apart.
  const auto notReadImages = projectNotRead[0][0].value<QList<PvlObject>>();
  ASSERT_EQ(1, notReadImages.count());
  EXPECT_EQ(textOf(unexpanded), textOf(notReadImages[0]));
  EXPECT_TRUE(projectNotRead[0][1].toStringList().value(0).contains("Tried to load Image"));
  // A newly opened image gets an id of its own, so equality shows that the entry's id was applied.
  EXPECT_EQ(first.id(), batches.all[0]->id());
  EXPECT_TRUE(batches.all[0]->displayProperties()->getValue(ImageDisplayProperties::ShowLabel).toBool());
}
