/*
 * Puts a ControlPointEdit widget through registering, undoing, saving measures and saving chips,
 * and compares what it shows with what it writes into the two ControlMeasure objects. The fixture
 * supplies the cubes, the measures and templates whose text fixes how a registration ends, so the
 * expected numbers are known beforehand; one test runs the default template on a texture with a
 * known shift instead. The editor works on the measures through pointers, so a test reads the
 * outcome of a save straight from its own objects. Message boxes block the click that raises them,
 * so their answers are queued in a ModalAnswerer before the click and the boxes seen are checked
 * afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "Application.h"
#include "Chip.h"
#include "ChipViewport.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlPointEdit.h"
#include "Cube.h"
#include "CurrentFolder.h"
#include "FramerCube.h"
#include "IException.h"
#include "LineManager.h"
#include "GuiScreenshot.h"
#include "MeasuringCubes.h"
#include "MeasuringTesting.h"
#include "ModalAnswerer.h"
#include "RecorderScript.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const char *const RegisterTip =
      "Sub-pixel register the right measure to the left. <strong>Shortcut: R</strong>";
  const char *const UndoTip = "Undo sub-pixel registration. <strong>Shortcut: U</strong>";

  /**
   * Editors of the match tool's kind (left measure movable, no geometry)
   * over a 60 x 60 left cube of 10s with a 20 at (30, 30) and a ramp on the
   * right; the measures lie at (30, 30) of each. The scripted registrar's
   * templates say how a registration ends: a 5 x 5 pattern in a 15 x 15
   * search chip, registered 2 samples right and 3 lines up of the search
   * chip's tack, fit 0.25.
   */
  class ControlPointRegistrationTest : public ::testing::Test {
    protected:
      // Runs once before the first test of the suite, not before each test. A test that changes
      // the installed plug-ins therefore has to put them back itself.
      static void SetUpTestSuite() {
        installMeasuringPlugins();
      }

      // The editors are created as children of this widget, so it deletes those that a test does
      // not delete itself.
      ControlPointRegistrationTest() : host(new QWidget) {
        leftCube.open(writeCube(folder.filePath("left.cub"), 60, 60,
                                [](int s, int l) { return s == 30 && l == 30 ? 20.0 : 10.0; }),
                      "r");
        // The ramp gives neighbouring pixels different values, so a chip's content tells where it
        // was cut: (30, 30) holds 30 + 2 * 30 = 90.
        rightCube.open(writeCube(folder.filePath("right.cub"), 60, 60,
                                 [](int s, int l) { return s + 2.0 * l; }),
                       "r");
        // The serial numbers must differ: with equal ones a save also copies the right measure
        // over the left, as the "same image" case of the saving test shows.
        left.SetCubeSerialNumber("left");
        left.SetCoordinate(30, 30);
        right.SetCubeSerialNumber("right");
        right.SetCoordinate(30, 30);
      }

      //! The scripted registrar's template that ends with that status.
      QString scripted(int status, const QString &algorithm = QString(),
                       const QString &pattern = "    ValidPercent = 50\n    MinimumZScore = 1.5\n") {
        // The counter keeps file names apart when a test asks for the same status twice, for
        // example scripted1-0.def and then scripted1-1.def. A given algorithm text replaces the
        // two default offset lines, so a caller who still wants the shift has to repeat them.
        return folder.writeFile(
            QString("scripted%1-%2.def").arg(status).arg(templates++),
            ("Object = AutoRegistration\n"
             "  Group = Algorithm\n"
             "    Name = Scripted\n    Tolerance = 0.7\n    Status = " +
             QString::number(status) +
             "\n    Fit = 0.25\n    SampleMovement = 1.25\n    LineMovement = 0.5\n" +
             (algorithm.isNull() ? "    SampleOffset = 2\n    LineOffset = -3\n" : algorithm) +
             "  End_Group\n"
             "  Group = PatternChip\n    Samples = 5\n    Lines = 5\n" + pattern +
             "  End_Group\n"
             "  Group = SearchChip\n    Samples = 15\n    Lines = 15\n  End_Group\n"
             "  Group = SurfaceModel\n    DistanceTolerance = 1.5\n  End_Group\n"
             "End_Object\nEnd\n")
                .toUtf8());
      }

      //! An editor on the two measures with that template.
      ControlPointEdit *editor(const QString &templateFile, bool allowLeft = true,
                               const QString &pointId = "P1") {
        // The last argument, false, is the geometry switch; tests that need geometry build their
        // editor themselves. The template goes in before the measures, and an empty file name
        // leaves the default template in use.
        ControlPointEdit *e = new ControlPointEdit(nullptr, host.get(), allowLeft, false);
        if (!templateFile.isEmpty()) {
          EXPECT_TRUE(e->setTemplateFile(templateFile));
        }
        e->setLeftMeasure(&left, &leftCube, pointId);
        e->setRightMeasure(&right, &rightCube, pointId);
        return e;
      }

      static ChipViewport *view(ControlPointEdit *e, bool leftSide) {
        return e->findChild<ChipViewport *>(leftSide ? "leftViewport" : "rightViewport");
      }

      // Finds a button by the text it has now. The register button changes its text, so after a
      // success this returns null for "Register"; tests that click it repeatedly keep the pointer
      // from the first lookup.
      static QPushButton *button(ControlPointEdit *e, const QString &text) {
        for (QPushButton *b : e->findChildren<QPushButton *>()) {
          if (b->text() == text) return b;
        }
        return nullptr;
      }

      // Searches by tool tip because the label texts change with the result. The first match wins,
      // and null comes back when there is none.
      static QLabel *label(ControlPointEdit *e, const QString &toolTip) {
        for (QLabel *l : e->findChildren<QLabel *>()) {
          if (l->toolTip() == toolTip) return l;
        }
        return nullptr;
      }

      // Returns the parent because the box is hidden as a whole. isHidden() reports a widget's own
      // flag, so a label inside a hidden box would not count as hidden.
      static QWidget *resultBox(ControlPointEdit *e) {
        return label(e, "Measure Sample/Line before sub-pixel registration")->parentWidget();
      }

      // Red text marks a position that is not saved yet. The button's name depends on whether the
      // left measure may be saved too, so both are tried.
      static bool saveIsRed(ControlPointEdit *e) {
        QPushButton *save = button(e, "Save Measures");
        if (!save) save = button(e, "Save Measure");
        return save->palette().color(QPalette::ButtonText) == QColor(Qt::red);
      }

      //! The values of a one-band cube, line after line.
      static std::vector<double> readValues(const QString &path) {
        // Value (s, l) of a cube n samples wide ends up at index (l - 1) * n + (s - 1), so the
        // middle (8, 8) of a 15 x 15 chip is at 7 * 15 + 7 = 112.
        Cube cube;
        cube.open(path, "r");
        std::vector<double> values;
        LineManager line(cube);
        for (int l = 1; l <= cube.lineCount(); l++) {
          line.SetLine(l, 1);
          cube.read(line);
          values.insert(values.end(), line.DoubleData(), line.DoubleData() + line.size());
        }
        return values;
      }

      //! The z-scores of the left pattern: its 5 x 5 values about (30, 30).
      static std::pair<double, double> patternZScores() {
        // Index 12 is row 2, column 2 counted from zero, the middle of the 5 x 5 pattern. The mean
        // is (24 * 10 + 20) / 25 = 10.4, so the score of 10 is negative and that of 20 positive.
        Statistics stats;
        for (int i = 0; i < 25; i++) stats.AddData(i == 12 ? 20.0 : 10.0);
        return {stats.ZScore(10.0), stats.ZScore(20.0)};
      }

      // Declared first so that it exists before the cubes are written into it and is destroyed
      // after they are.
      TemporaryFolder folder;
      std::unique_ptr<QWidget> host;
      Cube leftCube, rightCube;
      // Editors receive the addresses of these measures, and a save changes them in place.
      ControlMeasure left, right;
      // Number of templates written so far, used in their file names.
      int templates = 0;
  };
}


