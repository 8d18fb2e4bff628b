/*
 * Keeps a project tree row in step with one image list: the list's signals update the tool tip and
 * remove the row, while the row's selection is passed the other way, to the display properties of
 * the images.
 */
#include "ImageGroupTreeWidgetItem.h"

#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "ProjectIcons.h"

namespace Tavi {
  ImageGroupTreeWidgetItem::ImageGroupTreeWidgetItem(ImageList *imageList, QTreeWidget *parent)
      : QObject(), QTreeWidgetItem(parent, UserType), m_imageList(imageList) {
    setText(0, imageList->name());
    setFlags(Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setIcon(0, ProjectIcons::icon(":pictures"));
    // countChanged() reports later changes only, so the starting count is put in by hand.
    updateCount(imageList->count());
    connect(imageList, SIGNAL(destroyed(QObject *)), this, SLOT(deleteLater()));
    connect(imageList, SIGNAL(countChanged(int)), this, SLOT(updateCount(int)));
  }

  ImageGroupTreeWidgetItem::~ImageGroupTreeWidgetItem() {
    m_imageList = nullptr;
  }

  ImageList *ImageGroupTreeWidgetItem::imageList() {
    return m_imageList;
  }

  void ImageGroupTreeWidgetItem::selectionChanged() {
    if (!m_imageList) {
      return;
    }
    for (Image *image : *m_imageList) {
      image->displayProperties()->setSelected(isSelected());
    }
  }

  void ImageGroupTreeWidgetItem::updateCount(int newCount) {
    setToolTip(0, tr("%1 Images").arg(newCount));
  }
}
