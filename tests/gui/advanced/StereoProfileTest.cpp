#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "BoxesOfAChoice.h"
#include "CubePlotCurve.h"
#include "ExpandedPath.h"
#include "FileSizeLimit.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "PlotWindow.h"
#include "ProfileDialog.h"
#include "QtPrinting.h"
#include "SmallFileSystem.h"
#include "SpecialPixel.h"
#include "StereoToolTesting.h"

#include <qwt_plot.h>
#include <qwt_text.h>

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class StereoProfileTest : public StereoToolWindow {
    protected:
      //! The scripted registrar's template: every step ends with that status at the search tack.
      QString scripted(int status) {
        return folder.writeFile(
            QString("scripted%1.def").arg(status),
            ("Object = AutoRegistration\n  Group = Algorithm\n    Name = Scripted\n"
             "    Tolerance = 0.7\n    Status = " +
             QString::number(status) +
             "\n    Fit = 1.0\n  End_Group\n"
             "  Group = PatternChip\n    Samples = 5\n    Lines = 5\n    ValidPercent = 50\n"
             "  End_Group\n"
             "  Group = SearchChip\n    Samples = 15\n    Lines = 15\n  End_Group\n"
             "End_Object\nEnd\n")
                .toUtf8());
      }

      //! Chooses the registration template through the Options menu.
      void chooseTemplate(const QString &file) {
        GuiServiceRecorder services;
        services.choose(file);
        menuAction("&Options", "&Set registration template")->trigger();
      }

      QAction *menuAction(const QString &menu, const QString &entry) const {
        for (QAction *top : tool->toolWindow()->menuBar()->actions()) {
          if (top->text() != menu) continue;
          QList<QAction *> actions = top->menu()->actions();
          for (int i = 0; i < actions.size(); i++) {
            if (actions[i]->text() == entry) return actions[i];
            if (actions[i]->menu()) actions += actions[i]->menu()->actions();
          }
        }
        ADD_FAILURE() << entry.toStdString();
        return nullptr;
      }

      //! Two points whose measures lie where told: left line ends, right line ends.
      void twoPoints(QPointF leftStart, QPointF leftEnd, QPointF rightStart, QPointF rightEnd) {
        start = rightClickPoint("Start", 24, 30);
        end = rightClickPoint("End", 40, 34);
        ASSERT_TRUE(start && end);
        start->GetMeasure(0)->SetCoordinate(leftStart.x(), leftStart.y());
        end->GetMeasure(0)->SetCoordinate(leftEnd.x(), leftEnd.y());
        start->GetMeasure(1)->SetCoordinate(rightStart.x(), rightStart.y());
        end->GetMeasure(1)->SetCoordinate(rightEnd.x(), rightEnd.y());
      }

      QList<CubePlotCurve *> curves() const {
        QList<CubePlotCurve *> all;
        for (PlotWindow *w : window->findChildren<PlotWindow *>()) all += w->plotCurves();
        return all;
      }

      static QVector<QPointF> points(const CubePlotCurve *curve) {
        QVector<QPointF> all;
        for (size_t i = 0; i < curve->dataSize(); i++) all.append(curve->sample(i));
        return all;
      }

      static QString report(int attempts, int failures) {
        return "Registration attempts (pixels on line) = " + QString::number(attempts) +
               "\n\nRegistration failures = " + QString::number(failures) +
               "\n\nYou can adjust registration parameters in the \"Options\" menu in the "
               "Elevation Calculator window. Select \"Options\", then \"Registration\", then "
               "either \"Select registration template\" or \"View/edit registration "
               "template\".";
      }

      static QByteArray readAll(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
      }

      ProfileDialog *openDialog() const {
        return tool->profileDialog();
      }

      ControlPoint *start = nullptr;
      ControlPoint *end = nullptr;
  };
}


