/*
 * Translates between a control measure and the titled text cells of the editor. A column title is
 * turned into a Column value through the shared column table, and a switch on that value picks the
 * measure's getter in getData() or its setter in setData(). The item holds a plain pointer to the
 * measure, and the methods that read or change the measure test it for null first. It is cleared
 * when the source is destroyed or just before deleteSource() hands the measure to its point for
 * deletion.
 */
#include "AbstractMeasureItem.h"

#include "CnetDisplayProperties.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlPoint.h"
#include "IException.h"
#include "ItemColumnTable.h"

namespace Tavi {
  namespace ZeruRir {
    namespace {
      // In enumerator order.
      const ItemColumnTable::Column Columns[AbstractMeasureItem::COLS] = {
          {"Point ID", true, false},
          {"Image ID", true, true},
          {"Sample", true, false},
          {"Line", true, false},
          {"Edit Locked", false, false},
          {"Ignored", false, true},
          {"Reference", true, true},
          {"Measure Type", false, false},
          {"Obsolete_Eccentricity", true, false},
          {"Goodness of Fit", true, false},
          {"Minimum Pixel Z-Score", true, false},
          {"Maximum Pixel Z-Score", true, false},
          {"Sample Shift", true, false},
          {"Line Shift", true, false},
          {"Sample Sigma", false, false},
          {"Line Sigma", false, false},
          {"A Priori Sample", true, false},
          {"A Priori Line", true, false},
          {"Diameter", false, false},
          {"Rejected by Trueup", true, false},
          {"Residual Sample", true, false},
          {"Residual Line", true, false},
          {"Residual Magnitude", true, false}};
      // The row position is the link between titles and enumerators: getColumnName() passes a
      // Column as a position, and getColumn() casts a position back. "Residual Sample" has to stay
      // at position 20 because ResidualSample is 20, so a new column needs its row, its enumerator
      // and COLS changed together.
      const ItemColumnTable ColumnTable(Columns, AbstractMeasureItem::COLS);

      // setData() compares with these same words, so a changed wording here has to be changed
      // there as well.
      QString yesOrNo(bool value) {
        return value ? "Yes" : "No";
      }

      double logValue(const ControlMeasure *measure,
                      ControlMeasureLogData::NumericLogDataType type) {
        return measure->GetLogData(type).GetNumericalValue();
      }
    }


    AbstractMeasureItem::AbstractMeasureItem(ControlMeasure *cm, int avgCharWidth,
                                             AbstractTreeItem *parent)
        : AbstractTreeItem(parent), m_measure(cm) {
      calcDataWidth(avgCharWidth);
      watchSource(m_measure);
    }


    AbstractMeasureItem::~AbstractMeasureItem() {
      m_measure = nullptr;
    }


    QString AbstractMeasureItem::getColumnName(Column col) {
      return ColumnTable.title(col);
    }


    // The cast does no range check. Callers use the result in a switch, where a value without a
    // case falls through to no action or an empty value.
    AbstractMeasureItem::Column AbstractMeasureItem::getColumn(QString columnTitle) {
      return Column(ColumnTable.indexOf(columnTitle));
    }


    TableColumnList *AbstractMeasureItem::createColumns() {
      return ColumnTable.createColumns();
    }


    // Static, so it works on whichever measure is passed and needs no item. The measure must not
    // be null, as it is used without a test.
    void AbstractMeasureItem::setLogData(ControlMeasure *measure, int measureLogDataEnum,
                                         QString const &newData) {
      const auto type = ControlMeasureLogData::NumericLogDataType(measureLogDataEnum);
      if (newData.toLower() == "null") {
        measure->DeleteLogData(type);
      }
      else {
        measure->SetLogData(ControlMeasureLogData(type, newData.toDouble()));
      }
    }


    // The image name stands for the whole measure, which is why deleteSource() can name the
    // measure with getFormattedData() without a title.
    QVariant AbstractMeasureItem::getData() const {
      return getData(getColumnName(ImageId));
    }


