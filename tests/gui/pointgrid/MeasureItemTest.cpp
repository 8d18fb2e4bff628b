/*
 * Checks the tree items that stand for a measure or an image: what they show under a column title,
 * what setData() writes, which cells are editable and what deleteSource() does. EditedMeasure
 * supplies a measure with known values, and the edit and lock cases build a new one each time, so
 * no change reaches the next case. Values are compared mostly as the strings an item shows. Items
 * can outlive what they stand for: once the measure, or the network behind an image, is gone, they
 * answer with null pointers and empty text.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "AbstractMeasureItem.h"
#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "EditorNetworks.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "ImageLeafItem.h"
#include "ImageParentItem.h"
#include "MeasureLeafItem.h"
#include "PointLeafItem.h"
#include "TableColumn.h"
#include "TableColumnList.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  enum class Lock { None, Measure, Point };

  /**
   * The second measure (on "S2") of P1 in a two-point network, every value
   * set; the first measure is the point's reference.
   */
  class EditedMeasure {
    public:
      explicit EditedMeasure(Lock lock = Lock::None, bool ignored = false)
          : m_network(twoPointNetwork()), m_point(m_network->GetPoint(0)),
            m_measure(m_point->GetMeasure(1)) {
        m_measure->SetType(ControlMeasure::RegisteredSubPixel);
        m_measure->SetAprioriSample(9.5);
        m_measure->SetAprioriLine(20.5);
        m_measure->SetSampleSigma(0.5);
        m_measure->SetLineSigma(0.25);
        m_measure->SetDiameter(3.0);
        // The shown residual magnitude is the length of this vector: the square root of 0.09 +
        // 0.16 is 0.5.
        m_measure->SetResidual(0.3, 0.4);
        m_measure->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, 0.9));
        m_measure->SetLogData(
            ControlMeasureLogData(ControlMeasureLogData::MaximumPixelZScore, 2.5));
        m_measure->SetRejected(true);
        m_measure->SetIgnored(ignored);
        // The locks go on last, after the values above, so that nothing is set on a measure or
        // point that is already locked.
        m_measure->SetEditLock(lock == Lock::Measure);
        m_point->SetEditLock(lock == Lock::Point);
      }

      ControlPoint *point() { return m_point; }
      ControlMeasure *measure() { return m_measure; }
      ControlNet &network() { return *m_network; }

    private:
      // The order of these members matters, because the constructor initialises them in it: the
      // point is looked up in the network and the measure in the point. Both pointers depend on
      // the network staying alive.
      std::unique_ptr<ControlNet> m_network;
      ControlPoint *m_point;
      ControlMeasure *m_measure;
  };

  class MeasureItems : public ::testing::Test {
    protected:
      // The expected strings use a decimal point and a comma between thousands, as in
      // "1,200.000000".
      void SetUp() override {
        useEnglishNumbers();
      }
  };
}

TEST_F(MeasureItems, TheColumnsAndTheirFlags) {
  std::unique_ptr<TableColumnList> columns(AbstractMeasureItem::createColumns());
  ASSERT_EQ(23, columns->size());
  QStringList writable, structure;
  for (int i = 0; i < columns->size(); i++) {
    TableColumn *column = (*columns)[i];
    // The cast ties position to enum value: the list must hold the columns in the order of the
    // enum.
    EXPECT_EQ(AbstractMeasureItem::getColumnName(AbstractMeasureItem::Column(i)),
              column->getTitle());
    if (!column->isReadOnly()) writable << column->getTitle();
    if (column->hasNetworkStructureEffect()) structure << column->getTitle();
  }
  // These flags describe the table column, not setData(), which also writes to titles missing
  // here, such as "Sample" or "Goodness of Fit".
  EXPECT_EQ(QStringList({"Edit Locked", "Ignored", "Measure Type", "Sample Sigma", "Line Sigma",
                         "Diameter"}),
            writable);
  EXPECT_EQ(QStringList({"Image ID", "Ignored", "Reference"}), structure);
  // Valid values are 0 to 22. One past the end gives no name and no error, while an unknown title
  // throws. Titles are matched by case: "Image ID" exists, "image id" does not.
  EXPECT_EQ("", AbstractMeasureItem::getColumnName(AbstractMeasureItem::Column(23)));
  expectError([]() { AbstractMeasureItem::getColumn("image id"); }, IException::ProgrammerError,
              "Column title [image id] does not match any of the defined column types");
  // The unique_ptr frees just the list, so the columns are deleted one by one.
  for (int i = 0; i < columns->size(); i++) delete (*columns)[i];
}