// The shorter line is walked at t = i / L for i up to trunc(L); statuses above 1 fail.
TEST_F(StereoProfileTest, ARightDragWalksTheShorterLineBetweenTheNearestPoints) {
  openPair();
  setUpPair();
  struct Case {
    int status;
    int points;
  };
  for (const Case &c : {Case{0, 11}, Case{1, 11}, Case{2, 0}}) {
    SCOPED_TRACE(c.status);
    chooseTemplate(scripted(c.status));
    if (!tool->controlNet()->GetNumPoints()) {
      // The left line is 10.7 pixels long, the right one 12.
      twoPoints({24, 30}, {34.7, 30}, {22, 33}, {34, 33});
    }
    const int before = curves().size();
    ModalAnswerer answers("stereo-profile");
    answers.answer("OK").answer("OK");
    drag(0, QPointF(23, 30), QPointF(35, 31), Qt::RightButton);
    ASSERT_GE(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].title, "Registration Report");
    EXPECT_EQ(answers.seen()[0].text, report(10, c.points ? 0 : 11));
    if (!c.points) {
      ASSERT_EQ(answers.seen().size(), 2u);
      EXPECT_EQ(answers.seen()[1].title, "Error");
      EXPECT_EQ(answers.seen()[1].text,
                "Cannot create profile, all auto-registration between the left and right cubes "
                "along the profile failed.  Try adjusting the registration parameters.");
      EXPECT_EQ(curves().size(), before);
      continue;
    }
    ASSERT_EQ(curves().size(), before + 1);
    CubePlotCurve *curve = curves().last();
    // The curve is named after its sources as every plotted curve is.
    EXPECT_TRUE(curve->title().text().startsWith("Elevations (Meters)"));
    EXPECT_EQ(curve->pen().color(), QColor(Qt::white));
    const QVector<QPointF> walked = points(curve);
    ASSERT_EQ(walked.size(), c.points);
    for (int i = 0; i < walked.size(); i++) EXPECT_EQ(walked[i].x(), i);
    // The ends were moved off their ground, so only the walk is checked here.
    for (const QPointF &p : walked) EXPECT_TRUE(std::isfinite(p.y()));
    PlotWindow *plot = qobject_cast<PlotWindow *>(curve->plot()->parentWidget()->window());
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(plot->windowTitle().startsWith("Elevation Profile"));
    EXPECT_EQ(curve->plot()->axisTitle(QwtPlot::yLeft).text(), "Elevation (meters)");
    EXPECT_EQ(curve->sourceCube().size(), 2);
  }
}


TEST_F(StereoProfileTest, ARightDragWhoseEndsShareTheirNearestPointHasNoEndPoint) {
  openPair();
  setUpPair();
  ASSERT_NE(rightClickPoint("Only", 32, 32), nullptr);
  ModalAnswerer answers;
  answers.answer("OK");
  drag(0, QPointF(28, 30), QPointF(36, 34), Qt::RightButton);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].title, "Error");
  EXPECT_EQ(withoutFileLines(answers.seen()[0].text),
            "Cannot find end point for profile.  Either create end points individually using the "
            "right mouse button.  Or, create profile end points by clicking and dragging with the "
            "right mouse button.\n\n**USER ERROR** No End Point.");
  EXPECT_TRUE(band->vertices().isEmpty());
  EXPECT_TRUE(curves().isEmpty());
}


