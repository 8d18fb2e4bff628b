/*
 * Checks how the delegates of the point and measure tables turn a column into an editor, fill it
 * and save it. The fixture builds a one-point network and wraps the point and its second measure
 * in table items. A test asks a delegate for a widget by column title, loads it with readData,
 * from the item or from typed text, and then reads the widget back or passes it to saveData. The
 * questions raised before a write are checked as plain strings from the table models, then as the
 * dialog that saveData opens. The tests change the network's point directly, so the order of steps
 * inside a test matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QComboBox>
#include <QLineEdit>

#include "AbstractMeasureItem.h"
#include "AbstractPointItem.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "EditorNetworks.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MeasureLeafItem.h"
#include "MeasureTableDelegate.h"
#include "MeasureTableModel.h"
#include "ModalAnswerer.h"
#include "PointParentItem.h"
#include "PointTableDelegate.h"
#include "PointTableModel.h"
#include "SurfacePoint.h"
#include "TableColumn.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  //! What a delegate's editor shows: the combo box's entries and choice, or a line edit's text.
  struct Shown {
    // Stays empty for a line edit, which is how the table of cases tells the two editor kinds
    // apart.
    QStringList entries;
    QString current;
  };

  // The cast picks the branch: qobject_cast gives null for anything but a combo box, and what
  // remains is taken to be a line edit without a check. A delegate that returns a third kind of
  // widget needs its own branch here.
  Shown shownBy(QWidget *editor) {
    if (QComboBox *combo = qobject_cast<QComboBox *>(editor)) {
      QStringList entries;
      for (int i = 0; i < combo->count(); i++) entries << combo->itemText(i);
      return {entries, combo->currentText()};
    }
    return {QStringList(), static_cast<QLineEdit *>(editor)->text()};
  }

  /**
   * P1, Free, chooser "surveyor", a priori surface point from the Basemap,
   * measures on Alpha (its reference), Beta and Gamma, the second of
   * them a candidate; the network's target is Mars.
   */
  class Delegates : public ::testing::Test {
    protected:
      // The chooser, type and source are given values the editor cases can recognise: Free and
      // Basemap are not the first entries of their lists, so a combo box left at its first entry
      // would fail. Measure 1 is Beta, because indexes start at 0 with Alpha.
      void SetUp() override {
        useEnglishNumbers();
        m_network = editorNetwork(1, {"Alpha", "Beta", "Gamma"}, "Mars");
        m_point = m_network->GetPoint(0);
        m_point->SetType(ControlPoint::Free);
        m_point->SetChooserName("surveyor");
        m_point->SetAprioriSurfacePointSource(ControlPoint::SurfacePointSource::Basemap);
        m_pointItem.reset(new PointParentItem(m_point, 7));
        m_measureItem.reset(new MeasureLeafItem(m_point->GetMeasure(1), 7));
      }

      // Returns what the editor shows after loading. byTyping picks the readData overload and
      // cannot be inferred from the text, since an empty typed string is a case of its own:
      // "Ignored" with "" typed expects "No".
      Shown pointEditor(const QString &title, const QString &typed = QString(),
                        bool byTyping = false) {
        TableColumn column(title, false, false);
        // The widget is owned here and deleted on return, so shownBy hands back copies of its
        // texts.
        std::unique_ptr<QWidget> editor(m_pointDelegate.getWidget(&column));
        if (byTyping) {
          m_pointDelegate.readData(editor.get(), m_pointItem.get(), &column, typed);
        }
        else {
          m_pointDelegate.readData(editor.get(), m_pointItem.get(), &column);
        }
        return shownBy(editor.get());
      }

      // The same path as pointEditor, through the measure delegate and the item for Beta.
      Shown measureEditor(const QString &title, const QString &typed = QString(),
                          bool byTyping = false) {
        TableColumn column(title, false, false);
        std::unique_ptr<QWidget> editor(m_measureDelegate.getWidget(&column));
        if (byTyping) {
          m_measureDelegate.readData(editor.get(), m_measureItem.get(), &column, typed);
        }
        else {
          m_measureDelegate.readData(editor.get(), m_measureItem.get(), &column);
        }
        return shownBy(editor.get());
      }

      // Declared before the items, so it is destroyed after them; they are built on a point and a
      // measure that belong to it.
      std::unique_ptr<ControlNet> m_network;
      // Borrowed from m_network; must not be deleted.
      ControlPoint *m_point = nullptr;
      std::unique_ptr<PointParentItem> m_pointItem;
      std::unique_ptr<MeasureLeafItem> m_measureItem;
      PointTableDelegate m_pointDelegate;
      MeasureTableDelegate m_measureDelegate;
  };
}