TEST_F(MeasureItems, EveryColumnShowsItsValue) {
  EditedMeasure edited;
  MeasureLeafItem item(edited.measure(), 7);
  MeasureLeafItem reference(edited.point()->GetMeasure(0), 7);
  const struct {
    const char *title;
    const char *shown;
  } cells[] = {{"Point ID", "P1"},
               {"Image ID", "S2"},
               {"Sample", "11.000000"},
               {"Line", "21.000000"},
               {"Edit Locked", "No"},
               {"Ignored", "No"},
               {"Reference", "No"},
               {"Measure Type", "RegisteredSubPixel"},
               {"Obsolete_Eccentricity", "NULL"},
               {"Goodness of Fit", "0.900000"},
               {"Minimum Pixel Z-Score", "NULL"},
               {"Maximum Pixel Z-Score", "2.500000"},
               {"Sample Shift", "1.500000"},
               {"Line Shift", "0.500000"},
               {"Sample Sigma", "0.500000"},
               {"Line Sigma", "0.250000"},
               {"A Priori Sample", "9.500000"},
               {"A Priori Line", "20.500000"},
               {"Diameter", "3.000000"},
               {"Rejected by Trueup", "Yes"},
               {"Residual Sample", "0.300000"},
               {"Residual Line", "0.400000"},
               {"Residual Magnitude", "0.500000"}};
  // A column added to the enum needs a row in the table above, or the test stops here.
  ASSERT_EQ(AbstractMeasureItem::COLS, int(sizeof(cells) / sizeof(cells[0])));
  for (const auto &cell : cells) {
    SCOPED_TRACE(cell.title);
    EXPECT_EQ(cell.shown, item.getFormattedData(cell.title));
    const AbstractMeasureItem::Column column = AbstractMeasureItem::getColumn(cell.title);
    // Relies on the enum order: from Obsolete_Eccentricity on the columns are numbers, apart from
    // the rejection flag, and before it just Sample and Line are. A number shown as "NULL" still
    // has to come as a double.
    const bool numeric = column == AbstractMeasureItem::Sample ||
                         column == AbstractMeasureItem::Line ||
                         (column >= AbstractMeasureItem::Obsolete_Eccentricity &&
                          column != AbstractMeasureItem::TrueupRejected);
    EXPECT_EQ(numeric ? QVariant::Double : QVariant::String, item.getData(cell.title).type());
  }
  EXPECT_EQ("S2", item.getFormattedData());
  EXPECT_EQ("Yes", reference.getFormattedData("Reference"));
  EXPECT_EQ(AbstractTreeItem::Measure, item.getPointerType());
  EXPECT_TRUE(item.hasMeasure(edited.measure()));
  EXPECT_FALSE(item.hasMeasure(edited.point()->GetMeasure(0)));
}

