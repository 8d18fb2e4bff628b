#ifndef AbstractMeasureItem_h
#define AbstractMeasureItem_h

#include "AbstractTreeItem.h"

namespace Tavi {
  class ControlMeasure;

  namespace ZeruRir {
    class TableColumnList;

    /**
     * The data half of every item whose source is a control measure. It
     * names the 23 columns of the measure table, shows each column's value
     * of its measure and of the point that owns it, writes edited text back,
     * says which cells may be edited and deletes the measure from its point
     * on request. Once the measure is destroyed the item is empty.
     */
    class AbstractMeasureItem : public virtual AbstractTreeItem {
      public:
        enum Column {
          PointId = 0,
          ImageId = 1,
          Sample = 2,
          Line = 3,
          EditLocked = 4,
          Ignored = 5,
          Reference = 6,
          MeasureType = 7,
          Obsolete_Eccentricity = 8,
          GoodnessOfFit = 9,
          MinPixelZScore = 10,
          MaxPixelZScore = 11,
          SampleShift = 12,
          LineShift = 13,
          SampleSigma = 14,
          LineSigma = 15,
          APrioriSample = 16,
          APrioriLine = 17,
          Diameter = 18,
          TrueupRejected = 19,
          ResidualSample = 20,
          ResidualLine = 21,
          ResidualMagnitude = 22
        };
        static constexpr int COLS = 23;

        AbstractMeasureItem(ControlMeasure *cm, int avgCharWidth,
                            AbstractTreeItem *parent = nullptr);
        ~AbstractMeasureItem() override;

        //! Empty for a value outside the columns.
        static QString getColumnName(Column col);
        static Column getColumn(QString columnTitle);
        //! A new list, owned by the caller together with its columns.
        static TableColumnList *createColumns();
        //! "null" in any case removes the log value of that type; other text is a plain number.
        static void setLogData(ControlMeasure *measure, int measureLogDataEnum,
                               QString const &newData);

        using AbstractTreeItem::getData;
        QVariant getData() const override;
        QVariant getData(QString columnTitle) const override;
        void setData(QString const &columnTitle, QString const &newData) override;
        bool isDataEditable(QString columnTitle) const override;
        void deleteSource() override;
        InternalPointerType getPointerType() const override;
        void *getPointer() const override;
        bool hasMeasure(ControlMeasure *measure) const override;

        void sourceDeleted() override;

      private:
        ControlMeasure *m_measure;
    };
  }
}

#endif
