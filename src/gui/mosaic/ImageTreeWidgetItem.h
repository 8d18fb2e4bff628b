#ifndef ImageTreeWidgetItem_h
#define ImageTreeWidgetItem_h

#include <QObject>
#include <QTreeWidgetItem>
#include <QVariant>

namespace Tavi {
  class Image;
  class ImageList;

  /**
   * One image's row of the image tree: its name, four check boxes bound to
   * what the map views draw (shown only for the bits some view supports)
   * and eight camera statistics. The row reads the image's display
   * properties into itself and writes its check boxes and selection back.
   */
  class ImageTreeWidgetItem : public QObject, public QTreeWidgetItem {
      Q_OBJECT

    public:
      enum TreeColumn {
        NameColumn = 0,
        FootprintColumn,
        OutlineColumn,
        ImageColumn,
        LabelColumn,
        ResolutionColumn,
        EmissionAngleColumn,
        IncidenceAngleColumn,
        PhaseAngleColumn,
        AspectRatioColumn,
        SampleResolutionColumn,
        LineResolutionColumn,
        NorthAzimuthColumn,
        BlankColumn
      };

      ImageTreeWidgetItem(ImageList *imageList, Image *image, QTreeWidget *parent = nullptr);
      ~ImageTreeWidgetItem() override;

      //! The row's parent row (the QObject parent is never set).
      using QTreeWidgetItem::parent;

      Image *image();
      void forgetImage();
      QString imageListName() const;

      //! True writes the row into the display properties, false reads them into the row.
      void update(bool save);
      void setColumnValue(TreeColumn column, double value);

      //! Whether the row comes before the other when the tree sorts ascending by that column.
      bool sortsBefore(const QTreeWidgetItem &other, int column) const;
      bool operator<(const QTreeWidgetItem &other) const override;

      static QString treeColumnToString(TreeColumn column);
      static Qt::CheckState toCheck(QVariant value);

    public slots:
      void onDisplayPropertiesChanged();

    private:
      Image *m_image;
      ImageList *m_imageList;
  };
}

#endif