// Statuses 0 and 1 both count as successes; 2 to 10 each raise one box with its own reason and
// leave the editor unregistered.
TEST_F(ControlPointRegistrationTest, EveryStatusShowsItsResultOrItsReason) {
  const auto z = patternZScores();
  struct Case {
    int status;
    QString reason;  // empty for a success
  };
  // The numbers in the reasons come from the scripted template: ValidPercent 50, Fit 0.25 against
  // Tolerance 0.7, movements 1.25 and 0.5 against DistanceTolerance 1.5, and MinimumZScore 1.5.
  // Changing a default in scripted() means changing these texts too.
  const Case cases[] = {
      {0, ""},
      {1, ""},
      {2, "\n\nNot enough valid data in Pattern Chip.\n  PatternValidPercent = 50%"},
      {3, "\n\nNo valid data in Fit Chip."},
      {4, "\n\nGoodness of Fit Tolerance not met.\n\nGoodnessOfFit = 0.25\n"
          "GoodnessOfFitTolerance = 0.7"},
      {5, "\n\nNot enough valid points in the fit chip window for sub-pixel accuracy.  "
          "Probably too close to edge.\n"},
      {6, "\n\nCould not model surface for sub-pixel accuracy.\n"},
      {7, "\n\nSub pixel algorithm moves registration more than tolerance.\n\n"
          "SampleMovement = 1.25    LineMovement = 0.5\nDistanceTolerance = 1.5"},
      {8, "\n\nPattern data max or min does not pass z-score test.\n\nMinimumZScore = 1.5\n"
          "CalculatedZscores = " +
              QString::number(z.first, 'g', 6) + ", " + QString::number(z.second, 'g', 6)},
      {9, "\n\nError occured in Adaptive algorithm."},
      {10, "\n\nUnknown registration error."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.status);
    // A new editor for each status, so that no result or button state carries over from the case
    // before.
    ControlPointEdit *e = editor(scripted(c.status));
    QPushButton *reg = button(e, "Register");
    ModalAnswerer answerer("status");
    // An answer is queued only where a box is expected; a success must leave seen() empty.
    if (!c.reason.isEmpty()) answerer.answer("OK");
    reg->click();
    if (c.reason.isEmpty()) {
      EXPECT_TRUE(answerer.seen().empty());
      EXPECT_EQ(reg->text(), "Undo Registration");
      EXPECT_EQ(reg->shortcut(), QKeySequence(Qt::Key_U));
      EXPECT_EQ(reg->toolTip(), UndoTip);
      EXPECT_FALSE(resultBox(e)->isHidden());
      // The stored (30, 30) plus the template's offsets: 30 + 2 = 32 and 30 - 3 = 27.
      EXPECT_DOUBLE_EQ(view(e, false)->tackSample(), 32.0);
      EXPECT_DOUBLE_EQ(view(e, false)->tackLine(), 27.0);
      EXPECT_EQ(label(e, "Sample/Line under the crosshair")->text(), "Sample: 30    Line:  30");
      EXPECT_EQ(label(e, "Measure Sample/Line before sub-pixel registration")->text(),
                "Original Sample: 30   Original Line:  30");
      EXPECT_EQ(label(e, "Goodness of Fit result from sub-pixel registration.")->text(),
                "Goodness of Fit:  0.25");
      EXPECT_TRUE(saveIsRed(e));
      // The measure itself moves only when saved.
      EXPECT_EQ(right.GetSample(), 30.0);
    }
    else {
      // An assertion that ends the test, because the next lines read element 0.
      ASSERT_EQ(answerer.seen().size(), 1u);
      EXPECT_EQ(answerer.seen()[0].title, "Error");
      EXPECT_EQ(answerer.seen()[0].text, "Cannot sub-pixel register this point.\n" + c.reason);
      EXPECT_EQ(reg->text(), "Register");
      EXPECT_TRUE(resultBox(e)->isHidden());
      EXPECT_DOUBLE_EQ(view(e, false)->tackSample(), 30.0);
      EXPECT_FALSE(saveIsRed(e));
    }
    delete e;
  }
}