// column, current value, typed text -> the editor and its choice.
TEST_F(Delegates, EditorsPerColumnAndTheirFirstChoice) {
  // The order counts, both because the lists are compared entry by entry and because the first
  // match wins: "f" gives Fixed although the point is Free.
  const QStringList types = {"Fixed", "Constrained", "Free"};
  const QStringList yesNo = {"Yes", "No"};
  // Basemap stands before BundleSolution, so "b" expects Basemap, and it takes "bu" to reach
  // BundleSolution.
  const QStringList sources = {"None", "User", "AverageOfMeasures", "Reference", "Basemap",
                               "BundleSolution"};
  const struct {
    // True sends the case to the point delegate, false to the measure delegate.
    bool point;
    const char *title;
    bool byTyping;
    // Has no effect on the editor when byTyping is false; it then only appears in the trace.
    const char *typed;
    QStringList entries;
    const char *current;
  } cases[] = {
      {true, "Point Type", false, "", types, "Free"},
      {true, "Point Type", true, "f", types, "Fixed"},
      {true, "Point Type", true, "C", types, "Constrained"},
      {true, "Edit Lock", false, "", yesNo, "No"},
      {true, "Edit Lock", true, "y", yesNo, "Yes"},
      {true, "Edit Lock", true, "x", yesNo, "No"},
      {true, "Ignored", true, "n", yesNo, "No"},
      {true, "Reference", false, "", {"Alpha", "Beta", "Gamma"}, "Alpha"},
      {true, "Reference", true, "g", {"Alpha", "Beta", "Gamma"}, "Gamma"},
      {true, "A Priori SP Source", false, "", sources, "Basemap"},
      {true, "A Priori SP Source", true, "b", sources, "Basemap"},
      {true, "A Priori SP Source", true, "bu", sources, "BundleSolution"},
      {true, "A Priori Radius Source", false, "",
       {"None", "User", "AverageOfMeasures", "Ellipsoid", "DEM", "BundleSolution"}, "None"},
      {true, "Chooser Name", false, "", {}, "surveyor"},
      {true, "Chooser Name", true, "z", {}, "z"},
      {false, "Edit Locked", false, "", yesNo, "No"},
      {false, "Edit Locked", true, "y", yesNo, "Yes"},
      {false, "Edit Locked", true, "x", yesNo, "No"},
      {false, "Ignored", true, "Y", yesNo, "Yes"},
      {false, "Ignored", true, "", yesNo, "No"},
      {false, "Measure Type", false, "", {"Candidate", "Manual", "RegisteredPixel",
                                         "RegisteredSubPixel"}, "Candidate"},
      {false, "Measure Type", true, "r", {"Candidate", "Manual", "RegisteredPixel",
                                         "RegisteredSubPixel"}, "RegisteredPixel"},
      {false, "Sample Sigma", false, "", {}, "NULL"},
      {false, "Line", true, "7", {}, "7"},
  };
  for (const auto &entry : cases) {
    // Names the column and the typed text in a failure, as all cases share the same two checks.
    SCOPED_TRACE(QString("%1 <- %2").arg(entry.title, entry.typed).toStdString());
    const Shown shown = entry.point ? pointEditor(entry.title, entry.typed, entry.byTyping)
                                    : measureEditor(entry.title, entry.typed, entry.byTyping);
    EXPECT_EQ(entry.entries, shown.entries);
    EXPECT_EQ(entry.current, shown.current);
  }
}

// Only a locked row going to "no", or a first value of a group whose three
// values are all missing, asks; "null" never does.
TEST_F(Delegates, TheQuestionsBeforeACellIsWritten) {
  const QString unlock = "Are you sure you want to unlock control point [P1] for editing?";
  const QString position =
      "Some of the a priori surface point values are currently null. The surface point lat and "
      "lon will be set to 0 if they are null, and the radius will be set to 10,000 if it is "
      "null. Is this okay?";
  const QString sigmas = "The sigma values are currently null. The other sigmas will be set to "
                         "10,000, which currently represents 'free'. Is this okay?";
  // Needs no widget: it returns the question for writing the value into that column, and an empty
  // string means the write would not ask. It reads the point as it is at the moment of the call,
  // so the edits between the checks below take effect.
  auto question = [&](const char *title, const char *value) {
    TableColumn column(title, false, false);
    return PointTableModel::getPointWarningMessage(m_pointItem.get(), &column, value);
  };

  m_point->SetEditLock(true);
  EXPECT_EQ(unlock, question("Edit Lock", "No"));
  EXPECT_EQ(unlock, question("Edit Lock", "no"));
  EXPECT_EQ("", question("Edit Lock", "Yes"));
  // With the lock off, the same "no" changes nothing and must not ask.
  m_point->SetEditLock(false);
  EXPECT_EQ("", question("Edit Lock", "no"));

  EXPECT_EQ(position, question("A Priori SP Lat", "12"));
  EXPECT_EQ(position, question("A Priori SP Radius", "12"));
  EXPECT_EQ("", question("A Priori SP Lat", "NULL"));
  EXPECT_EQ(sigmas, question("A Priori SP Lat Sigma", "12.5"));
  EXPECT_EQ("", question("A Priori SP Lon Sigma", "null"));
  EXPECT_EQ("", question("Chooser Name", "x"));

  // Latitude, longitude and radius now have values, which ends the position question, but the
  // sigmas are still missing and keep asking. The two groups are judged separately.
  m_point->SetAprioriSurfacePoint(SurfacePoint(Latitude(5.0, Angle::Degrees),
                                               Longitude(6.0, Angle::Degrees),
                                               Distance(3390000.0, Distance::Meters)));
  EXPECT_EQ("", question("A Priori SP Lon", "12"));
  EXPECT_EQ(sigmas, question("A Priori SP Radius Sigma", "12"));
  // A local copy: the sigmas reach the point only when the copy is set back.
  SurfacePoint withSigmas = m_point->GetAprioriSurfacePoint();
  withSigmas.SetSphericalSigmasDistance(Distance(1.0, Distance::Meters),
                                        Distance(2.0, Distance::Meters),
                                        Distance(3.0, Distance::Meters));
  m_point->SetAprioriSurfacePoint(withSigmas);
  EXPECT_EQ("", question("A Priori SP Radius Sigma", "12"));

  TableColumn locked("Edit Locked", false, false);
  // This is the measure behind m_measureItem, so the item sees the lock.
  m_point->GetMeasure(1)->SetEditLock(true);
  EXPECT_EQ("Are you sure you want to unlock control measure [Beta] in point [P1] for editing?",
            MeasureTableModel::getMeasureWarningMessage(m_measureItem.get(), &locked, "No"));
  EXPECT_EQ("", MeasureTableModel::getMeasureWarningMessage(m_measureItem.get(), &locked, "Yes"));
  // The measure is still locked here; "no" asks only in the lock column.
  TableColumn type("Measure Type", false, false);
  EXPECT_EQ("", MeasureTableModel::getMeasureWarningMessage(m_measureItem.get(), &type, "no"));
}