    QVariant AbstractMeasureItem::getData(QString columnTitle) const {
      if (!m_measure) {
        return QVariant();
      }

      // A measure may have no parent point. The cases that use the point test it, so such a
      // measure shows no point ID and "No" as its reference state.
      const ControlPoint *point = m_measure->Parent();
      switch (getColumn(columnTitle)) {
        case PointId:
          return point ? QVariant(point->GetId()) : QVariant();
        case ImageId:
          // The cell shows the display name for the serial number; setData() makes the reverse
          // lookup before it stores the edit.
          return QVariant(CnetDisplayProperties::getInstance()->getImageName(
              m_measure->GetCubeSerialNumber()));
        case Sample:
          return QVariant(m_measure->GetSample());
        case Line:
          return QVariant(m_measure->GetLine());
        case EditLocked:
          return QVariant(yesOrNo(m_measure->IsEditLocked()));
        case Ignored:
          return QVariant(yesOrNo(m_measure->IsIgnored()));
        case Reference:
          // Compares addresses: the measure is the reference only if it is the very object the
          // point names, not one with equal values.
          return QVariant(yesOrNo(point && point->GetRefMeasure() == m_measure));
        case MeasureType:
          return QVariant(ControlMeasure::MeasureTypeToString(m_measure->GetType()));
        case Obsolete_Eccentricity:
          return QVariant(logValue(m_measure, ControlMeasureLogData::Obsolete_Eccentricity));
        case GoodnessOfFit:
          return QVariant(logValue(m_measure, ControlMeasureLogData::GoodnessOfFit));
        case MinPixelZScore:
          return QVariant(logValue(m_measure, ControlMeasureLogData::MinimumPixelZScore));
        case MaxPixelZScore:
          return QVariant(logValue(m_measure, ControlMeasureLogData::MaximumPixelZScore));
        case SampleShift:
          return QVariant(m_measure->GetSampleShift());
        case LineShift:
          return QVariant(m_measure->GetLineShift());
        case SampleSigma:
          return QVariant(m_measure->GetSampleSigma());
        case LineSigma:
          return QVariant(m_measure->GetLineSigma());
        case APrioriSample:
          return QVariant(m_measure->GetAprioriSample());
        case APrioriLine:
          return QVariant(m_measure->GetAprioriLine());
        case Diameter:
          return QVariant(m_measure->GetDiameter());
        case TrueupRejected:
          return QVariant(yesOrNo(m_measure->IsRejected()));
        case ResidualSample:
          return QVariant(m_measure->GetSampleResidual());
        case ResidualLine:
          return QVariant(m_measure->GetLineResidual());
        case ResidualMagnitude:
          return QVariant(m_measure->GetResidualMagnitude());
      }
      // Reached when the title matches none of the columns.
      return QVariant();
    }


    // The measure refuses changes itself while it is locked; its result
    // codes are not looked at.
    void AbstractMeasureItem::setData(QString const &columnTitle, QString const &newData) {
      if (!m_measure) {
        return;
      }

      switch (getColumn(columnTitle)) {
        // The ID belongs to the point, not to this measure, so text for this column is dropped.
        case PointId:
          break;
        case ImageId:
          m_measure->SetCubeSerialNumber(
              CnetDisplayProperties::getInstance()->getSerialNumber(newData));
          break;
        case Sample:
          m_measure->SetCoordinate(catchNull(newData), m_measure->GetLine());
          break;
        case Line:
          m_measure->SetCoordinate(m_measure->GetSample(), catchNull(newData));
          break;
        case EditLocked:
          // Exactly "Yes" locks; any other text, "yes" included, asks for an unlock.
          m_measure->SetEditLock(newData == "Yes");
          break;
        case Ignored:
          // Unlike the lock above, text other than "Yes" or "No" leaves the flag as it is.
          if (newData == "Yes") {
            m_measure->SetIgnored(true);
          }
          else if (newData == "No") {
            m_measure->SetIgnored(false);
          }
          break;
        // Which measure is the reference is held by the point, so it is not changed through a
        // measure's cell.
        case Reference:
          break;
        case MeasureType:
          m_measure->SetType(ControlMeasure::StringToMeasureType(newData));
          break;
        case Obsolete_Eccentricity:
          // The log values go through setLogData() rather than catchNull(), because "null" here
          // removes the entry instead of storing a value.
          setLogData(m_measure, ControlMeasureLogData::Obsolete_Eccentricity, newData);
          break;
        case GoodnessOfFit:
          setLogData(m_measure, ControlMeasureLogData::GoodnessOfFit, newData);
          break;
        case MinPixelZScore:
          setLogData(m_measure, ControlMeasureLogData::MinimumPixelZScore, newData);
          break;
        case MaxPixelZScore:
          setLogData(m_measure, ControlMeasureLogData::MaximumPixelZScore, newData);
          break;
        // The shifts are shown but not written; an edit ends here without effect.
        case SampleShift:
        case LineShift:
          break;
        case SampleSigma:
          m_measure->SetSampleSigma(catchNull(newData));
          break;
        case LineSigma:
          m_measure->SetLineSigma(catchNull(newData));
          break;
        case APrioriSample:
          m_measure->SetAprioriSample(catchNull(newData));
          break;
        case APrioriLine:
          m_measure->SetAprioriLine(catchNull(newData));
          break;
        case Diameter:
          m_measure->SetDiameter(catchNull(newData));
          break;
        case TrueupRejected:
          break;
        case ResidualSample:
          // The two residuals are also set as a pair, so each case passes the other one's current
          // value. The magnitude below has no setter call of its own.
          m_measure->SetResidual(catchNull(newData), m_measure->GetLineResidual());
          break;
        case ResidualLine:
          m_measure->SetResidual(m_measure->GetSampleResidual(), catchNull(newData));
          break;
        case ResidualMagnitude:
          break;
      }
    }