// One button both registers and undoes, so the pointer taken here stays good while its text,
// shortcut and tool tip switch.
TEST_F(ControlPointRegistrationTest, AResultIsUndoneByTheButtonAndDroppedByAnyOtherChange) {
  ControlPointEdit *e = editor(scripted(1));
  QPushButton *reg = button(e, "Register");

  // Undo: back to the stored position, uncoloured.
  reg->click();
  // The second click undoes the first: the view returns from (32, 27) to (30, 30).
  reg->click();
  EXPECT_EQ(reg->text(), "Register");
  EXPECT_EQ(reg->shortcut(), QKeySequence(Qt::Key_R));
  EXPECT_EQ(reg->toolTip(), RegisterTip);
  EXPECT_TRUE(resultBox(e)->isHidden());
  EXPECT_DOUBLE_EQ(view(e, false)->tackSample(), 30.0);
  EXPECT_DOUBLE_EQ(view(e, false)->tackLine(), 30.0);
  EXPECT_FALSE(saveIsRed(e));

  // Dropped without moving the view: a right zoom, a measure loaded, a template switched.
  struct Drop {
    // One way to lose a result. The sample is where the right view must stand afterwards: 32 when
    // only the result is dropped, 30 when the view returns to the stored position.
    const char *name;
    std::function<void()> change;
    const char *toolTip;
    double sample;
  };
  // The left measure row spells out its tool tip because the text set on that path has no space
  // before the tag, unlike RegisterTip.
  const Drop drops[] = {
      {"right zoom", [&] { view(e, false)->zoomIn(); }, RegisterTip, 32.0},
      {"left measure",
       [&] { e->setLeftMeasure(&left, &leftCube, "P1"); },
       "Sub-pixel register the right measure to the left.<strong>Shortcut: R</strong>", 32.0},
      {"right measure", [&] { e->setRightMeasure(&right, &rightCube, "P1"); }, RegisterTip, 30.0},
      // A new template undoes it: the view goes back.
      {"template", [&] { EXPECT_TRUE(e->setTemplateFile(scripted(0))); }, RegisterTip, 30.0},
  };
  for (const Drop &d : drops) {
    SCOPED_TRACE(d.name);
    // Brings the right view back to (30, 30) first; the zoom and left measure rows leave it at 32,
    // and the next row would otherwise start from there.
    e->setRightMeasure(&right, &rightCube, "P1");
    reg->click();
    ASSERT_EQ(reg->text(), "Undo Registration");
    d.change();
    EXPECT_EQ(reg->text(), "Register");
    EXPECT_EQ(reg->shortcut(), QKeySequence(Qt::Key_R));
    EXPECT_EQ(reg->toolTip(), d.toolTip);
    EXPECT_TRUE(resultBox(e)->isHidden());
    EXPECT_DOUBLE_EQ(view(e, false)->tackSample(), d.sample);
  }

  // A registration that lands where the measure is shows its result uncoloured.
  e->setTemplateFile(scripted(1, "    SampleOffset = 0\n    LineOffset = 0\n"));
  e->setRightMeasure(&right, &rightCube, "P1");
  reg->click();
  EXPECT_EQ(reg->text(), "Undo Registration");
  EXPECT_FALSE(saveIsRed(e));
}


