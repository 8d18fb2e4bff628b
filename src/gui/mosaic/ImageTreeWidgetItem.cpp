/*
 * Keeps one row and its image's display properties in step. The constructor fills the name and
 * statistics cells once and does a first read. After that update(false) reads colour, check boxes
 * and selection into the row, and update(true) writes check boxes and selection back where they
 * differ. A newly supported bit goes through the tree's queue, or is read at once when the row
 * sits in no ImageTreeWidget. Sorting works on the text of the cells, not on the image.
 */
#include "ImageTreeWidgetItem.h"

#include <QColor>

#include "IException.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "ImageTreeWidget.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    //! The check-box columns and the bits they are bound to.
    const struct {
      ImageTreeWidgetItem::TreeColumn column;
      int property;
    } CheckColumns[] = {{ImageTreeWidgetItem::FootprintColumn, ImageDisplayProperties::ShowFill},
                        {ImageTreeWidgetItem::OutlineColumn, ImageDisplayProperties::ShowOutline},
                        {ImageTreeWidgetItem::ImageColumn, ImageDisplayProperties::ShowDNs},
                        {ImageTreeWidgetItem::LabelColumn, ImageDisplayProperties::ShowLabel}};
  }

  ImageTreeWidgetItem::ImageTreeWidgetItem(ImageList *imageList, Image *image, QTreeWidget *parent)
      : QObject(), QTreeWidgetItem(parent, UserType), m_image(image), m_imageList(imageList) {
    ImageDisplayProperties *properties = image->displayProperties();
    properties->addSupport(ImageDisplayProperties::Selected);
    properties->addSupport(ImageDisplayProperties::Color);
    // Connected after the two addSupport() calls, so a signal raised during them does not come
    // back to this half-built row.
    connect(properties, SIGNAL(supportAdded(int)), this, SLOT(onDisplayPropertiesChanged()));

    setText(NameColumn, properties->displayName());
    setColumnValue(ResolutionColumn, image->resolution());
    setColumnValue(EmissionAngleColumn, image->emissionAngle().degrees());
    setColumnValue(IncidenceAngleColumn, image->incidenceAngle().degrees());
    setColumnValue(PhaseAngleColumn, image->phaseAngle().degrees());
    setColumnValue(AspectRatioColumn, image->aspectRatio());
    setColumnValue(SampleResolutionColumn, image->sampleResolution());
    setColumnValue(LineResolutionColumn, image->lineResolution());
    setColumnValue(NorthAzimuthColumn, image->northAzimuth().degrees());

    setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled |
             Qt::ItemIsDropEnabled | Qt::ItemIsSelectable);
    // The row has no parent row yet, so this first read sets the background and the supported
    // check boxes and leaves the selection alone.
    update(false);
  }

  ImageTreeWidgetItem::~ImageTreeWidgetItem() {
    m_image = nullptr;
    m_imageList = nullptr;
  }

  Image *ImageTreeWidgetItem::image() {
    return m_image;
  }

  // From here on update() returns at once, so the row can outlive its image without reading
  // through a stale pointer.
  void ImageTreeWidgetItem::forgetImage() {
    m_image = nullptr;
  }

  QString ImageTreeWidgetItem::imageListName() const {
    return m_imageList ? m_imageList->name() : QString();
  }

  void ImageTreeWidgetItem::setColumnValue(TreeColumn column, double value) {
    // Special pixel values lie below VALID_MIN8 and leave the cell without text. Other values keep
    // six significant digits: 1234567 is shown as 1.23457e+06.
    if (value >= VALID_MIN8) {
      setData(column, Qt::DisplayRole, QString::number(value, 'g', 6));
    }
  }

  void ImageTreeWidgetItem::update(bool save) {
    if (!m_image) {
      return;
    }
    ImageDisplayProperties *properties = m_image->displayProperties();
    if (save) {
      // Only what the row shows otherwise is written: a bit never set reads as
      // false, and setting it to false would announce a change nobody made.
      for (const auto &check : CheckColumns) {
        const bool checked = checkState(check.column) != Qt::Unchecked;
        if (properties->supports(check.property) &&
            properties->getValue(check.property).toBool() != checked) {
          properties->setValue(check.property, QVariant(checked));
        }
      }
      if (parent()) {
        // A selected group stands for all its images: with the group selected and this row not,
        // Selected is still written as true. A row outside any group has no say in the selection.
        const bool selected = isSelected() || parent()->isSelected();
        if (properties->getValue(ImageDisplayProperties::Selected).toBool() != selected) {
          properties->setSelected(selected);
        }
      }
      return;
    }

    setBackground(NameColumn,
                  QBrush(properties->getValue(ImageDisplayProperties::Color).value<QColor>()));
    for (const auto &check : CheckColumns) {
      if (properties->supports(check.property)) {
        setCheckState(check.column, toCheck(properties->getValue(check.property)));
      }
    }
    if (parent()) {
      const bool selected = properties->getValue(ImageDisplayProperties::Selected).toBool();
      const bool shownSelected = isSelected() || parent()->isSelected();
      if (selected && !shownSelected) {
        setSelected(true);
      }
      else if (!selected && shownSelected) {
        setSelected(false);
        // The parent's selection has to go as well. If it stayed, the next update(true) would find
        // the parent selected and turn Selected on again.
        parent()->setSelected(false);
      }
    }
  }

  bool ImageTreeWidgetItem::operator<(const QTreeWidgetItem &other) const {
    return sortsBefore(other, treeWidget() ? treeWidget()->sortColumn() : 0);
  }

  bool ImageTreeWidgetItem::sortsBefore(const QTreeWidgetItem &other, int column) const {
    // Neither row comes before the other here, so sorting by the blank column leaves them tied.
    if (column < 0 || column >= BlankColumn) {
      return false;
    }
    if (column <= LabelColumn) {
      return text(column) < other.text(column);
    }
    // Compares the rounded numbers on show: two values that agree in their six digits tie, and an
    // empty cell converts to 0.
    return text(column).toDouble() < other.text(column).toDouble();
  }

  QString ImageTreeWidgetItem::treeColumnToString(TreeColumn column) {
    switch (column) {
      case NameColumn:
        return tr("Name");
      case FootprintColumn:
        return tr("Footprint");
      case OutlineColumn:
        return tr("Outline");
      case ImageColumn:
        return tr("Image");
      case LabelColumn:
        return tr("Label");
      case ResolutionColumn:
        return tr("Resolution");
      case EmissionAngleColumn:
        return tr("Emission Angle");
      case IncidenceAngleColumn:
        return tr("Incidence Angle");
      case PhaseAngleColumn:
        return tr("Phase Angle");
      case AspectRatioColumn:
        return tr("Aspect Ratio");
      case SampleResolutionColumn:
        return tr("Sample Resolution");
      case LineResolutionColumn:
        return tr("Line Resolution");
      case NorthAzimuthColumn:
        return tr("North Azimuth");
      case BlankColumn:
        return QString();
    }
    // Each enumerator returns above, so only a number cast from outside the enumeration gets here.
    throw IException(IException::ProgrammerError,
                     tr("Invalid tree column passed to treeColumnToString"), TAVI_FILEINFO);
  }

  Qt::CheckState ImageTreeWidgetItem::toCheck(QVariant value) {
    return value.toBool() ? Qt::Checked : Qt::Unchecked;
  }

  void ImageTreeWidgetItem::onDisplayPropertiesChanged() {
    if (ImageTreeWidget *tree = qobject_cast<ImageTreeWidget *>(treeWidget())) {
      // The tree gathers such requests into one pass, so several bits added in a row cost one read
      // of this row.
      tree->enqueueReadDisplayProperties(this);
    }
    else {
      update(false);
    }
  }
}