TEST_F(MeasureItems, EditsWriteThroughTheMeasure) {
  using Cells = QList<QPair<QString, QString>>;
  // One row is one edit: title and typed text go to setData(), then the cells in after are read
  // back. Where values are set in pairs the partner is listed too, so a new Sample must leave Line
  // at 21. For Ignored the words are case-sensitive: "yes" leaves an unignored measure as it is,
  // and "no" an ignored one. "null" is taken in lower and upper case. From "Rejected by Trueup"
  // on, the rows show cells that keep their value without an error.
  const struct {
    const char *title;
    bool ignored;
    Lock lock;
    const char *typed;
    Cells after;
    QString error;
  } edits[] = {
      {"Ignored", false, Lock::None, "Yes", {{"Ignored", "Yes"}}, ""},
      {"Ignored", false, Lock::None, "yes", {{"Ignored", "No"}}, ""},
      {"Ignored", true, Lock::None, "No", {{"Ignored", "No"}}, ""},
      {"Ignored", true, Lock::None, "no", {{"Ignored", "Yes"}}, ""},
      {"Edit Locked", false, Lock::None, "Yes", {{"Edit Locked", "Yes"}}, ""},
      {"Edit Locked", false, Lock::Measure, "yes", {{"Edit Locked", "No"}}, ""},
      {"Goodness of Fit", false, Lock::None, "null", {{"Goodness of Fit", "NULL"}}, ""},
      {"Goodness of Fit", false, Lock::None, "0.75", {{"Goodness of Fit", "0.750000"}}, ""},
      {"Goodness of Fit", false, Lock::None, "1,000", {{"Goodness of Fit", "0.000000"}}, ""},
      {"Obsolete_Eccentricity", false, Lock::None, "2", {{"Obsolete_Eccentricity", "2.000000"}},
       ""},
      {"Minimum Pixel Z-Score", false, Lock::None, "-1.5",
       {{"Minimum Pixel Z-Score", "-1.500000"}}, ""},
      {"Maximum Pixel Z-Score", false, Lock::None, "NULL", {{"Maximum Pixel Z-Score", "NULL"}},
       ""},
      {"Sample", false, Lock::None, "30", {{"Sample", "30.000000"}, {"Line", "21.000000"}}, ""},
      {"Line", false, Lock::None, "null", {{"Sample", "11.000000"}, {"Line", "NULL"}}, ""},
      {"Residual Line", false, Lock::None, "0.9",
       {{"Residual Sample", "0.300000"}, {"Residual Line", "0.900000"}}, ""},
      {"Residual Sample", false, Lock::None, "1,200",
       {{"Residual Sample", "1,200.000000"}, {"Residual Line", "0.400000"}}, ""},
      {"Measure Type", false, Lock::None, "manual", {{"Measure Type", "Manual"}}, ""},
      {"Measure Type", false, Lock::None, "bogus", {{"Measure Type", "RegisteredSubPixel"}},
       "String [bogus] can not be converted to a MeasureType"},
      {"Sample Sigma", false, Lock::None, "2", {{"Sample Sigma", "2.000000"}}, ""},
      {"Line Sigma", false, Lock::None, "null", {{"Line Sigma", "NULL"}}, ""},
      {"Diameter", false, Lock::None, "4.5", {{"Diameter", "4.500000"}}, ""},
      {"Diameter", false, Lock::Measure, "4.5", {{"Diameter", "3.000000"}}, ""},
      {"A Priori Sample", false, Lock::None, "8", {{"A Priori Sample", "8.000000"}}, ""},
      {"A Priori Line", false, Lock::None, "8", {{"A Priori Line", "8.000000"}}, ""},
      {"Rejected by Trueup", false, Lock::None, "No", {{"Rejected by Trueup", "Yes"}}, ""},
      {"Residual Magnitude", false, Lock::None, "7", {{"Residual Magnitude", "0.500000"}}, ""},
      {"Reference", false, Lock::None, "Yes", {{"Reference", "No"}}, ""},
      {"Point ID", false, Lock::None, "P9", {{"Point ID", "P1"}}, ""},
      {"Sample Shift", false, Lock::None, "1", {{"Sample Shift", "1.500000"}}, ""},
  };
  for (const auto &edit : edits) {
    SCOPED_TRACE(QString("%1 <- %2").arg(edit.title, edit.typed).toStdString());
    EditedMeasure edited(edit.lock, edit.ignored);
    MeasureLeafItem item(edited.measure(), 7);
    if (edit.error.isEmpty()) {
      item.setData(edit.title, edit.typed);
    }
    else {
      expectError([&]() { item.setData(edit.title, edit.typed); }, IException::ProgrammerError,
                  edit.error);
    }
    // Read back after a refused edit too: "bogus" throws and must leave the type at
    // RegisteredSubPixel.
    for (const auto &cell : edit.after) {
      EXPECT_EQ(cell.second, item.getFormattedData(cell.first)) << cell.first.toStdString();
    }
  }
}

// A locked measure of an unlocked point keeps its lock open; a locked point
// closes every cell of its measures.
TEST_F(MeasureItems, WhichCellsMayBeEdited) {
  const QStringList titles = {"Edit Locked", "Ignored", "Diameter", "Point ID"};
  const struct {
    Lock lock;
    QStringList editable;
  } cases[] = {{Lock::None, titles}, {Lock::Measure, {"Edit Locked"}}, {Lock::Point, {}}};
  for (const auto &entry : cases) {
    EditedMeasure edited(entry.lock);
    MeasureLeafItem item(edited.measure(), 7);
    QStringList editable;
    for (const QString &title : titles) {
      // The answer follows the locks, not the column's read-only flag: "Point ID" counts as
      // editable on an unlocked measure, although setData() leaves it unchanged.
      if (item.isDataEditable(title)) editable << title;
    }
    EXPECT_EQ(entry.editable, editable);
    expectError([&]() { item.isDataEditable("Point Type"); }, IException::ProgrammerError,
                "Column title [Point Type] does not match any of the defined column types");
  }
}