TEST_F(ControlPointRegistrationTest, TheAdaptiveMatcherFindsASubPixelShift) {
  // The right image shows the left one's texture 0.3 samples right and 0.4 lines up.
  Cube textured, shifted;
  // The texture is centred on (100, 100) here and on (100.3, 99.6) in the other cube, so what lies
  // at (100, 100) on the left is to be found at (100.3, 99.6) on the right.
  textured.open(writeCube(folder.filePath("textured.cub"), 200, 200,
                          [](int s, int l) { return spotTexture((s - 100.0) / 2.5, (l - 100.0) / 2.5); }),
                "r");
  shifted.open(writeCube(folder.filePath("shifted.cub"), 200, 200,
                         [](int s, int l) { return spotTexture((s - 100.3) / 2.5, (l - 99.6) / 2.5); }),
               "r");
  left.SetCoordinate(100, 100);
  right.SetCoordinate(100, 100);
  // Set beforehand to show that a save keeps this entry; the check after the save wants it still
  // there.
  right.SetLogData(ControlMeasureLogData(ControlMeasureLogData::PixelShift, 4.0));
  // Built without editor() because the default template itself is under test, and because the
  // damaged template is tried before any measure is loaded.
  ControlPointEdit *e = new ControlPointEdit(nullptr, host.get(), true, false);
  EXPECT_EQ(e->templateFileName(), "$base/templates/autoreg/pteditReg.def");

  // A damaged template changes nothing: the box, and the default stays in use.
  const QString damaged = folder.writeFile("damaged.def", "Object = AutoRegistration\n  Group = (\n");
  ModalAnswerer answerer("template");
  answerer.answer("OK");
  EXPECT_FALSE(e->setTemplateFile(damaged));
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  // Only the start is compared, since the text of the underlying error follows it.
  EXPECT_TRUE(withoutFileLines(answerer.seen()[0].text)
                  .startsWith("**I/O ERROR** Cannot create AutoRegFactory for " + damaged +
                              ".  As a result, current template file will remain set to "
                              "$base/templates/autoreg/pteditReg.def.\n**"))
      << answerer.seen()[0].text.toStdString();
  EXPECT_EQ(e->templateFileName(), "$base/templates/autoreg/pteditReg.def");

  e->setLeftMeasure(&left, &textured, "P1");
  e->setRightMeasure(&right, &shifted, "P1");
  button(e, "Register")->click();
  // Still the one box from the damaged template: the registration itself raised none.
  EXPECT_EQ(answerer.seen().size(), 1u);
  ASSERT_TRUE(button(e, "Undo Registration"));
  // Read before the save, so that the saved coordinates can be compared exactly with what the view
  // showed.
  const double sample = view(e, false)->tackSample(), line = view(e, false)->tackLine();
  // The template stops the matcher once its steps are below a hundredth of a pixel:
  // the shift comes back to a few hundredths.
  EXPECT_NEAR(sample, 100.3, 0.05);
  EXPECT_NEAR(line, 99.6, 0.05);
  GuiScreenshot::save(e, "registered");

  QSignalSpy saved(e, &ControlPointEdit::measureSaved);
  button(e, "Save Measures")->click();
  EXPECT_EQ(saved.count(), 1);
  EXPECT_EQ(right.GetSample(), sample);
  EXPECT_EQ(right.GetLine(), line);
  // The a priori position is the one the measure held before it was registered.
  EXPECT_EQ(right.GetAprioriSample(), 100.0);
  EXPECT_EQ(right.GetAprioriLine(), 100.0);
  EXPECT_EQ(right.GetType(), ControlMeasure::RegisteredSubPixel);
  EXPECT_EQ(right.GetChooserName(), "Application ptedit");
  for (long type : {ControlMeasureLogData::GoodnessOfFit, ControlMeasureLogData::MinimumPixelZScore,
                    ControlMeasureLogData::MaximumPixelZScore, ControlMeasureLogData::PixelShift}) {
    EXPECT_TRUE(right.HasLogData(type)) << type;
  }
  // The label must show the same fit as the one written to the measure, formatted to six
  // significant digits.
  EXPECT_EQ(label(e, "Goodness of Fit result from sub-pixel registration.")->text(),
            "Goodness of Fit:  " +
                QString::number(
                    right.GetLogData(ControlMeasureLogData::GoodnessOfFit).GetNumericalValue(),
                    'g', 6));
  EXPECT_EQ(button(e, "Register")->toolTip(), RegisterTip);
}