// A left drag opens the dialog; its buttons make the end points on the drawn line's ends.
TEST_F(StereoProfileTest, TheProfileDialogMakesTheEndPointsAndRunsTheProfile) {
  openPair(pair.elevationModel());
  setUpPair();
  // Both ends lie where the other image sees their ground with room for the chips.
  drag(0, QPointF(40, 36), QPointF(54, 46), Qt::LeftButton);
  ProfileDialog *dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->objectName(), "ProfileDialog");
  EXPECT_EQ(dialog->size(), QSize(271, 168));
  EXPECT_EQ(dialog->windowTitle(), "Select Profile Endpoints");
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->widget->geometry(), QRect(10, 32, 249, 103));
  EXPECT_EQ(dialog->verticalLayout->contentsMargins(), QMargins(0, 0, 0, 0));
  for (const char *name : {"createStartButton", "createEndButton", "helpButton", "profileButton",
                           "cancelButton"}) {
    EXPECT_NE(dialog->findChild<QPushButton *>(name), nullptr) << name;
  }
  EXPECT_FALSE(dialog->profileButton->isEnabled());
  GuiScreenshot::save(dialog, "stereo-profile-dialog");
  {
    ModalAnswerer answers;
    answers.answer("OK");
    dialog->helpButton->click();
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].title, "Elevation Profile");
  }

  {
    ModalAnswerer answers;
    answers.answer("OK", typed("A"));
    dialog->createStartButton->click();
  }
  EXPECT_FALSE(dialog->createStartButton->isEnabled());
  EXPECT_FALSE(dialog->profileButton->isEnabled());
  {
    ModalAnswerer answers;
    answers.answer("OK", typed("B"));
    dialog->createEndButton->click();
  }
  EXPECT_TRUE(dialog->profileButton->isEnabled());
  ControlNet *net = tool->controlNet();
  ASSERT_TRUE(net->ContainsPoint("A") && net->ContainsPoint("B"));
  EXPECT_NEAR(net->GetPoint("A")->GetMeasure(0)->GetSample(), 40, 0.5);
  EXPECT_NEAR(net->GetPoint("B")->GetMeasure(0)->GetLine(), 46, 0.5);

  // The default template registers the textured pair; the model is 1000 m up.
  QPointer<ProfileDialog> gone(dialog);
  ModalAnswerer answers;
  answers.answer("OK");
  dialog->profileButton->click();
  ASSERT_EQ(answers.seen().size(), 1u) << answers.seen().back().text.toStdString();
  EXPECT_EQ(answers.seen()[0].title, "Registration Report");
  ASSERT_EQ(curves().size(), 1);
  const QVector<QPointF> walked = points(curves()[0]);
  ASSERT_GT(walked.size(), 10);
  // A pixel of the pair is about 2 km of ground, and the craft moves 34 km
  // at 400 km between the images: a pixel of parallax is some 25 km of
  // height. The matcher finds each step to a fraction of a pixel, so a step
  // lies within a quarter pixel (6 km) and the steps' mean near the model.
  double sum = 0;
  for (const QPointF &p : walked) {
    EXPECT_NEAR(p.y(), 1000.0, 6000.0) << p.x();
    sum += p.y();
  }
  EXPECT_NEAR(sum / walked.size(), 1000.0, 500.0);
  // The dialog is closed, and deleted with the next line.
  ASSERT_FALSE(gone.isNull());
  EXPECT_FALSE(gone->isVisible());
  EXPECT_EQ(tool->profileDialog(), nullptr);
  PlotWindow *plot = window->findChildren<PlotWindow *>()[0];
  plot->resize(900, 450);
  plot->show();
  QCoreApplication::processEvents();
  GuiScreenshot::save(plot, "stereo-profile-plot");
}


// A set-up refused for a third linked viewport keeps the pair; the profile
// of a dialog opened before is drawn on the pair's two viewports, whether
// the third stays open (showing another cube) or was closed meanwhile.
TEST_F(StereoProfileTest, AProfileAfterARefusedSetUpIsDrawnOnThePair) {
  openPair();
  setUpPair();
  chooseTemplate(scripted(0));
  for (bool closeThird : {false, true}) {
    SCOPED_TRACE(closeThird);
    drag(0, QPointF(24, 30), QPointF(34, 31), Qt::LeftButton);
    ProfileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    for (QPushButton *button : {dialog->createStartButton, dialog->createEndButton}) {
      ModalAnswerer answers;
      const QString id = (button == dialog->createStartButton ? "A" : "B") +
                         QString::number(closeThird);
      answers.answer("OK", typed(id));
      button->click();
    }
    ASSERT_TRUE(dialog->profileButton->isEnabled());

    QPointer<MdiCubeViewport> third =
        open(pair.image("third" + QString::number(closeThird) + ".cub", StereoPair::Offset / 2));
    ASSERT_TRUE(settle([this] { return allLoaded(); }));
    {
      ModalAnswerer answers;
      answers.answer("OK");
      click(2, 32, 32, Qt::LeftButton);
      ASSERT_EQ(answers.seen().size(), 1u);
      EXPECT_EQ(answers.seen()[0].title, "Error setting stereo pair");
    }
    QWidget *sub = third->parentWidget()->parentWidget();
    sub->setAttribute(Qt::WA_DeleteOnClose);
    auto closeIt = [&] {
      sub->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return settle([&third] { return third.isNull(); });
    };
    if (closeThird) {
      ASSERT_TRUE(closeIt());
    }

    const int before = curves().size();
    {
      ModalAnswerer answers;
      answers.answer("OK");
      dialog->profileButton->click();
      ASSERT_EQ(answers.seen().size(), 1u);
      EXPECT_EQ(answers.seen()[0].title, "Registration Report");
    }
    ASSERT_EQ(curves().size(), before + 1);
    EXPECT_EQ(curves().last()->sourceCube().size(), 2);
    if (!closeThird) {
      ASSERT_TRUE(closeIt());
    }
  }
}