    // A locked measure of an unlocked point keeps its lock cell open, so
    // that it can be unlocked; a locked point closes every cell.
    bool AbstractMeasureItem::isDataEditable(QString columnTitle) const {
      if (!m_measure) {
        return false;
      }
      const Column column = getColumn(columnTitle);
      const ControlPoint *point = m_measure->Parent();
      // A measure without a point counts as locked, which closes all its cells.
      const bool pointLocked = !point || point->IsEditLocked();
      // With an unlocked point and a locked measure, "Sample" gives true && (false || false), so
      // it is closed, while "Edit Locked" gives true && (false || true), so it stays open.
      return !pointLocked && (!m_measure->IsEditLocked() || column == EditLocked);
    }


    // Both locks are tested before anything changes, so when this throws, the item and its measure
    // are as they were. The point's lock is tested first and is the one reported when both are
    // set. An item without a measure, or a measure without a point, returns quietly.
    void AbstractMeasureItem::deleteSource() {
      if (!m_measure) {
        return;
      }
      ControlPoint *point = m_measure->Parent();
      if (!point) {
        return;
      }
      if (point->IsEditLocked()) {
        throw IException(IException::UserError,
                         "Measures in point [" + getFormattedData("Point ID") +
                             "] cannot be deleted because point is edit locked",
                         TAVI_FILEINFO);
      }
      if (m_measure->IsEditLocked()) {
        throw IException(IException::UserError,
                         "Measure [" + getFormattedData() + "] in point [" +
                             getFormattedData("Point ID") +
                             "] cannot be deleted because m_measure is edit locked",
                         TAVI_FILEINFO);
      }

      // The local copy keeps the address for the call below while the item lets go of the measure
      // first. Anything that reads this item during point->Delete() then finds it empty instead of
      // reaching a measure that is being destroyed. The error texts above need the measure, so
      // this cannot move up.
      ControlMeasure *measure = m_measure;
      m_measure = nullptr;
      forgetCounts();
      point->Delete(measure);
    }


    AbstractTreeItem::InternalPointerType AbstractMeasureItem::getPointerType() const {
      return AbstractTreeItem::Measure;
    }


    void *AbstractMeasureItem::getPointer() const {
      return m_measure;
    }


    // An address comparison that never reads the measure, and a leaf-level answer: no children are
    // asked.
    bool AbstractMeasureItem::hasMeasure(ControlMeasure *measure) const {
      return m_measure == measure;
    }


    // Must not read through the old pointer, as its object is going away. Afterwards getData()
    // gives no value, isDataEditable() answers false, and setData() and deleteSource() return at
    // once.
    void AbstractMeasureItem::sourceDeleted() {
      m_measure = nullptr;
      forgetCounts();
    }
  }
}