// Covers two failures that happen before there is any status to report: the engine refusing its
// chip sizes, and chips that cannot be loaded. Each has its own opening sentence, distinct from
// the one used for a failed status.
TEST_F(ControlPointRegistrationTest, FailuresBeforeTheStatusSayWhere) {
  // A search chip no larger than the pattern stops the engine itself.
  const QString narrow = folder.writeFile(
      "narrow.def",
      "Object = AutoRegistration\n  Group = Algorithm\n    Name = Scripted\n    Tolerance = 0.7\n"
      "  End_Group\n  Group = PatternChip\n    Samples = 5\n    Lines = 5\n  End_Group\n"
      "  Group = SearchChip\n    Samples = 5\n    Lines = 5\n  End_Group\nEnd_Object\nEnd\n");
  ControlPointEdit *e = editor(narrow);
  ModalAnswerer answerer("engine");
  answerer.answer("OK");
  button(e, "Register")->click();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_TRUE(withoutFileLines(answerer.seen()[0].text)
                  .startsWith("Cannot register this point.\n**USER ERROR** Search chips samples [5]"))
      << answerer.seen()[0].text.toStdString();
  EXPECT_EQ(button(e, "Register")->toolTip(), RegisterTip);

  // Chips that cannot be loaded: the search chip matched to a pattern of
  // ground that the FRAMER image does not see.
  Cube map, framerImage;
  map.open(mapCube(folder.filePath("map.cub"), 20), "r");
  FramerCube framer(folder.path());
  framerImage.open(framer.storedCube("framer.cub", FramerFrame{64, 64, 16, 1, 1}), "r");
  // The last argument turns geometry on, so the search chip is matched to the pattern over the
  // ground.
  ControlPointEdit *other = new ControlPointEdit(nullptr, host.get(), false, true);
  EXPECT_TRUE(other->setTemplateFile(scripted(1)));
  left.SetCoordinate(100, 100);
  other->setLeftMeasure(&left, &map, "P1");
  other->setRightMeasure(&right, &framerImage, "P1");
  // The same answerer goes on counting, so the second box is element 1 and the total is 2.
  answerer.answer("OK");
  button(other, "Register")->click();
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_TRUE(withoutFileLines(answerer.seen()[1].text)
                  .startsWith("Cannot register this point, unable to Load chips.\n**USER ERROR** "
                              "Cannot find enough points to perform Affine transformation."))
      << answerer.seen()[1].text.toStdString();
  // The attempt counts: the chips can be saved.
  RecorderScript viewer(TestEnvironment::instance().taviRoot() + "/bin/cubescope");
  TemporaryFolder work;
  // Chips are written to the current folder, so the test moves into an empty one first. It is
  // declared after the folder and is therefore destroyed before it.
  CurrentFolder here(work.path());
  other->saveChips();
  EXPECT_TRUE(QFileInfo::exists("P1_100_100_30_30_Search.cub"));
  // The viewer is a process of its own, so its record may appear only after saveChips() has
  // returned; the wait keeps events running for up to 10 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.wasRun(); }, 10000));
}


// With an empty plug-in list the constructor reports that registration will not work, yet the
// widget still loads measures, ignores the register button and refuses to save chips.
TEST_F(ControlPointRegistrationTest, WithoutAUsableDefaultTemplateTheWidgetWorksUnregistered) {
  const QString registry = TestEnvironment::instance().taviRoot() + "/lib/AutoReg.plugin";
  QFile::remove(registry);
  // Leaves an empty registry file in place of the full one, so that no algorithm can be found. The
  // temporary object closes it at the end of the statement.
  QFile(registry).open(QIODevice::WriteOnly);
  ModalAnswerer answerer("no-engine");
  // Two answers: one for the constructor's error and one for the warning from saveChips(). The
  // click on the register button in between must raise nothing.
  answerer.answer("OK").answer("OK");
  std::unique_ptr<ControlPointEdit> e(new ControlPointEdit(nullptr, host.get(), false, false));
  // Restores the plug-ins right after the constructor has run and before the first assertion that
  // can end the test, so that a failure here does not spoil later tests.
  installAutoRegPlugins();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_TRUE(withoutFileLines(answerer.seen()[0].text)
                  .startsWith("**I/O ERROR** Cannot create AutoRegFactory. As a result, "
                              "sub-pixel registration will not work.\n**"));
  e->setLeftMeasure(&left, &leftCube, "P1");
  e->setRightMeasure(&right, &rightCube, "P1");
  button(e.get(), "Register")->click();
  e->saveChips();
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[1].title, "Warning");
  EXPECT_EQ(answerer.seen()[1].text, "Point must be Registered before chips can be saved.");
  // A template given later brings registration.
  EXPECT_TRUE(e->setTemplateFile(scripted(1)));
  button(e.get(), "Register")->click();
  // Null because the button now reads "Undo Registration", which shows that the registration
  // worked.
  EXPECT_EQ(button(e.get(), "Register"), nullptr);
}