// Cancelled prompts leave the dialog without points: the profile refuses, and Cancel clears.
TEST_F(StereoProfileTest, AProfileWithoutItsEndPointsIsRefusedAndCancelClears) {
  openPair();
  setUpPair();
  drag(0, QPointF(24, 28), QPointF(40, 36), Qt::LeftButton);
  ProfileDialog *dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  {
    ModalAnswerer answers;
    answers.answer("Cancel").answer("Cancel");
    dialog->createStartButton->click();
    dialog->createEndButton->click();
  }
  ASSERT_TRUE(dialog->profileButton->isEnabled());
  ModalAnswerer answers;
  answers.answer("OK");
  dialog->profileButton->click();
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].title, "Error");
  EXPECT_EQ(answers.seen()[0].text,
            "Both profile end points must exist and lie apart to make a profile.");
  EXPECT_TRUE(band->vertices().isEmpty());
  EXPECT_TRUE(curves().isEmpty());

  // A deleted end point is not walked either.
  drag(0, QPointF(24, 28), QPointF(40, 36), Qt::LeftButton);
  dialog = openDialog();
  {
    ModalAnswerer prompts;
    prompts.answer("OK", typed("S")).answer("OK", typed("E"));
    dialog->createStartButton->click();
    dialog->createEndButton->click();
  }
  click(0, 40, 36, Qt::MiddleButton);
  ASSERT_FALSE(tool->controlNet()->ContainsPoint("E"));
  ModalAnswerer refused;
  refused.answer("OK");
  dialog->profileButton->click();
  ASSERT_EQ(refused.seen().size(), 1u);
  EXPECT_EQ(refused.seen()[0].text,
            "Both profile end points must exist and lie apart to make a profile.");

  drag(0, QPointF(24, 28), QPointF(40, 36), Qt::LeftButton);
  dialog = openDialog();
  QPointer<ProfileDialog> gone(dialog);
  dialog->cancelButton->click();
  EXPECT_EQ(tool->profileDialog(), nullptr);
  EXPECT_TRUE(band->vertices().isEmpty());
  EXPECT_FALSE(gone->isVisible());
  drag(0, QPointF(24, 28), QPointF(40, 36), Qt::LeftButton);
  EXPECT_TRUE(gone.isNull());
  EXPECT_NE(tool->profileDialog(), nullptr);
}


// The file's bytes: the header, and twelve fields a point, each line ended by a line feed.
TEST_F(StereoProfileTest, ElevationsAreWrittenAsCommaSeparatedLines) {
  openPair(pair.elevationModel());
  setUpPair();
  GuiServiceRecorder services;
  const QString header =
      "Point ID, Latitude, Longitude, Radius, Elevation, Elevation Error, Image 1, Sample, "
      "Line, Image  2, Sample, Line\n";
  const QString empty = folder.filePath("empty");
  services.choose(empty);
  menuAction("&File", "Save Elevation Data As...")->trigger();
  EXPECT_EQ(readAll(folder.filePath("empty.csv")), header.toUtf8());
  ASSERT_EQ(services.choosers().size(), 1u);
  EXPECT_EQ(services.choosers()[0].caption, "Choose filename to save under");
  EXPECT_EQ(services.choosers()[0].start, ".");
  EXPECT_EQ(services.choosers()[0].filter, "CSV Files (*.csv)");
  // The chooser itself adds the suffix, so that it asks before overwriting "empty.csv".
  EXPECT_EQ(services.choosers()[0].defaultSuffix, "csv");
  EXPECT_TRUE(menuAction("&File", "Save Elevation Data...")->isEnabled());

  ControlPoint *saved = rightClickPoint("Saved", 30, 34);
  for (QPushButton *b : tool->pointEditor()->findChildren<QPushButton *>()) {
    if (b->text().startsWith("Save Measure")) b->click();
  }
  ControlPoint *unsaved = rightClickPoint("Unsaved", 40, 28);
  ASSERT_TRUE(saved && unsaved);
  auto g = [](double v) { return QString::number(v, 'g', 6); };
  auto f = [](double v) { return QString::number(v, 'f', 6); };
  auto line = [&](ControlPoint *p) {
    const ControlMeasure &l = *p->GetMeasure(0), &r = *p->GetMeasure(1);
    const SurfacePoint ground = p->GetAprioriSurfacePoint();
    return QStringList({p->GetId(), g(ground.GetLatitude().degrees()),
                        g(ground.GetLongitude().degrees()), f(l.GetDiameter()),
                        f(l.GetFocalPlaneMeasuredX()), f(l.GetFocalPlaneMeasuredY()), "left.cub",
                        g(l.GetSample()), g(l.GetLine()), "right.cub", g(r.GetSample()),
                        g(r.GetLine())})
               .join(",") +
           "\n";
  };
  menuAction("&File", "Save Elevation Data...")->trigger();
  const QByteArray bytes = readAll(folder.filePath("empty.csv"));
  EXPECT_EQ(bytes, (header + line(saved) + line(unsaved)).toUtf8());
  const QList<QByteArray> lines = bytes.split('\n');
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[1].startsWith("Saved,34.") || lines[1].startsWith("Saved,33."));
  EXPECT_EQ(lines[1].split(',')[4].left(8), "1000.000");
  // Never measured: Null in fixed notation.
  EXPECT_EQ(lines[2].split(',')[4], f(Null).toUtf8());
  EXPECT_EQ(lines[1].split(',').size(), 12);

  // The suffix test is case-sensitive.
  struct Name {
    const char *chosen, *written;
  };
  for (const Name &n : {Name{"plain", "plain.csv"}, Name{"upper.CSV", "upper.CSV.csv"},
                        Name{"kept.csv", "kept.csv"}}) {
    services.choose(folder.filePath(n.chosen));
    menuAction("&File", "Save Elevation Data As...")->trigger();
    EXPECT_TRUE(QFile::exists(folder.filePath(n.written))) << n.written;
  }
  // A cancelled chooser changes nothing.
  services.choose("");
  menuAction("&File", "Save Elevation Data As...")->trigger();
  EXPECT_TRUE(menuAction("&File", "Save Elevation Data...")->isEnabled());
}