// One editor holding "No" is saved twice, refused first and then accepted, which shows that the
// answer alone decides whether the point changes. Columns that ask nothing are then written
// directly.
TEST_F(Delegates, SavingAsksAndWritesThroughTheItem) {
  TableColumn lock("Edit Lock", false, false);
  m_point->SetEditLock(true);
  std::unique_ptr<QWidget> editor(m_pointDelegate.getWidget(&lock));
  // Typing "n" selects "No" while the point is locked, so saving means unlocking.
  m_pointDelegate.readData(editor.get(), m_pointItem.get(), &lock, "n");
  {
    ModalAnswerer answerer("changeCell");
    // Queued before saveData because the question is put and answered inside that call.
    answerer.answer("No");
    m_pointDelegate.saveData(editor.get(), m_pointItem.get(), &lock);
    // Must stop the test on failure, since the next lines index the first dialog.
    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ("Change cell?", answerer.seen()[0].title);
    EXPECT_EQ("Are you sure you want to unlock control point [P1] for editing?",
              answerer.seen()[0].text);
    // The ampersands are Qt's mnemonic markers and part of the button text.
    EXPECT_EQ(QStringList({"&Yes", "&No"}), answerer.seen()[0].buttons);
  }
  EXPECT_TRUE(m_point->IsEditLocked());
  {
    ModalAnswerer answerer;
    answerer.answer("Yes");
    m_pointDelegate.saveData(editor.get(), m_pointItem.get(), &lock);
    // Nothing left pending proves that the question was asked again and took the answer.
    EXPECT_EQ(0, answerer.pending());
  }
  EXPECT_FALSE(m_point->IsEditLocked());

  TableColumn chooser("Chooser Name", false, false);
  std::unique_ptr<QWidget> text(m_pointDelegate.getWidget(&chooser));
  m_pointDelegate.readData(text.get(), m_pointItem.get(), &chooser, "someone");
  {
    // Has no answer queued; it is there to record that no dialog appeared.
    ModalAnswerer answerer;
    m_pointDelegate.saveData(text.get(), m_pointItem.get(), &chooser);
    EXPECT_TRUE(answerer.seen().empty());
  }
  EXPECT_EQ("someone", m_point->GetChooserName());

  TableColumn type("Measure Type", false, false);
  std::unique_ptr<QWidget> combo(m_measureDelegate.getWidget(&type));
  // "m" selects Manual, which differs from the Candidate that Beta starts with, so the check below
  // can only pass if the save wrote it.
  m_measureDelegate.readData(combo.get(), m_measureItem.get(), &type, "m");
  m_measureDelegate.saveData(combo.get(), m_measureItem.get(), &type);
  EXPECT_EQ(ControlMeasure::Manual, m_point->GetMeasure(1)->GetType());

  // The item's own refusals reach the caller.
  TableColumn latitude("A Priori SP Lat", false, false);
  std::unique_ptr<QWidget> line(m_pointDelegate.getWidget(&latitude));
  // "null" raises no question, so the save goes straight to the item and its error comes out of
  // saveData.
  m_pointDelegate.readData(line.get(), m_pointItem.get(), &latitude, "null");
  expectError([&]() { m_pointDelegate.saveData(line.get(), m_pointItem.get(), &latitude); },
              IException::UserError, "Latitude, longitude, or radius is an invalid value.");
}
