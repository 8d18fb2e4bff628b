#ifndef AbstractPointItem_h
#define AbstractPointItem_h

#include "AbstractTreeItem.h"

namespace Tavi {
  class ControlPoint;
  class Distance;
  class Latitude;
  class Longitude;
  class SurfacePoint;

  namespace ZeruRir {
    class TableColumnList;

    /**
     * The data half of every item whose source is a control point. It names
     * the 24 columns of the point table, shows each column's value of its
     * point (computed on demand, never copied), writes edited text back with
     * the defaults that surface points need, says which cells may be edited
     * and deletes the point from its network on request. Once the point is
     * destroyed the item is empty: no values, no edits, no deletion.
     */
    class AbstractPointItem : public virtual AbstractTreeItem {
      public:
        enum Column {
          Id = 0,
          PointType = 1,
          ChooserName = 2,
          DateTime = 3,
          EditLock = 4,
          Ignored = 5,
          Reference = 6,
          AdjustedSPLat = 7,
          AdjustedSPLon = 8,
          AdjustedSPRadius = 9,
          AdjustedSPLatSigma = 10,
          AdjustedSPLonSigma = 11,
          AdjustedSPRadiusSigma = 12,
          APrioriSPLat = 13,
          APrioriSPLon = 14,
          APrioriSPRadius = 15,
          APrioriSPLatSigma = 16,
          APrioriSPLonSigma = 17,
          APrioriSPRadiusSigma = 18,
          APrioriSPSource = 19,
          APrioriSPSourceFile = 20,
          APrioriRadiusSource = 21,
          APrioriRadiusSourceFile = 22,
          TrueupRejected = 23
        };
        static constexpr int COLS = 24;

        AbstractPointItem(ControlPoint *cp, int avgCharWidth, AbstractTreeItem *parent = nullptr);
        ~AbstractPointItem() override;

        //! Empty for a value outside the columns.
        static QString getColumnName(Column col);
        static Column getColumn(QString columnTitle);
        //! A new list, owned by the caller together with its columns.
        static TableColumnList *createColumns();

        using AbstractTreeItem::getData;
        QVariant getData() const override;
        QVariant getData(QString columnTitle) const override;
        void setData(QString const &columnTitle, QString const &newData) override;
        bool isDataEditable(QString columnTitle) const override;
        void deleteSource() override;
        InternalPointerType getPointerType() const override;
        void *getPointer() const override;
        bool hasPoint(ControlPoint *point) const override;

        void sourceDeleted() override;

      private:
        SurfacePoint prepareSigmas(Distance sigma, SurfacePoint surfacePoint);
        SurfacePoint prepareSurfacePoint(SurfacePoint surfacePoint);
        SurfacePoint prepareSurfacePoint(Latitude newLat, SurfacePoint surfacePoint);
        SurfacePoint prepareSurfacePoint(Longitude newLon, SurfacePoint surfacePoint);
        SurfacePoint prepareSurfacePoint(Distance newRadius, SurfacePoint surfacePoint);

        void setAdjustedCoordinate(Column column, double value);
        void setAprioriCoordinate(Column column, double value);
        void setAprioriSigma(Column column, double value);

        ControlPoint *m_point;
    };
  }
}

#endif