// The box gives the system's reason with the file it concerns; it said only
// "Cannot open file, please check permissions".
TEST_F(StereoProfileTest, AnUnwritableFileIsReportedAndForgotten) {
  openPair();
  setUpPair();
  // A device is no file the elevations can take the place of.
  const QString device = folder.filePath("device.csv");
  ASSERT_TRUE(QFile::link("/dev/full", device));
  const QString missing = folder.filePath("no-such-folder/out.csv");
  std::vector<std::pair<QString, QString>> cases{
      {missing, "Creating a new file beside [" + missing + "] failed: No such file or directory"},
      {device, "The file [/dev/full] is not a regular file (a FIFO, a device or a folder), which "
               "a new file must not take the place of"}};
  // Root writes into a folder of any permissions, but not into a read-only file system.
  const SmallFileSystem readOnly(64);
  if (readOnly.setReadOnly(true)) {
    const QString inside = readOnly.filePath("out.csv");
    cases.push_back(
        {inside, "Creating a new file beside [" + inside + "] failed: Read-only file system"});
  }
  for (const auto &[chosen, reason] : cases) {
    SCOPED_TRACE(chosen.toStdString());
    GuiServiceRecorder services;
    services.choose(chosen);
    ModalAnswerer answers;
    answers.answer("OK");
    menuAction("&File", "Save Elevation Data As...")->trigger();
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].title, "Error");
    EXPECT_EQ(answers.seen()[0].text, "Cannot open file, please check permissions: " + reason);
    EXPECT_FALSE(menuAction("&File", "Save Elevation Data...")->isEnabled());
    // The plain save does nothing now.
    menuAction("&File", "Save Elevation Data...")->trigger();
    EXPECT_EQ(answers.seen().size(), 1u);
  }
}


// A save the disk cuts short is reported with the system's reason, by both
// saves, and leaves the elevations saved before whole and no file of its
// own: the file was cut to nothing first, so a full disk kept 60 bytes of
// it, and the box said "Unknown error".
TEST_F(StereoProfileTest, AFailedWriteIsReported) {
  openPair();
  setUpPair();
  const QString kept = folder.filePath("kept.csv");
  GuiServiceRecorder services;
  services.choose(kept);
  menuAction("&File", "Save Elevation Data As...")->trigger();
  const QByteArray saved = readAll(kept);
  ASSERT_FALSE(saved.isEmpty());
  ASSERT_TRUE(rightClickPoint("Later", 30, 34));

  const QString fresh = folder.filePath("fresh.csv");
  services.choose(fresh);
  ModalAnswerer answers;
  answers.answer("OK").answer("OK");
  {
    const FileSizeLimit small(16);
    menuAction("&File", "Save Elevation Data...")->trigger();
    menuAction("&File", "Save Elevation Data As...")->trigger();
  }
  ASSERT_EQ(answers.seen().size(), 2u);
  for (int i = 0; i < 2; i++) {
    const QString name = i == 0 ? kept : fresh;
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(answers.seen()[i].title, "Error");
    // The file is named by its own name, not the temporary one it was written under.
    EXPECT_EQ(answers.seen()[i].text, "Cannot write the elevation data to [" + name +
                                          "]: Writing [" + name + "] failed: File too large");
  }
  EXPECT_EQ(readAll(kept), saved);
  EXPECT_FALSE(QFile::exists(fresh));
  EXPECT_EQ(QDir(folder.path()).entryList({"*.new-*"}, QDir::Files), QStringList());
}