// Walks through combinations of registration, locks, left saving and equal serial numbers. The
// right measure is handled before the left, so the place of a lock decides how much has been
// written when the save stops.
TEST_F(ControlPointRegistrationTest, SavingWritesTheMeasuresInItsOrderAndStopsAtALock) {
  const QString user = Application::UserName();
  // The first six flags set up a case and the rest say what must come out. A null warning means
  // that no box may appear; saved counts the measureSaved signals.
  struct Case {
    const char *name;
    bool registered;
    bool zoomAfter;
    bool rightLocked;
    bool leftLocked;
    bool allowLeft;
    bool sameSerial;
    // What comes out.
    int saved;
    const char *warning;
    bool rightWritten;
    bool rightRegistered;
    bool leftWritten;
    bool leftCopied;
  };
  const char *const rightLocked =
      "The right measure is locked.  You must first unlock the measure by clicking the check "
      "box above labeled \"Edit Lock Measure\".";
  const char *const leftLocked =
      "The left measure is locked.  You must first unlock the measure by clicking the check "
      "box above labeled \"Edit Lock Measure\".";
  // A locked right measure stops everything. A locked left one stops the save only after the right
  // has been written, so the right changes although no signal is sent. The left lock does not
  // matter when the left is not to be saved, and with equal serial numbers the left becomes a copy
  // of the right even if left saving is off.
  const Case cases[] = {
      {"moved by hand", false, false, false, false, false, false, 1, nullptr, true, false, false,
       false},
      {"registered", true, false, false, false, false, false, 1, nullptr, true, true, false,
       false},
      {"registration dropped by a zoom", true, true, false, false, false, false, 1, nullptr,
       true, false, false, false},
      {"right locked", true, false, true, false, true, false, 0, rightLocked, false, false,
       false, false},
      {"left written too", false, false, false, false, true, false, 1, nullptr, true, false,
       true, false},
      {"left locked", true, false, false, true, true, false, 0, leftLocked, true, true, false,
       false},
      {"left locked but not saved", false, false, false, true, false, false, 1, nullptr, true,
       false, false, false},
      {"same image", true, false, false, false, false, true, 1, nullptr, true, true, false,
       true},
      {"same image, left locked", false, false, false, true, true, true, 0, leftLocked, true,
       false, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ControlMeasure l, r;
    l.SetCubeSerialNumber("left");
    l.SetCoordinate(30, 30);
    r.SetCubeSerialNumber(c.sameSerial ? "left" : "right");
    r.SetCoordinate(30, 30);
    // Old values that show what a save does: the fit of 0.5 becomes 0.25 after a registration and
    // disappears after a move by hand, the pixel shift stays, and the chooser name is replaced.
    for (ControlMeasure *m : {&l, &r}) {
      m->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, 0.5));
      m->SetLogData(ControlMeasureLogData(ControlMeasureLogData::PixelShift, 3.0));
      m->SetChooserName("earlier");
    }
    // Copies taken before any editing, for comparing a whole measure that must stay untouched.
    const ControlMeasure leftBefore(l), rightBefore(r);

    ControlPointEdit *e = new ControlPointEdit(nullptr, host.get(), c.allowLeft, false);
    e->setTemplateFile(scripted(1));
    e->setLeftMeasure(&l, &leftCube, "P1");
    e->setRightMeasure(&r, &rightCube, "P1");
    if (c.allowLeft) e->findChildren<QToolButton *>()[4]->click();  // the left Down
    if (c.registered) {
      button(e, "Register")->click();
    }
    else {
      view(e, false)->panRight();
    }
    // The zoom drops the registration but leaves the view at (32, 27), so that position is then
    // saved as one set by hand.
    if (c.zoomAfter) view(e, false)->zoomIn();
    // Taken just before the save, as the positions that must end up in the measures.
    const double rightSample = view(e, false)->tackSample(), rightLine = view(e, false)->tackLine();
    const double leftLine = view(e, true)->tackLine();
    // Set after the measures are loaded: the warnings show that the lock is looked at when saving,
    // not when loading.
    l.SetEditLock(c.leftLocked);
    r.SetEditLock(c.rightLocked);

    QSignalSpy saved(e, &ControlPointEdit::measureSaved);
    ModalAnswerer answerer("save");
    if (c.warning) answerer.answer("OK");
    button(e, c.allowLeft ? "Save Measures" : "Save Measure")->click();
    EXPECT_EQ(saved.count(), c.saved);
    if (c.warning) {
      ASSERT_EQ(answerer.seen().size(), 1u);
      EXPECT_EQ(answerer.seen()[0].title, "Warning");
      EXPECT_EQ(answerer.seen()[0].text, c.warning);
    }
    else {
      EXPECT_TRUE(answerer.seen().empty());
    }
    // The button stays red when the save was stopped, even if the right measure has been written
    // by then.
    EXPECT_EQ(saveIsRed(e), c.saved == 0);

    // The copy was taken unlocked, so the lock is removed first and cannot make the comparison
    // fail.
    r.SetEditLock(false);
    if (!c.rightWritten) {
      EXPECT_TRUE(r == rightBefore);
    }
    else {
      EXPECT_EQ(r.GetSample(), rightSample);
      EXPECT_EQ(r.GetLine(), rightLine);
      EXPECT_FALSE(r.GetDateTime().isEmpty());
      EXPECT_TRUE(r.HasLogData(ControlMeasureLogData::PixelShift));
      if (c.rightRegistered) {
        EXPECT_EQ(r.GetType(), ControlMeasure::RegisteredSubPixel);
        EXPECT_EQ(r.GetChooserName(), "Application ptedit");
        EXPECT_EQ(r.GetAprioriSample(), 30.0);
        EXPECT_EQ(r.GetAprioriLine(), 30.0);
        EXPECT_EQ(r.GetLogData(ControlMeasureLogData::GoodnessOfFit).GetNumericalValue(), 0.25);
        EXPECT_TRUE(r.HasLogData(ControlMeasureLogData::MinimumPixelZScore));
        EXPECT_TRUE(r.HasLogData(ControlMeasureLogData::MaximumPixelZScore));
      }
      else {
        EXPECT_EQ(r.GetType(), ControlMeasure::Manual);
        EXPECT_EQ(r.GetChooserName(), user);
        EXPECT_FALSE(r.HasLogData(ControlMeasureLogData::GoodnessOfFit));
        // No registration took place, so no a priori position was ever set.
        EXPECT_EQ(r.GetAprioriSample(), Null);
      }
    }

    l.SetEditLock(false);
    // The copy takes in the whole measure, and the left view moves to the new position as well.
    if (c.leftCopied) {
      EXPECT_TRUE(l == r);
      EXPECT_DOUBLE_EQ(view(e, true)->tackSample(), r.GetSample());
    }
    else if (c.leftWritten) {
      EXPECT_EQ(l.GetLine(), leftLine);
      EXPECT_EQ(l.GetLine(), 31.0);
      EXPECT_EQ(l.GetType(), ControlMeasure::Manual);
      EXPECT_EQ(l.GetChooserName(), user);
    }
    else {
      EXPECT_TRUE(l == leftBefore);
    }
    delete e;
  }
}


