/*
 * Tests how control networks are read, saved, copied and deleted, first as single controls, then
 * as lists with their own XML file, and last in batches from the concurrent reader. The helpers
 * saved and read form a round trip: one writes an object to XML text, the other parses such text
 * into a new object and raises any failure the object kept. Network files are made by
 * writeNetwork, in binary or text form, inside the project's list folder or a temporary one. Tests
 * of one folder build on what earlier steps left there, so the order of their statements matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QXmlInputSource>
#include <QXmlStreamWriter>

#include "ConcurrentControlNetReader.h"
#include "Control.h"
#include "ControlDisplayProperties.h"
#include "ControlList.h"
#include "ControlNet.h"
#include "Directory.h"
#include "FailureText.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "QtPrinting.h"
#include "TabBar.h"
#include "TemporaryFolder.h"
#include "UnreadList.h"
#include "XmlStackedHandlerReader.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Gives the bare element without an XML declaration, since no document is started on the stream;
  // read can therefore take the text as it is. A lone control needs neither project nor root,
  // while a list is passed both.
  template <typename Saved>
  QString saved(const Saved &object, const Project *project = nullptr,
                const QString &newRoot = QString()) {
    QString text;
    QXmlStreamWriter stream(&text);
    object.save(stream, project, FileName(newRoot));
    return text;
  }

  //! A list that does not read keeps why, which an open names: raised here.
  void raiseWhyUnread(const ControlList &list) {
    if (!list.unreadLists().isEmpty()) {
      throw list.unreadLists().first().reason();
    }
  }

  // A single control keeps no list of failures, but read calls raiseWhyUnread for either type, so
  // this empty overload must exist for the template to compile.
  void raiseWhyUnread(const Control &) {}

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  template <typename Read, typename Where>
  std::unique_ptr<Read> read(Where where, const QString &xml) {
    // The object gets the reader when it is made, and the parse then fills it. The first argument
    // is the list's folder for a control and the project for a list. The reader ends with this
    // call, while the object goes to the caller.
    XmlStackedHandlerReader reader;
    auto object = std::make_unique<Read>(where, &reader);
    QXmlInputSource source;
    source.setData(xml);
    reader.parse(source);
    // A list records a failure where a control throws it; raising it here lets failureOf see both
    // in the same way.
    raiseWhyUnread(*object);
    return object;
  }
  QT_WARNING_POP

  class ControlTest : public ::testing::Test {
    protected:
      Project *project() const { return m_directory.project(); }
      QString listFolder(const QString &list = "controlNetworks1") const {
        return project()->cnetRoot() + "/" + list;
      }

      PrivateTemp m_temp;
      Directory m_directory;
      TemporaryFolder m_folder;
  };
}

TEST_F(ControlTest, AControlReadsItsNetworkAtOnceInEitherForm) {
  for (bool pvl : {false, true}) {
    SCOPED_TRACE(pvl);
    // The flag picks the form written: true gives text, false gives binary. The control has to
    // recognise the form from the file, as it is told nothing but the name.
    Control control(writeNetwork(m_folder.filePath(pvl ? "text.net" : "binary.net"), pvl));
    EXPECT_EQ(2, control.controlNet()->GetNumPoints());
    // A UUID without braces has 36 characters: 32 hex digits and 4 hyphens.
    EXPECT_EQ(36, control.id().size());
    EXPECT_EQ(pvl ? "text.net" : "binary.net", control.displayProperties()->displayName());
    EXPECT_EQ(&control, control.displayProperties()->parent());
  }
  // The object is opened but not ended, so reading fails, and it does so in the constructor rather
  // than at the first use of the network.
  const QString damaged = m_folder.writeFile("damaged.net", "Object = ControlNetwork\n");
  const QString failure = failureOf([&] { Control control(damaged); });
  EXPECT_TRUE(failure.startsWith("**PROGRAMMER ERROR** Error opening control net.\n")) << failure.toStdString();

  Control control(writeNetwork(m_folder.filePath("later.net")));
  ControlNet *before = control.controlNet();
  // Closing lets go of the network but keeps the control and its file name, so the next
  // controlNet() call loads the file that has been rewritten in the meantime.
  control.closeControlNet();
  writeNetwork(control.fileName(), false, "Rewritten");
  EXPECT_EQ(2, control.controlNet()->GetNumPoints()) << "read again after closing";
  (void)before;
}

TEST_F(ControlTest, TheControlNetElementRoundTripsAndRefusesOutsidePaths) {
  const QString file = writeNetwork(listFolder() + "/a.net");
  Control original(file);
  original.displayProperties()->setShowLabel(true);
  const QString element = saved(original);
  // The XML puts the id in braces, which id() leaves out, and names the file without its folder.
  // The folder comes from the caller when the element is read, so a project can move.
  EXPECT_TRUE(element.startsWith("<controlNet id=\"{" + original.id() + "}\" fileName=\"a.net\">"))
      << element.toStdString();

  auto copy = read<Control>(FileName(listFolder()), element);
  EXPECT_EQ(original.id(), copy->id());
  EXPECT_EQ(file, copy->fileName());
  EXPECT_TRUE(copy->displayProperties()->getValue(ControlDisplayProperties::ShowLabel).toBool());
  // Comparing the whole elements also covers the display properties, which the checks above sample
  // with a single value.
  EXPECT_EQ(saved(original), saved(*copy));

  // An element without an id gets a fresh one that is not the null UUID, and display properties
  // are made even though the element holds none.
  auto bare = read<Control>(FileName(listFolder()), "<controlNet fileName=\"a.net\"/>");
  EXPECT_EQ(36, bare->id().size());
  EXPECT_NE("00000000-0000-0000-0000-000000000000", bare->id());
  ASSERT_NE(nullptr, bare->displayProperties());
  EXPECT_EQ("a.net", bare->displayProperties()->displayName());

  // The XML comes from a string here, yet the message names controlNetworks.xml: the control
  // derives that path from the folder it was given.
  EXPECT_EQ("**I/O ERROR** The name [../a.net] in [" + listFolder() +
                "/controlNetworks.xml] is not a plain file or folder name.",
            failureOf([&] { read<Control>(FileName(listFolder()), "<controlNet fileName=\"../a.net\"/>"); }));
  // A network that names no file is refused: it would be saved into a list no open takes.
  EXPECT_EQ("**I/O ERROR** A network in [" + listFolder() + "/controlNetworks.xml] names no file.",
            failureOf([&] { read<Control>(FileName(listFolder()), "<controlNet id=\"{" + original.id() + "}\"/>"); }));
}

TEST_F(ControlTest, NetworksCopyAsBinaryIntoANewRootAndFollowTheProject) {
  Control control(writeNetwork(listFolder() + "/a.net", true));
  // Copying to the root the project already has must leave the folder as it was, with no second
  // file.
  control.copyToNewProjectRoot(project(), FileName(project()->projectRoot()));
  EXPECT_EQ((QStringList{"a.net"}), QDir(listFolder()).entryList(QDir::Files));

  TemporaryFolder newRoot;
  QDir().mkpath(newRoot.path() + "/cnets/controlNetworks1");
  // The source is text, so the copy also shows the conversion: the marker "ProtoBuffer" appears in
  // the new file and stays absent from the old one.
  control.copyToNewProjectRoot(project(), FileName(newRoot.path()));
  const QString copy = newRoot.path() + "/cnets/controlNetworks1/a.net";
  EXPECT_TRUE(contentsOf(copy).contains("ProtoBuffer")) << "written as binary";
  EXPECT_FALSE(contentsOf(control.fileName()).contains("ProtoBuffer"));
  EXPECT_EQ(2, ControlNet(copy).GetNumPoints());

  Control moved(copy);
  // Keeps the list folder and file name but swaps the root: the path under the new root becomes
  // controlNetworks1/a.net under the project's own network root.
  moved.updateFileName(project());
  EXPECT_EQ(listFolder() + "/a.net", moved.fileName());

  writeNetwork(listFolder() + "/b.net");
  Control first(listFolder() + "/a.net");
  // The folder goes with its last network. With b.net still there it stays; once b.net is deleted
  // it is removed, and a further delete fails because the file is gone.
  first.deleteFromDisk();
  EXPECT_EQ((QStringList{"b.net"}), QDir(listFolder()).entryList(QDir::Files));
  Control second(listFolder() + "/b.net");
  second.deleteFromDisk();
  EXPECT_FALSE(QDir(listFolder()).exists());
  EXPECT_EQ("**I/O ERROR** Could not remove file [" + listFolder() + "/b.net].",
            failureOf([&] { second.deleteFromDisk(); }));
}

TEST_F(ControlTest, ListsSaveTheirNetworksFileAndReadItBack) {
  ControlList list("Networks", "controlNetworks1");
  Control a(writeNetwork(listFolder() + "/a.net"));
  Control b(writeNetwork(listFolder() + "/b.net", true));
  list << &a << &b;

  // The element holds just the name and the folder; the networks themselves go into
  // controlNetworks.xml in that folder as a side effect of saving. The root equals the project's
  // own, so this is a save in place.
  const QString element = saved(list, project(), project()->projectRoot());
  EXPECT_EQ("<controlList name=\"Networks\" path=\"controlNetworks1\"/>", element);
  const QByteArray file = contentsOf(listFolder() + "/controlNetworks.xml");
  EXPECT_TRUE(file.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<controls>\n    <controlNet id=\""))
      << file.toStdString();
  EXPECT_FALSE(contentsOf(b.fileName()).contains("ProtoBuffer")) << "saving in place writes no network";

  auto copy = read<ControlList>(project(), element);
  EXPECT_EQ("Networks", copy->name());
  ASSERT_EQ(2, copy->count());
  EXPECT_EQ(a.id(), (*copy)[0]->id());
  EXPECT_EQ(b.fileName(), (*copy)[1]->fileName());
  EXPECT_EQ(2, (*copy)[1]->controlNet()->GetNumPoints());
  // A list does not delete its controls when it ends, so those made by the read must be deleted
  // here, while the list still holds their pointers.
  qDeleteAll(*copy);

  TemporaryFolder newRoot;
  // With another root the save also copies the networks and makes the folder, which the test has
  // not created beforehand.
  saved(list, project(), newRoot.path());
  EXPECT_EQ((QStringList{"a.net", "b.net", "controlNetworks.xml"}),
            QDir(newRoot.path() + "/cnets/controlNetworks1").entryList(QDir::Files));

  // A file written by hand: one network, without id.
  QFile handWritten(listFolder() + "/controlNetworks.xml");
  // Truncate drops what the list saved earlier, or remains of the longer file could follow the new
  // text.
  handWritten.open(QFile::WriteOnly | QFile::Truncate);
  handWritten.write("<controls>\n  <controlNet fileName=\"b.net\">\n"
                    "    <displayProperties displayName=\"Bee\">00000000</displayProperties>\n"
                    "  </controlNet>\n</controls>\n");
  handWritten.close();
  auto byHand = read<ControlList>(project(), "<controlList name=\"\" path=\"controlNetworks1\"/>");
  EXPECT_EQ("", byHand->name());
  ASSERT_EQ(1, byHand->count());
  EXPECT_EQ("Bee", byHand->first()->displayProperties()->displayName());
  EXPECT_EQ(2, byHand->first()->controlNet()->GetNumPoints());
  qDeleteAll(*byHand);

  QFile::remove(listFolder() + "/controlNetworks.xml");
  EXPECT_EQ("**I/O ERROR** Unable to open [" + listFolder() + "/controlNetworks.xml] with read access.",
            failureOf([&] { read<ControlList>(project(), element); }));
  QFile broken(listFolder() + "/controlNetworks.xml");
  broken.open(QFile::WriteOnly);
  // The text has 21 characters, 10 for the first tag and 11 for the unfinished one, so the end is
  // met at column 22, as the message says.
  broken.write("<controls><controlNet");
  broken.close();
  EXPECT_EQ("**I/O ERROR** Failed to open control list XML [" + listFolder() + "/controlNetworks.xml].\n"
            "**I/O ERROR** The XML document [" + listFolder() + "/controlNetworks.xml] could not be "
            "parsed at line 1, column 22: unexpected end of file.",
            failureOf([&] { read<ControlList>(project(), element); }));

  // A copy has no parent and announces its end; the controls live on.
  QSignalSpy *deleting = nullptr;
  {
    ControlList duplicate(list);
    EXPECT_EQ(nullptr, duplicate.parent());
    // The spy lives on the heap because it needs the list's address to connect, yet must outlast
    // the list to count the signal sent from its end.
    deleting = new QSignalSpy(&duplicate, SIGNAL(deletingList(ControlList *)));
  }
  EXPECT_EQ(1, deleting->count());
  delete deleting;
  EXPECT_EQ(2, a.controlNet()->GetNumPoints());

  QStringList names{a.fileName(), m_folder.writeFile("bad.net", "nothing"), b.fileName()};
  // The unreadable file in the middle is left out rather than failing the list, so b.net moves
  // from index 2 to index 1.
  ControlList fromNames(names);
  ASSERT_EQ(2, fromNames.count());
  EXPECT_EQ(b.fileName(), fromNames[1]->fileName());
  qDeleteAll(fromNames);
}

TEST_F(ControlTest, TheReaderDeliversBatchesInCallOrderAndSurvivesABadFile) {
  const QString bad = m_folder.writeFile("bad.net", "not a network");
  const QStringList good{writeNetwork(m_folder.filePath("1.net")), writeNetwork(m_folder.filePath("2.net"), true)};
  ConcurrentControlNetReader reader;
  QList<QList<Control *>> batches;
  QObject::connect(&reader, &ConcurrentControlNetReader::networksReady,
                   [&](QList<Control *> controls) { batches << controls; });

  // An empty request must not show the bar, since there is no work that would later hide it.
  reader.read(QStringList());
  EXPECT_FALSE(reader.progressBar()->isVisible());

  // The bad file is reported on standard error and is missing from its batch, while the good names
  // around it are still delivered.
  testing::internal::CaptureStderr();
  reader.read(QStringList{good[0], bad, good[1]});
  reader.read(good[1]);
  reader.read(QStringList{good[0]});
  // The three calls carry 3, 1 and 1 names: 100 + 3 + 1 + 1 = 105. No event has run yet, so the
  // sum can be checked before it changes.
  EXPECT_EQ(105, reader.progressBar()->maximum()) << "the bar's 100 plus one per name until the next tick";
  // Three calls end in two batches: the first request is one, and the two made while it was
  // pending are joined in the second, in call order.
  ASSERT_TRUE(QTest::qWaitFor([&] { return batches.count() == 2; }, 20000));
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, printed.find("bad.net")) << printed;

  ASSERT_EQ(2, batches[0].count());
  EXPECT_EQ(good[0], batches[0][0]->fileName());
  EXPECT_EQ(good[1], batches[0][1]->fileName());
  ASSERT_EQ(2, batches[1].count());
  EXPECT_EQ(good[1], batches[1][0]->fileName());
  EXPECT_EQ(good[0], batches[1][1]->fileName());
  for (const QList<Control *> &batch : batches) {
    for (Control *control : batch) {
      // A QObject belongs to one thread, so controls must arrive with the affinity of the thread
      // that will use them, wherever they were read.
      EXPECT_EQ(QThread::currentThread(), control->thread());
      EXPECT_EQ(2, control->controlNet()->GetNumPoints());
    }
    // Whoever receives a batch owns its controls.
    qDeleteAll(batch);
  }
  // One turn of the event loop lets the bar hide and go back to its starting range.
  QTest::qWait(0);
  EXPECT_FALSE(reader.progressBar()->isVisible());
  EXPECT_EQ(100, reader.progressBar()->maximum());
  EXPECT_EQ(0, reader.progressBar()->value());
}