// A template that is not PVL, or names no algorithm, is refused and the old one kept.
TEST_F(StereoProfileTest, TemplatesAreChosenCheckedAndViewed) {
  const QString good = scripted(1);
  const QString notPvl = folder.writeFile("broken.def", "Object = AutoRegistration\n  Group = (\n");
  const QString noAlgorithm = folder.writeFile(
      "none.def",
      "Object = AutoRegistration\n  Group = PatternChip\n    Samples = 5\n    Lines = 5\n"
      "  End_Group\nEnd_Object\nEnd\n");
  chooseTemplate(good);
  EXPECT_EQ(tool->pointEditor()->templateFileName(), good);
  for (const QString &bad : {notPvl, noAlgorithm}) {
    ModalAnswerer answers;
    answers.answer("OK");
    chooseTemplate(bad);
    ASSERT_EQ(answers.seen().size(), 1u) << bad.toStdString();
    EXPECT_EQ(answers.seen()[0].title, "Error");
    EXPECT_TRUE(answers.seen()[0].text.contains("Cannot create AutoRegFactory for " + bad));
    EXPECT_EQ(tool->pointEditor()->templateFileName(), good);
  }
  {
    GuiServiceRecorder services;
    services.choose("");
    menuAction("&Options", "&Set registration template")->trigger();
    ASSERT_EQ(services.choosers().size(), 1u);
    EXPECT_EQ(services.choosers()[0].caption, "Select a registration template");
    EXPECT_EQ(services.choosers()[0].filter,
              "Registration template files (*.def *.pvl);;All files (*)");
    EXPECT_EQ(tool->pointEditor()->templateFileName(), good);
  }

  ModalAnswerer answers;
  answers.answer("", [](QDialog *dialog) { dialog->reject(); });
  menuAction("&Options", "&View/edit registration template")->trigger();
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].title, "View or Edit Template File: " + good);
  EXPECT_EQ(tool->pointEditor()->templateFileName(), good);

  // A template gone since it was chosen cannot be read for viewing.
  QFile::remove(good);
  ModalAnswerer unread;
  unread.answer("OK");
  menuAction("&Options", "&View/edit registration template")->trigger();
  ASSERT_EQ(unread.seen().size(), 1u);
  EXPECT_EQ(unread.seen()[0].title, "Error");
}


// A template is read by its file name, where everything from the first "+",
// folders included, is attributes and a "$" starts a variable: one chosen in
// "a+b/" was read from "a", one in a folder named "$base" from the base data
// area. The chooser refuses such a path in a box that names it; the template
// stays.
TEST_F(StereoProfileTest, ATemplatePathThatAPlusWouldCutIsRefused) {
  const QString good = scripted(1);
  chooseTemplate(good);
  const QString other = scripted(2);
  QFile::copy(other, folder.filePath("a"));
  QDir(folder.path()).mkdir("a+b");
  const QString cut = folder.filePath("a");
  const std::vector<ExpandedPath> cases{
      {folder.filePath("a+b/x.def"), cut},
      {folder.filePath("a+b.def"), cut},
      expandedPath(folder.path(), "$base/x.def"),
      expandedPath(folder.path(), "c$HOME.def"),
  };
  for (const ExpandedPath &trial : cases) {
    SCOPED_TRACE(trial.chosen.toStdString());
    QFile::copy(good, trial.chosen);
    // Where the name would lead holds a template too, which a choice would take.
    QFile::copy(other, trial.taken);
    const std::vector<ModalAnswerer::Seen> shown = boxesOfAChoice(
        {trial.chosen}, [&] { menuAction("&Options", "&Set registration template")->trigger(); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(refusalOf(trial.chosen, trial.taken)))
        << shown[0].text.toStdString();
    EXPECT_EQ(tool->pointEditor()->templateFileName(), good);
  }
}