// A side can lose its cube because the owner releases it or because loading a new one throws. In
// both cases registering and saving must do nothing and raise no box.
TEST_F(ControlPointRegistrationTest, ASideThatShowsNoCubeIsNeitherRegisteredNorSaved) {
  // Maps, so that the editor with geometry can show them; and a cube without geometry.
  Cube coarse, fine, plain;
  coarse.open(mapCube(folder.filePath("coarse.cub"), 20), "r");
  fine.open(mapCube(folder.filePath("fine.cub"), 40), "r");
  plain.open(writeCube(folder.filePath("plain.cub"), 50, 50, [](int, int) { return 1.0; }), "r");
  const struct {
    const char *name;
    bool geometry;
  } cases[] = {{"the owner released the cubes", false},
               {"the new right cube has no geometry", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ControlMeasure l, r, onPlain;
    l.SetCubeSerialNumber("coarse");
    l.SetCoordinate(100, 100);
    r.SetCubeSerialNumber("fine");
    r.SetCoordinate(200, 200);
    onPlain.SetCubeSerialNumber("plain");
    onPlain.SetCoordinate(10, 10);
    std::unique_ptr<ControlPointEdit> e(
        new ControlPointEdit(nullptr, host.get(), true, c.geometry));
    ASSERT_TRUE(e->setTemplateFile(scripted(1)));
    e->setLeftMeasure(&l, &coarse, "P1");
    e->setRightMeasure(&r, &fine, "P1");
    // Points to the measure whose side shows no cube, which is the one that must stay unchanged.
    ControlMeasure *unshown = &r;
    if (c.geometry) {
      // The editor has already shown a good right cube when this call throws, so a leftover of
      // that earlier state would show up in the checks below.
      EXPECT_THROW(e->setRightMeasure(&onPlain, &plain, "P1"), IException);
      unshown = &onPlain;
    }
    else {
      e->releaseCubes();
    }
    const ControlMeasure before(*unshown);

    ModalAnswerer answerer("unshown");
    // No answer is queued, since neither this click nor the save below may raise a box.
    button(e.get(), "Register")->click();
    EXPECT_TRUE(answerer.seen().empty());
    // Asks whether the box would be visible if the editor were, so the result does not depend on
    // the editor being on screen.
    EXPECT_FALSE(resultBox(e.get())->isVisibleTo(e.get()));
    EXPECT_NE(button(e.get(), "Register"), nullptr);
    button(e.get(), "Save Measures")->click();
    EXPECT_TRUE(*unshown == before);
    EXPECT_EQ(unshown->GetSample(), before.GetSample());
    EXPECT_TRUE(answerer.seen().empty());
  }
}


TEST_F(ControlPointRegistrationTest, SavedChipsAreNamedInTheWorkingFolderAndShownInTheViewer) {
  RecorderScript viewer(TestEnvironment::instance().taviRoot() + "/bin/cubescope");
  TemporaryFolder work;
  CurrentFolder here(work.path());
  // The fractions show that file names cut coordinates and do not round them: 30.7, 29.2, 28.9 and
  // 31.9 give 30_29_28_31, where rounding would give 31_29_29_32.
  left.SetCoordinate(30.7, 29.2);
  right.SetCoordinate(28.9, 31.9);

  ModalAnswerer answerer("chips");
  answerer.answer("OK");
  ControlPointEdit *e = editor(scripted(1), true, "P 12");
  // Nothing has been registered yet, so this must warn and leave the folder empty.
  e->saveChips();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "Point must be Registered before chips can be saved.");
  EXPECT_TRUE(QDir(work.path()).entryList(QDir::Files).isEmpty());

  struct Case {
    const char *pointId;
    bool gradient;
    QString base;
  };
  // Spaces, slashes and backslashes in the id each become an underscore, while dots stay. The
  // gradient case comes last because its template remains in the editor.
  const Case cases[] = {
      {"P 12", false, "P_12_30_29_28_31_"},
      // Separators in the id never reach another folder.
      {"../x/y\\z", false, ".._x_y_z_30_29_28_31_"},
      // Under a gradient filter the filtered chips are written.
      {"G 12", true, "G_12_30_29_28_31_"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pointId);
    if (c.gradient) {
      // Without its edge a 5 x 5 pattern keeps 3 x 3 = 9 of 25 values, or 36 percent, which passes
      // a ValidPercent of 30 but would fail the usual 50.
      EXPECT_TRUE(e->setTemplateFile(
          // The filter leaves the pattern's edge pixels without values.
          scripted(1, "    SampleOffset = 2\n    LineOffset = -3\n    Gradient = Sobel\n",
                   "    ValidPercent = 30\n    MinimumZScore = 0.5\n")));
    }
    // Hands over the new point id and clears the previous registration, so the button reads
    // "Register" again for the lookup that follows.
    e->setRightMeasure(&right, &rightCube, c.pointId);
    button(e, "Register")->click();
    // Removes the record of the previous case; otherwise the wait below could end at once on the
    // old call.
    QFile::remove(viewer.argvFile());
    e->saveChips();
    const QStringList names = {c.base + "Search.cub", c.base + "Pattern.cub", c.base + "Fit.cub"};
    for (const QString &name : names) {
      EXPECT_TRUE(QFileInfo::exists(work.path() + "/" + name)) << name.toStdString();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.wasRun(); }, 10000));
    // The viewer gets the bare file names, in the order search, pattern, fit.
    EXPECT_EQ(viewer.arguments(), names);
    Cube search, pattern;
    search.open(names[0], "r");
    pattern.open(names[1], "r");
    EXPECT_EQ(search.sampleCount(), 15);
    EXPECT_EQ(pattern.lineCount(), 5);
    // The plain search chip holds the ramp s + 2 l about (28.9, 31.9);
    // the filtered one its gradient.
    const std::vector<double> values = readValues(names[0]);
    // The middle value should be near 28.9 + 63.8 = 92.7. The margin of 1 allows for a whole
    // pixel, since (29, 32) gives 29 + 64 = 93. For the gradient case the comparison must be
    // false.
    EXPECT_EQ(std::fabs(values[7 * 15 + 7] - (28.9 + 2 * 31.9)) < 1.0, !c.gradient)
        << values[7 * 15 + 7];
  }
  EXPECT_FALSE(QFileInfo::exists("../x/y\\z_30_29_28_31_Search.cub"));
  // Three cases with three chips each. The hidden filter is needed because the names from the
  // second case begin with a dot.
  EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).size(), 9);
  EXPECT_EQ(answerer.seen().size(), 1u);

  // A new left measure keeps the attempt; only a new right measure forgets it.
  e->setLeftMeasure(&left, &leftCube, "K 1");
  e->saveChips();
  EXPECT_TRUE(QFileInfo::exists("K_1_30_29_28_31_Fit.cub"));
  e->setRightMeasure(&right, &rightCube, "K 2");
  answerer.answer("OK");
  e->saveChips();
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[1].text, "Point must be Registered before chips can be saved.");
}