TEST_F(MeasureItems, DeletionIsRefusedForLocksAndEmptiesEveryItemOtherwise) {
  EditedMeasure pointLocked(Lock::Point);
  MeasureLeafItem pointLockedItem(pointLocked.measure(), 7);
  expectError([&]() { pointLockedItem.deleteSource(); }, IException::UserError,
              "Measures in point [P1] cannot be deleted because point is edit locked");

  EditedMeasure measureLocked(Lock::Measure);
  MeasureLeafItem measureLockedItem(measureLocked.measure(), 7);
  expectError([&]() { measureLockedItem.deleteSource(); }, IException::UserError,
              "Measure [S2] in point [P1] cannot be deleted because m_measure is edit locked");
  // The point has three measures, so the refused deletion removed nothing; the permitted one below
  // leaves two.
  EXPECT_EQ(3, measureLocked.point()->GetNumMeasures());

  EditedMeasure edited;
  MeasureLeafItem item(edited.measure(), 7);
  // A second item on the same measure. Deleting through the first must empty this one too, though
  // nothing here tells it, so that it does not keep a pointer to a deleted measure.
  MeasureLeafItem twin(edited.measure(), 7);
  item.deleteSource();
  EXPECT_EQ(2, edited.point()->GetNumMeasures());
  EXPECT_FALSE(edited.point()->HasSerialNumber("S2"));
  EXPECT_EQ(nullptr, item.getPointer());
  EXPECT_EQ(nullptr, twin.getPointer());
  EXPECT_EQ("", twin.getFormattedData());
  // Without its measure an item answers false, even for the column that stays editable under a
  // measure lock.
  EXPECT_FALSE(twin.isDataEditable("Edit Locked"));
}

TEST_F(MeasureItems, ImageItemsShowTheSerialNumberAndNothingElse) {
  std::unique_ptr<ControlNet> network = editorNetwork(2, {"S1", "S2"});
  // Gives S3 a point of its own, so that its node exists but belongs to neither the parent nor the
  // child item built below.
  network->AddPoint(new ControlPoint("P3"));
  network->GetPoint(2)->Add(editorMeasure("S3", 1.0, 1.0));
  ControlCubeGraphNode *s1 = network->getGraphNode("S1");
  ControlCubeGraphNode *s2 = network->getGraphNode("S2");
  ControlCubeGraphNode *s3 = network->getGraphNode("S3");

  ImageParentItem connections(s1, 7);
  connections.addChild(new ImageLeafItem(s2, 7, &connections));
  ImageParentItem points(s1, 7);
  points.addChild(new PointLeafItem(network->GetPoint(0), 7, &points));

  EXPECT_EQ("S1", connections.getFormattedData());
  EXPECT_EQ(AbstractTreeItem::ImageNode, connections.getPointerType());
  EXPECT_EQ(s1, connections.getPointer());
  // Unlike a measure item, an image item does not throw for an unknown title. Known and unknown
  // titles are treated alike: no data, not editable, and a write has no effect.
  for (const char *title : {"Point ID", "Image ID", "no such column"}) {
    EXPECT_FALSE(connections.getData(title).isValid());
    EXPECT_FALSE(connections.isDataEditable(title));
    connections.setData(title, "S9");
  }
  connections.deleteSource();
  EXPECT_EQ("S1", connections.getFormattedData());

  // hasNode() covers the item's own node and its child's, and S3 is neither. hasPoint() finds the
  // point through the leaf below the parent.
  EXPECT_TRUE(connections.hasNode(s1));
  EXPECT_TRUE(connections.hasNode(s2));
  EXPECT_FALSE(connections.hasNode(s3));
  EXPECT_TRUE(points.hasPoint(network->GetPoint(0)));
  EXPECT_FALSE(points.hasPoint(network->GetPoint(1)));

  // Destroys the graph nodes while the items live on. From here s1, s2 and s3 must not be used,
  // and parent and child both have to report null.
  network.reset();
  EXPECT_EQ("", connections.getFormattedData());
  EXPECT_EQ(nullptr, connections.getPointer());
  EXPECT_EQ(nullptr, connections.childAt(0)->getPointer());
}
