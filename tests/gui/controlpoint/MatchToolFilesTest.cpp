#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTextEdit>
#include <QToolButton>

#include "BoxesOfAChoice.h"
#include "ChipViewport.h"
#include "ControlPointEdit.h"
#include "ExpandedPath.h"
#include "FileName.h"
#include "FilesBelow.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "GuiTestApplication.h"
#include "MatchToolNewPointDialog.h"
#include "MatchToolTesting.h"
#include "MeasuringTesting.h"
#include "ModalAnswerer.h"
#include "PvlEditDialog.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const QString NetworkFilter =
      "Control net (*.net *.cnet *.ctl);;Pvl file (*.pvl);;Text file (*.txt);;All (*)";

  //! Runs the call from the event loop, as a user's action runs, so that an error reaches the application object.
  void fromTheEventLoop(const std::function<void()> &call) {
    QMetaObject::invokeMethod(qApp, call, Qt::QueuedConnection);
    QCoreApplication::processEvents();
  }

  //! What was seen of message boxes only, without the tool's other dialogs.
  std::vector<ModalAnswerer::Seen> boxes(const std::vector<ModalAnswerer::Seen> &seen) {
    std::vector<ModalAnswerer::Seen> found;
    for (const ModalAnswerer::Seen &dialog : seen) {
      if (dialog.className == "QMessageBox") found.push_back(dialog);
    }
    return found;
  }

  std::vector<ModalAnswerer::Seen> boxes(const ModalAnswerer &answerer) {
    return boxes(answerer.seen());
  }

  QAction *actionOf(MatchTool *tool, const QString &text) {
    for (QAction *action : tool->toolWindow()->findChildren<QAction *>()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  class MatchToolFiles : public MatchToolWindow {
    protected:
      //! A network of points on a.cub and c.cub, written as the tests name it.
      QString writeNetwork(const QString &name, bool pvl, const QString &id = "Matches") {
        ControlNet net;
        net.SetNetworkId(id);
        net.SetTarget("Mars");
        for (int i = 0; i < 2; i++) {
          ControlPoint *point = newPoint(QString("N%1").arg(i), ControlPoint::Free,
                                         {newMeasure(serialA(), 20 + 10 * i, 20),
                                          newMeasure(serialC(), 22 + 10 * i, 21)});
          point->SetRefMeasure(point->GetMeasure(1));
          net.AddPoint(point);
        }
        const QString path = folder.filePath(name);
        net.Write(path, pvl);
        return path;
      }

      QTextEdit *templateText() const {
        return tool->toolWindow()->findChild<QTextEdit *>();
      }

      /**
       * Displays a fourth cube, d, whose label is detached: once its data
       * file goes, it keeps its serial number but no longer opens. Returns
       * that serial number.
       */
      QString displayWithDetachedCube() {
        {
          Cube detached;
          detached.setDimensions(100, 100, 1);
          detached.setLabelsAttached(false);
          detached.create(folder.filePath("d.cub"));
        }
        files << serialCube(folder.filePath("d.lbl"), StartD);
        display(4);
        return QString("TESTSAT/FRAMER/") + StartD;
      }

      /**
       * Removes the detached cube's data and loads the point measured on it
       * with a click, whose error box about that cube is answered.
       */
      void loadThePointWithoutTheDetachedData(ModalAnswerer &answerer) {
        QFile::remove(folder.filePath("d.cub"));
        GuiTestApplication::showErrorBoxes(true);
        answerer.answer("OK");
        fromTheEventLoop([this] { release(0, 50, 50, Qt::LeftButton); });
        GuiTestApplication::showErrorBoxes(false);
      }

      /**
       * The lock and ignore boxes of one side (0 left, 1 right) take its
       * measure; the editor then refuses to save it as locked.
       */
      void expectBoxesToActOn(int index, const QString &side, ModalAnswerer &answerer) {
        QCheckBox *lock = widget<QCheckBox>("Edit Lock Measure", index);
        QCheckBox *ignore = widget<QCheckBox>("Ignore Measure", index);
        lock->click();
        EXPECT_TRUE(lock->isChecked());
        ignore->click();
        EXPECT_TRUE(ignore->isChecked());
        answerer.answer("OK");
        for (QPushButton *b : tool->pointEditor()->findChildren<QPushButton *>()) {
          if (b->text() == "Save Measures") b->click();
        }
        ASSERT_FALSE(boxes(answerer).empty());
        EXPECT_EQ(boxes(answerer).back().text,
                  "The " + side + " measure is locked.  You must first unlock the measure by "
                  "clicking the check box above labeled \"Edit Lock Measure\".");
      }

      static constexpr const char *StartD = "2000-01-01T00:00:30.000";
  };
}


TEST_F(MatchToolFiles, NetworksOpenInAnyFormAndADamagedOneIsRefused) {
  display();
  GuiServiceRecorder services;
  ModalAnswerer answerer("open");

  const QString pvl = writeNetwork("points.pvl", true);
  services.choose(pvl);
  tool->openNet();
  ASSERT_EQ(services.choosers().size(), 1u);
  EXPECT_EQ(services.choosers()[0].caption, "Select a control network");
  EXPECT_EQ(services.choosers()[0].start, ".");
  EXPECT_EQ(services.choosers()[0].filter, NetworkFilter);
  EXPECT_EQ(services.choosers()[0].parent, window.get());
  ASSERT_TRUE(tool->controlNet());
  EXPECT_EQ(tool->controlNet()->GetNumPoints(), 2);
  EXPECT_EQ(tool->toolWindow()->windowTitle(), "Match Tool - Control Network File: " + pvl);
  EXPECT_EQ(labelStarting("Control Network: ")->text(), "Control Network: " + pvl);
  EXPECT_FALSE(tool->networkChanged());

  // A changed network is offered for saving before another opens.
  release(0, 20, 20, Qt::LeftButton);
  widget<QPushButton>("Save Point")->click();
  ASSERT_TRUE(tool->networkChanged());
  const QString damaged = folder.writeFile("damaged.net", "Object = ControlNetwork\n  Group = (\n");
  services.choose(damaged);
  answerer.answer("No").answer("OK");
  tool->openNet();
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[0].title, "Save current control net?");
  EXPECT_EQ(answerer.seen()[0].text, "A control net has already been created.  Do you want to "
                                     "save before opening a new control net?");
  EXPECT_EQ(answerer.seen()[1].title, "Error");
  EXPECT_TRUE(answerer.seen()[1].text.startsWith("Invalid control network.  \n**"))
      << answerer.seen()[1].text.toStdString();
  EXPECT_EQ(tool->controlNet(), nullptr);
  EXPECT_EQ(tool->editPoint(), nullptr);
  EXPECT_FALSE(tool->toolWindow()->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Without a network, left and middle releases warn and a right one starts an empty network.
  answerer.answer("OK").answer("OK");
  release(0, 20, 20, Qt::LeftButton);
  release(0, 20, 20, Qt::MiddleButton);
  ASSERT_EQ(answerer.seen().size(), 4u);
  EXPECT_EQ(answerer.seen()[2].text,
            "No points exist for editing.  Create points using the right mouse button.");
  release(0, 20, 20, Qt::RightButton);
  ASSERT_TRUE(tool->controlNet());
  EXPECT_EQ(tool->controlNet()->GetNumPoints(), 0);
  tool->cancelNewPoint();

  // A cancelled choice leaves no network, and nothing fails.
  services.choose("");
  tool->openNet();
  EXPECT_EQ(tool->controlNet(), nullptr);
  EXPECT_EQ(tool->toolWindow()->windowTitle(), "Match Tool - Control Network File: ");
  // Saving has nothing to write then: no chooser, no file.
  const QString nothing = folder.filePath("nothing.net");
  services.choose(nothing);
  const size_t choosers = services.choosers().size();
  tool->saveAsNet();
  EXPECT_EQ(services.choosers().size(), choosers);
  EXPECT_FALSE(QFileInfo::exists(nothing));
  tool->activateTool();
  EXPECT_TRUE(tool->controlNet());
  EXPECT_TRUE(answerer.unanswered().isEmpty()) << answerer.unanswered().join(", ").toStdString();
}


TEST_F(MatchToolFiles, APairmatchNetworkKeepsItsCommonReference) {
  display();
  GuiServiceRecorder services;
  ModalAnswerer answerer("pairmatch");
  services.choose(writeNetwork("pairmatch.net", false, "Pairmatch"));
  tool->openNet();
  ASSERT_EQ(tool->controlNet()->GetNumPoints(), 2);

  // A new point without the reference cube is refused and stays in creation.
  release(0, 40, 40, Qt::RightButton);
  MatchToolNewPointDialog *dialog = tool->toolWindow()->findChild<MatchToolNewPointDialog *>();
  ASSERT_TRUE(dialog);
  dialog->findChild<QLineEdit *>()->setText("X1");
  answerer.answer("OK");
  QMetaObject::invokeMethod(dialog, "measuresFinished");
  ASSERT_EQ(boxes(answerer).size(), 1u);
  EXPECT_EQ(boxes(answerer)[0].text,
            "This is a pairmatch network which needs the cube with serial number " + serialC() +
                " as the reference measure.  This new control point does not have a measure for "
                "that serial number, so this point cannot be created until the cube listed above "
                "is added (Right-click on cube).");
  EXPECT_TRUE(dialog->isVisible());
  QCoreApplication::processEvents();
  EXPECT_EQ(tool->editPoint(), nullptr);
  release(2, 41, 41, Qt::RightButton);
  QMetaObject::invokeMethod(dialog, "measuresFinished");
  ASSERT_TRUE(tool->editPoint());
  EXPECT_EQ(tool->editPoint()->GetId(), "X1");
  EXPECT_EQ(tool->editPoint()->GetReferenceSN(), serialC());
  EXPECT_EQ(combo(true)->currentText(), "c.cub");
  EXPECT_EQ(combo(true)->itemData(combo(true)->currentIndex(), Qt::FontRole).value<QFont>().weight(),
            75);

  // Saving with another measure on the left: the measures are taken, the reference stays.
  combo(true)->setCurrentIndex(0);
  tool->selectLeftMeasure(0);
  ControlPointEdit *editor = tool->toolWindow()->findChild<ControlPointEdit *>();
  editor->findChild<ChipViewport *>("rightViewport")->panRight();
  answerer.answer("OK");
  for (QPushButton *b : editor->findChildren<QPushButton *>()) {
    if (b->text() == "Save Measures") b->click();
  }
  ASSERT_EQ(boxes(answerer).size(), 2u);
  EXPECT_EQ(boxes(answerer)[1].title, "Cannot change reference");
  EXPECT_EQ(boxes(answerer)[1].text,
            "This control network was created by the <i>pairmatch</i> program, and the reference "
            "measure needs to remain the same as what <i>pairmatch</i> set.  Therefore, you cannot "
            "change which measure is the reference.  To save this point, move the reference "
            "measure (measure in BOLD) back to the left side.");
  EXPECT_EQ(tool->editPoint()->GetReferenceSN(), serialC());
  EXPECT_TRUE(savePointIsRed());

  // A network marked "Pairmatch" without points cannot give its reference: refused.
  ControlNet empty;
  empty.SetNetworkId("Pairmatch");
  empty.Write(folder.filePath("empty.net"));
  services.choose(folder.filePath("empty.net"));
  answerer.answer("OK");
  tool->openNet();
  EXPECT_EQ(boxes(answerer).back().title, "Error");
  EXPECT_TRUE(boxes(answerer).back().text.startsWith("Invalid control network.  \n**"));
  EXPECT_EQ(tool->controlNet(), nullptr);
  EXPECT_TRUE(answerer.unanswered().isEmpty()) << answerer.unanswered().join(", ").toStdString();
}


// The pairmatch rule is the open network's: after an open that was refused
// or cancelled, the fresh network's new points need no reference cube.
TEST_F(MatchToolFiles, ANetworkThatDidNotOpenTakesNoPairmatchRule) {
  display();
  GuiServiceRecorder services;
  ModalAnswerer answerer;
  ControlNet empty;
  empty.SetNetworkId("Pairmatch");
  empty.Write(folder.filePath("empty.net"));
  struct Case {
    const char *open;
    QString chosen;
  };
  for (const Case &c : std::vector<Case>{{"refused", folder.filePath("empty.net")},
                                         {"cancelled", QString()}}) {
    services.choose(writeNetwork("pairmatch.net", false, "Pairmatch"));
    tool->openNet();
    ASSERT_TRUE(tool->controlNet()) << c.open;
    services.choose(c.chosen);
    if (!c.chosen.isEmpty()) answerer.answer("OK");
    tool->openNet();
    ASSERT_EQ(tool->controlNet(), nullptr) << c.open;

    release(0, 40, 40, Qt::RightButton);
    MatchToolNewPointDialog *dialog = nullptr;
    for (auto *d : tool->toolWindow()->findChildren<MatchToolNewPointDialog *>()) {
      if (d->isVisible()) dialog = d;
    }
    ASSERT_TRUE(dialog) << c.open;
    dialog->findChild<QLineEdit *>()->setText(QString("New ") + c.open);
    QMetaObject::invokeMethod(dialog, "measuresFinished");
    ASSERT_TRUE(tool->editPoint()) << c.open;
    EXPECT_EQ(tool->editPoint()->GetId(), QString("New ") + c.open);
  }
  for (const ModalAnswerer::Seen &box : boxes(answerer)) {
    EXPECT_FALSE(box.text.startsWith("This is a pairmatch network")) << box.text.toStdString();
  }
  EXPECT_TRUE(answerer.unanswered().isEmpty()) << answerer.unanswered().join(", ").toStdString();
}


TEST_F(MatchToolFiles, NetworksAreSavedUnderTheirNameOrAChosenOneAndOfferedAtTheEnd) {
  display();
  GuiServiceRecorder services;
  ModalAnswerer answerer("save");
  answerer.answer("OK");
  tool->saveNet();
  ASSERT_EQ(boxes(answerer).size(), 1u);
  EXPECT_EQ(boxes(answerer)[0].title, "Error");
  EXPECT_EQ(boxes(answerer)[0].text, "This is a new network, you must select \"Save As\" under "
                                     "the File Menu or on the toolbar.");

  addPoint("S1", {serialA(), serialC()});
  const QString saved = folder.filePath("saved.net");
  services.choose(saved);
  tool->saveAsNet();
  ASSERT_EQ(services.choosers().size(), 1u);
  EXPECT_EQ(services.choosers()[0].caption, "Choose filename to save under");
  EXPECT_EQ(services.choosers()[0].filter, "Control Files (*.net)");
  EXPECT_TRUE(contentsOf(saved).contains("ProtoBuffer"));
  EXPECT_EQ(ControlNet(saved).GetNumPoints(), 1);

  // A file that cannot be written: the box, and the name stays.
  services.choose(folder.filePath("no/such/folder/x.net"));
  answerer.answer("OK");
  tool->saveAsNet();
  EXPECT_EQ(boxes(answerer).back().title, "Error Writing Control Net");
  addPoint("S2", {serialA(), serialC()}, 60, 60);
  tool->saveNet();
  EXPECT_EQ(ControlNet(saved).GetNumPoints(), 2);

  // At the end: the edit point the network lacks, then the changed network.
  release(0, 60, 60, Qt::LeftButton);
  tool->editPoint()->SetId("S3");
  widget<QPushButton>("Save Point")->click();
  release(0, 60, 60, Qt::RightButton);
  MatchToolNewPointDialog *dialog = tool->toolWindow()->findChild<MatchToolNewPointDialog *>();
  dialog->findChild<QLineEdit *>()->setText("S4");
  release(2, 60, 60, Qt::RightButton);
  QMetaObject::invokeMethod(dialog, "measuresFinished");
  answerer.answer("Yes").answer("No");
  window->close();
  ASSERT_GE(boxes(answerer).size(), 4u);
  const size_t n = boxes(answerer).size();
  EXPECT_EQ(boxes(answerer)[n - 2].title, "Save point in editor");
  EXPECT_EQ(boxes(answerer)[n - 2].text, "\n\nDo you want to save the point in the editor?");
  EXPECT_EQ(boxes(answerer)[n - 1].title, "Save current control net?");
  EXPECT_EQ(boxes(answerer)[n - 1].text,
            "The currently open control net has changed.  Do you want to save?");
  EXPECT_TRUE(tool->controlNet()->ContainsPoint("S4"));
  EXPECT_TRUE(answerer.unanswered().isEmpty()) << answerer.unanswered().join(", ").toStdString();
}


TEST_F(MatchToolFiles, AChangedNetworkWhoseSaveDidNotHappenIsKept) {
  display();
  const struct {
    const char *name;
    QString saveAs;
    QStringList answers;
  } cases[] = {{"no name chosen", "", {"Yes"}},
               {"the write failed", folder.filePath("no/such/folder/x.net"), {"Yes", "OK"}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    addPoint(c.name, {serialA(), serialC()});
    release(0, 50, 50, Qt::LeftButton);
    widget<QPushButton>("Save Point")->click();
    ASSERT_TRUE(tool->networkChanged());
    ControlNet *net = tool->controlNet();

    GuiServiceRecorder services;
    ModalAnswerer answerer("unsaved");
    for (const QString &answer : c.answers) answerer.answer(answer);
    services.choose(c.saveAs).choose(writeNetwork("other.net", false));
    tool->openNet();
    ASSERT_EQ(services.choosers().size(), 1u);
    EXPECT_EQ(services.choosers()[0].caption, "Choose filename to save under");
    EXPECT_EQ(tool->controlNet(), net);
    EXPECT_TRUE(net->ContainsPoint(c.name));
    EXPECT_TRUE(tool->networkChanged());
    EXPECT_TRUE(tool->editPoint());
    EXPECT_TRUE(answerer.unanswered().isEmpty()) << answerer.unanswered().join(", ").toStdString();
  }
}


TEST_F(MatchToolFiles, ATemplateThatCannotBeWrittenWholeKeepsTheOldFile) {
  GuiServiceRecorder services;
  ModalAnswerer answerer;
  const QByteArray text = contentsOf(FileName("$base/templates/autoreg/pteditReg.def").expanded());
  const QString inUse = folder.writeFile("in-use.def", text);
  services.choose(inUse);
  actionOf(tool, "&Open registration template")->trigger();
  QString changed = QString::fromUtf8(text);
  changed.replace("Samples = 41", "Samples = 43");
  templateText()->setPlainText(changed);

  // Files may grow to a few bytes only, so that the write fails part way.
  rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit small{16, limit.rlim_max};
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  answerer.answer("OK");
  actionOf(tool, "&Save template file")->trigger();
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_EQ(boxes(answerer).size(), 1u);
  EXPECT_EQ(boxes(answerer)[0].title, "IO Error");
  EXPECT_EQ(boxes(answerer)[0].text,
            "Failed to save template file to \"" + inUse + "\"\nDo you have permission?");
  EXPECT_EQ(contentsOf(inUse), text);
  EXPECT_TRUE(actionOf(tool, "&Save template file")->isEnabled());
  EXPECT_EQ(templateText()->toPlainText(), changed);
}


TEST_F(MatchToolFiles, ALoadedPointShowsTheTemplateButKeepsEditsNotYetSaved) {
  display();
  addPoint("T1", {serialA(), serialC()});
  release(0, 50, 50, Qt::LeftButton);
  const QString inUse = tool->toolWindow()->findChild<ControlPointEdit *>()->templateFileName();
  EXPECT_EQ(templateText()->toPlainText(),
            QString::fromUtf8(contentsOf(FileName(inUse).expanded())));

  // Loaded for editing, or again after deleting none of its measures.
  ModalAnswerer answerer("edits");
  const QString edited = "Object = AutoRegistration\nEnd_Object\nEnd\n";
  for (int button : {int(Qt::LeftButton), int(Qt::MiddleButton)}) {
    SCOPED_TRACE(button);
    templateText()->setPlainText(edited);
    if (button == Qt::MiddleButton) answerer.answer("OK");
    release(0, 50, 50, button);
    EXPECT_EQ(templateText()->toPlainText(), edited);
    EXPECT_TRUE(actionOf(tool, "&Save template file")->isEnabled());
  }
  EXPECT_TRUE(answerer.unanswered().isEmpty()) << answerer.unanswered().join(", ").toStdString();
}


// A point made with "Done selecting measures" is loaded for editing as any
// other: the pane shows the template in use (it stayed empty), and, as for
// any other, edits not yet saved are kept.
TEST_F(MatchToolFiles, ANewPointShowsTheTemplateButKeepsEditsNotYetSaved) {
  display();
  const QString inUse = tool->toolWindow()->findChild<ControlPointEdit *>()->templateFileName();
  const QString edited = "Object = AutoRegistration\nEnd_Object\nEnd\n";
  const struct {
    const char *id;
    QString before;
    QString shown;
  } cases[] = {{"N1", "", QString::fromUtf8(contentsOf(FileName(inUse).expanded()))},
               {"N2", edited, edited}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    if (!c.before.isEmpty()) templateText()->setPlainText(c.before);
    release(0, 40, 40, Qt::RightButton);
    MatchToolNewPointDialog *dialog = tool->toolWindow()->findChild<MatchToolNewPointDialog *>();
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit *>()->setText(c.id);
    QMetaObject::invokeMethod(dialog, "measuresFinished");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tool->editPoint());
    EXPECT_EQ(tool->editPoint()->GetId(), c.id);
    EXPECT_EQ(templateText()->toPlainText().toStdString(), c.shown.toStdString());
    EXPECT_EQ(actionOf(tool, "&Save template file")->isEnabled(), !c.before.isEmpty());
  }
}


TEST_F(MatchToolFiles, EditsThatCouldNotBeSavedAreNotGivenUpForAnotherTemplate) {
  const QByteArray text = contentsOf(FileName("$base/templates/autoreg/pteditReg.def").expanded());
  const QString other = folder.writeFile("other.def", text);
  const struct {
    const char *name;
    QString edited;
    QString saveAs;
    const char *box;
    size_t asked;
  } cases[] = {{"text that is no PVL, refused before a name is asked for", "Object = (\n",
                folder.filePath("saved.def"), "Error", 0},
               {"a folder that is not there", QString::fromUtf8(text).replace("Samples = 41", "Samples = 43"),
                folder.filePath("missing/saved.def"), "IO Error", 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    templateText()->setPlainText(c.edited);
    GuiServiceRecorder services;
    ModalAnswerer answerer;
    answerer.answer("Yes").answer("OK");
    services.choose(c.saveAs).choose(other);
    actionOf(tool, "&Open registration template")->trigger();
    ASSERT_EQ(boxes(answerer).size(), 2u);
    EXPECT_EQ(boxes(answerer)[1].title, c.box);
    ASSERT_EQ(services.choosers().size(), c.asked);
    if (c.asked) {
      EXPECT_EQ(services.choosers()[0].caption, "Save registration template");
    }
    EXPECT_EQ(templateText()->toPlainText(), c.edited);
    EXPECT_NE(tool->toolWindow()->findChild<ControlPointEdit *>()->templateFileName(), other);
  }
}


// Text that the registration cannot take (the empty pane before any point
// was loaded, PVL without an algorithm) is refused before anything is
// written, and before a name is asked for: saved as, it cut an existing
// template to nothing before the editor refused it, and later the chooser
// asked whether to replace the file that the text was then refused for.
TEST_F(MatchToolFiles, TextThatIsNoRegistrationTemplateIsNotSaved) {
  const QByteArray text = contentsOf(FileName("$base/templates/autoreg/pteditReg.def").expanded());
  const QString kept = folder.writeFile("kept.def", text);
  ControlPointEdit *editor = tool->toolWindow()->findChild<ControlPointEdit *>();
  const QString inUse = editor->templateFileName();
  const struct {
    const char *name;
    QString text;
    const char *cause;
  } cases[] = {{"the empty pane", "", "Unable to find PVL group [Algorithm]"},
               {"PVL without an algorithm", "Object = AutoRegistration\nEnd_Object\nEnd\n",
                "Unable to find PVL group [Algorithm]"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    templateText()->setPlainText(c.text);
    GuiServiceRecorder services;
    ModalAnswerer answerer;
    answerer.answer("OK");
    services.choose(kept);
    actionOf(tool, "&Save template as...")->trigger();
    EXPECT_TRUE(services.choosers().empty());
    ASSERT_EQ(boxes(answerer).size(), 1u);
    EXPECT_EQ(boxes(answerer)[0].title, "Error");
    EXPECT_TRUE(boxes(answerer)[0].text.startsWith(
        "**USER ERROR** The text is no registration template, so it was not saved"))
        << boxes(answerer)[0].text.toStdString();
    EXPECT_FALSE(boxes(answerer)[0].text.contains("saved to")) << boxes(answerer)[0].text.toStdString();
    EXPECT_TRUE(boxes(answerer)[0].text.contains(c.cause)) << boxes(answerer)[0].text.toStdString();
    EXPECT_EQ(contentsOf(kept), text);
    EXPECT_EQ(editor->templateFileName(), inUse);
    EXPECT_EQ(templateText()->toPlainText(), c.text);
  }
}


TEST_F(MatchToolFiles, TheTemplatePaneLoadsChecksAndSavesTemplates) {
  display();
  GuiServiceRecorder services;
  ModalAnswerer answerer("template");
  const QString original = FileName("$base/templates/autoreg/pteditReg.def").expanded();
  const QByteArray text = contentsOf(original);
  const QString first = folder.writeFile("first.def", text);
  QAction *open = actionOf(tool, "&Open registration template");
  QAction *save = actionOf(tool, "&Save template file");
  QAction *saveAs = actionOf(tool, "&Save template as...");

  services.choose(first);
  open->trigger();
  EXPECT_EQ(services.choosers().back().caption, "Select a registration template");
  EXPECT_EQ(services.choosers().back().filter,
            "Registration template files (*.def *.pvl);;All files (*)");
  EXPECT_EQ(services.choosers().back().parent, tool->toolWindow());
  ControlPointEdit *editor = tool->toolWindow()->findChild<ControlPointEdit *>();
  EXPECT_EQ(editor->templateFileName(), first);
  EXPECT_EQ(labelStarting("Template File: ")->text(), "Template File: " + first);
  EXPECT_EQ(templateText()->toPlainText(), QString::fromUtf8(text));
  EXPECT_EQ(templateText()->textCursor().position(), 0);
  EXPECT_FALSE(save->isEnabled());
  // Nothing modified: saving writes nothing.
  QFile::remove(first);
  save->trigger();
  EXPECT_FALSE(QFileInfo::exists(first));
  folder.writeFile("first.def", text);

  // Text that is no PVL is refused: the file and the editor's template stay.
  templateText()->setPlainText("Object = (\n" + QString::fromUtf8(text));
  EXPECT_TRUE(save->isEnabled());
  answerer.answer("OK");
  save->trigger();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_TRUE(answerer.seen()[0].text.startsWith("**")) << answerer.seen()[0].text.toStdString();
  EXPECT_EQ(contentsOf(first), text);
  EXPECT_EQ(editor->templateFileName(), first);

  // Before another opens: Cancel changes nothing; Yes asks for a name to save under first.
  const size_t choosers = services.choosers().size();
  answerer.answer("Cancel");
  open->trigger();
  EXPECT_EQ(answerer.seen().back().title, "OK to continue?");
  EXPECT_EQ(answerer.seen().back().text,
            "The currently opened registration template has been modified.\nSave changes?");
  EXPECT_EQ(answerer.seen().back().buttons, QStringList({"&Yes", "&No", "Cancel"}));
  EXPECT_EQ(services.choosers().size(), choosers);
  // The save refused (the text is no PVL), the edits stay and no other template is asked for.
  answerer.answer("Yes").answer("OK");
  open->trigger();
  EXPECT_EQ(answerer.seen().back().title, "Error");
  EXPECT_EQ(services.choosers().size(), choosers);
  EXPECT_TRUE(save->isEnabled());
  // Valid text whose save is cancelled: the same.
  QString valid = QString::fromUtf8(text);
  valid.replace("Samples = 41", "Samples = 43");
  templateText()->setPlainText(valid);
  answerer.answer("Yes");
  open->trigger();
  ASSERT_EQ(services.choosers().size(), choosers + 1);
  EXPECT_EQ(services.choosers()[choosers].caption, "Save registration template");
  EXPECT_TRUE(save->isEnabled());
  EXPECT_EQ(templateText()->toPlainText(), valid);

  // A folder that cannot be written: the I/O error; a good name: written and in use.
  const QString unwritable = folder.filePath("missing/second.def");
  services.choose(unwritable);
  answerer.answer("OK");
  saveAs->trigger();
  EXPECT_EQ(answerer.seen().back().title, "IO Error");
  EXPECT_EQ(answerer.seen().back().text,
            "Failed to save template file to \"" + unwritable + "\"\nDo you have permission?");
  const QString second = folder.filePath("second.def");
  services.choose(second);
  saveAs->trigger();
  EXPECT_EQ(contentsOf(second), valid.toUtf8());
  EXPECT_EQ(editor->templateFileName(), second);
  EXPECT_EQ(labelStarting("Template File: ")->text(), "Template File: " + second);
  EXPECT_FALSE(save->isEnabled());

  // The PVL edit dialog on the template in use.
  QString title;
  QSize size;
  answerer.answer("", [&](QDialog *dialog) {
    title = dialog->windowTitle();
    size = dialog->size();
    dialog->reject();
  });
  tool->viewTemplateFile();
  EXPECT_EQ(title, "View or Edit Template File: " + second);
  EXPECT_EQ(size, QSize(550, 360));
  EXPECT_TRUE(answerer.unanswered().isEmpty()) << answerer.unanswered().join(", ").toStdString();
}

// The label reader ended its input at the first letter outside ASCII, so a
// template whose comment held one was refused as "PVL Object
// [AutoRegistration] EndObject not found"; one saved by another editor in
// Latin-1 showed replacement characters, which a save then wrote.
TEST_F(MatchToolFiles, ATemplateHoldingLettersOutsideAsciiIsSavedAndReadBack) {
  display();
  GuiServiceRecorder services;
  ModalAnswerer answerer("template-outside-ascii");
  const QString original =
      QString::fromUtf8(contentsOf(FileName("$base/templates/autoreg/pteditReg.def").expanded()));
  auto withComment = [&](const QString &comment) {
    QString text = original;
    text.replace("Object = AutoRegistration\n",
                 "Object = AutoRegistration\n  /* " + comment + " */\n");
    return text;
  };
  const QString text =
      withComment(QString::fromUtf8("R\u00e9gl\u00e9 pour \u03a9mega, \u5730\u56f3 \U0001F642"));
  ASSERT_NE(text, original);
  templateText()->setPlainText(text);
  const QString saved = folder.filePath(QString::fromUtf8("r\u00e9glage-\u03a9mega.def"));
  services.choose(saved);
  actionOf(tool, "&Save template as...")->trigger();
  ASSERT_TRUE(boxes(answerer).empty()) << boxes(answerer)[0].text.toStdString();
  EXPECT_EQ(contentsOf(saved), text.toUtf8());
  EXPECT_EQ(tool->toolWindow()->findChild<ControlPointEdit *>()->templateFileName(), saved);
  GuiScreenshot::save(tool->toolWindow(), "match-template-outside-ascii");

  const QString latin1 = withComment(QString::fromUtf8("R\u00e9gl\u00e9"));
  const QString older = folder.writeFile("older.def", latin1.toLatin1());
  for (const QString &file : {saved, older}) {
    SCOPED_TRACE(file.toStdString());
    services.choose(file);
    actionOf(tool, "&Open registration template")->trigger();
    EXPECT_EQ(templateText()->toPlainText(), file == saved ? text : latin1);
  }
  EXPECT_TRUE(boxes(answerer).empty());
}

TEST_F(MatchToolFiles, TheWindowKeepsItsPlaceWhateverTheApplicationIsCalled) {
  const QString settings = QDir::homePath() + "/.Tavi/cubescope/MatchTool.config";
  QFile::remove(settings);
  const QString name = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName("elsewhere");
  {
    MatchTool fresh(nullptr);
    EXPECT_EQ(fresh.toolWindow()->size(), QSize(900, 500));
    EXPECT_EQ(fresh.toolWindow()->pos(), QPoint(300, 100));
  }
  // Hidden at the end: nothing written.
  EXPECT_FALSE(QFileInfo::exists(settings));
  {
    MatchTool shown(nullptr);
    shown.toolWindow()->show();
    shown.toolWindow()->resize(640, 480);
    shown.toolWindow()->move(120, 80);
  }
  QSettings stored(settings, QSettings::NativeFormat);
  EXPECT_EQ(stored.value("size").toSize(), QSize(640, 480));
  EXPECT_EQ(stored.value("pos").toPoint(), QPoint(120, 80));
  {
    MatchTool again(nullptr);
    EXPECT_EQ(again.toolWindow()->size(), QSize(640, 480));
    EXPECT_EQ(again.toolWindow()->pos(), QPoint(120, 80));
  }
  QCoreApplication::setApplicationName(name);
}


TEST_F(MatchToolFiles, ErrorsTheToolLeavesReachTheApplicationAndTheViewerGoesOn) {
  // A fourth cube with a detached label, whose data file goes once it is displayed.
  addPoint("E1", {serialA(), serialB(), displayWithDetachedCube()});
  ModalAnswerer answerer("uncaught");
  GuiTestApplication::showErrorBoxes(true);

  // The closest point on a cube without measures.
  answerer.answer("OK");
  fromTheEventLoop([this] { release(2, 20, 20, Qt::MiddleButton); });
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_TRUE(withoutFileLines(answerer.seen()[0].text)
                  .startsWith("**PROGRAMMER ERROR** serialNumber [" + serialC() +
                              "] not found in ControlNet"))
      << answerer.seen()[0].text.toStdString();

  // The cube of a measure that no longer opens: the editor keeps the measure it shows.
  release(0, 50, 50, Qt::LeftButton);
  ASSERT_TRUE(tool->editPoint());
  QFile::remove(folder.filePath("d.cub"));
  answerer.answer("OK");
  fromTheEventLoop([this] {
    combo(false)->setCurrentIndex(2);
    tool->selectRightMeasure(2);
  });
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[1].title, "Error");
  ControlPointEdit *editor = tool->toolWindow()->findChild<ControlPointEdit *>();
  ChipViewport *right = editor->findChild<ChipViewport *>("rightViewport");
  right->zoomIn();
  EXPECT_EQ(right->zoomFactor(), 0.5);
  GuiScreenshot::save(right, "right-kept");

  // The clicked cube's serial number, when its file is gone.
  QFile::remove(files[1]);
  answerer.answer("OK");
  fromTheEventLoop([this] { release(1, 20, 20, Qt::LeftButton); });
  GuiTestApplication::showErrorBoxes(false);
  ASSERT_EQ(answerer.seen().size(), 3u);
  EXPECT_TRUE(withoutFileLines(answerer.seen()[2].text)
                  .startsWith("**PROGRAMMER ERROR** Unable to get the SerialNumber. The given file name [" +
                              files[1] + "] does not exist in the list."))
      << answerer.seen()[2].text.toStdString();
  // The viewer goes on: a new point starts.
  release(2, 30, 30, Qt::RightButton);
  EXPECT_TRUE(tool->toolWindow()->findChild<MatchToolNewPointDialog *>());
  tool->cancelNewPoint();
  EXPECT_TRUE(answerer.unanswered().isEmpty()) << answerer.unanswered().join(", ").toStdString();
}


// A side whose cube no longer opens shows no measure; the boxes of the other
// side still act on that side's measure alone.
TEST_F(MatchToolFiles, TheLeftBoxesWorkWhileTheRightSideShowsNoMeasure) {
  addPoint("D1", {serialA(), displayWithDetachedCube()});
  ModalAnswerer answerer;
  loadThePointWithoutTheDetachedData(answerer);
  ASSERT_TRUE(tool->editPoint());
  ASSERT_EQ(boxes(answerer).size(), 1u);
  EXPECT_EQ(boxes(answerer)[0].title, "Error");
  expectBoxesToActOn(0, "left", answerer);
  EXPECT_TRUE(answerer.unanswered().isEmpty()) << answerer.unanswered().join(", ").toStdString();
}


TEST_F(MatchToolFiles, TheRightBoxesWorkWhileTheLeftSideShowsNoMeasure) {
  const QString serialD = displayWithDetachedCube();
  addPoint("D1", {serialA(), serialD})->SetRefMeasure(serialD);
  ModalAnswerer answerer;
  // The reference goes on the left, where its cube does not open.
  loadThePointWithoutTheDetachedData(answerer);
  ASSERT_TRUE(tool->editPoint());
  ASSERT_EQ(boxes(answerer).size(), 1u);
  combo(false)->setCurrentIndex(0);
  tool->selectRightMeasure(0);
  expectBoxesToActOn(1, "right", answerer);
  EXPECT_TRUE(answerer.unanswered().isEmpty()) << answerer.unanswered().join(", ").toStdString();
}

// Networks and templates are read and written by their file names, where
// everything from the first "+", folders included, is attributes and a "$"
// starts a variable: a network saved as "a+b/x.net" went to the file "a", and
// one opened from there was read from "a"; one in a folder named "$HOME" went
// to the home folder. Each chooser refuses such a path in a box that names
// it, and nothing is written.
TEST_F(MatchToolFiles, AChosenPathThatAPlusWouldCutIsRefusedAndNothingIsWritten) {
  display();
  folder.writeFile("a", "kept\n");
  const QString net = writeNetwork("points.net", false);
  QDir(folder.path()).mkdir("a+b");
  QFile::copy(net, folder.filePath("a+b/x.net"));
  QFile::copy(net, folder.filePath("a+b.net"));
  const ExpandedPath opened = expandedPathHolding(folder.path(), "$base/x.net", net);
  const QString cut = folder.filePath("a");
  struct Case {
    const char *action;
    ExpandedPath path;
  };
  const std::vector<Case> cases{
      // Saved first: a network that did not open leaves none to save.
      {"Save Control Network &As...", {folder.filePath("a+b/new.net"), cut}},
      {"Save Control Network &As...", {folder.filePath("a+b.net"), cut}},
      {"Save Control Network &As...", expandedPath(folder.path(), "$HOME/new.net")},
      {"Save Control Network &As...", expandedPath(folder.path(), "c$HOME.net")},
      {"open network", {folder.filePath("a+b/x.net"), cut}},
      {"open network", {folder.filePath("a+b.net"), cut}},
      {"open network", opened},
      {"&Open registration template", {folder.filePath("a+b/x.net"), cut}},
      {"&Open registration template", opened},
      {"&Save template as...", {folder.filePath("a+b/new.def"), cut}},
      {"&Save template as...", {folder.filePath("a+b.def"), cut}},
      {"&Save template as...", expandedPath(folder.path(), "$HOME/new.def")},
  };
  const QMap<QString, QByteArray> before = filesBelow(folder.path());
  for (const Case &trial : cases) {
    const QString &chosen = trial.path.chosen;
    SCOPED_TRACE(std::string(trial.action) + " " + chosen.toStdString());
    if (QString(trial.action) == "&Save template as...") {
      // Text that makes a registrar, so that the path is what is refused.
      templateText()->setPlainText(QString::fromUtf8(
          contentsOf(FileName("$base/templates/autoreg/pteditReg.def").expanded())));
    }
    std::function<void()> step = [this] { tool->openNet(); };
    if (QString(trial.action) != "open network") {
      QAction *action = actionOf(tool, trial.action);
      ASSERT_TRUE(action);
      step = [action] { action->trigger(); };
    }
    const std::vector<ModalAnswerer::Seen> shown = boxes(boxesOfAChoice({chosen}, step));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(refusalOf(chosen, trial.path.taken)))
        << shown[0].text.toStdString();
    EXPECT_EQ(before, filesBelow(folder.path()));
  }
}
