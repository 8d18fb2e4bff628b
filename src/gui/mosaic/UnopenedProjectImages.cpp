#include "UnopenedProjectImages.h"

#include <QByteArray>
#include <QDataStream>
#include <QUuid>

#include "Image.h"
#include "Pvl.h"

namespace Tavi {
  namespace {
    //! The bare identifier of an image object's packed ID; empty without one.
    QString bareId(const PvlObject &image) {
      if (!image.hasKeyword("ID") || image["ID"].size() < 1) {
        return QString();
      }
      QByteArray bytes = QByteArray::fromHex(image["ID"][0].toLatin1());
      QDataStream stream(bytes);
      stream.setVersion(QDataStream::Qt_4_8);
      QUuid id;
      stream >> id;
      return id.toString().remove("{").remove("}");
    }

    //! The first value of the keyword, or empty.
    QString firstValue(const PvlContainer &container, const QString &name) {
      return container.hasKeyword(name) && container[name].size() > 0 ? container[name][0]
                                                                       : QString();
    }

    //! The name of the file list group whose Image keywords name the identifier; empty for none.
    QString groupOf(const PvlObject &fileList, const QString &id) {
      for (int i = 0; i < fileList.objects(); i++) {
        const PvlObject &group = fileList.object(i);
        for (int k = 0; k < group.keywords(); k++) {
          if (group[k].isNamed("Image") && group[k].size() > 0 && group[k][0] == id) {
            return group.name();
          }
        }
      }
      return QString();
    }

    //! The ZValue keyword of the identifier; one without values for none.
    PvlKeyword zValueOf(const PvlObject &zOrdering, const QString &id) {
      for (int k = 0; k < zOrdering.keywords(); k++) {
        if (zOrdering[k].size() > 1 && zOrdering[k][0] == id) {
          return zOrdering[k];
        }
      }
      return PvlKeyword("ZValue");
    }
  }


  void UnopenedProjectImages::expect(const Pvl &project) {
    const PvlObject &images = project.findObject("Images");
    const PvlObject fileList =
        project.hasObject("ImageFileList") ? project.findObject("ImageFileList") : PvlObject();
    PvlObject zOrdering;
    if (project.hasObject("MosaicScene") && project.findObject("MosaicScene").hasObject("ZOrdering")) {
      zOrdering = project.findObject("MosaicScene").findObject("ZOrdering");
    }
    for (int i = 0; i < images.objects(); i++) {
      Entry entry;
      entry.image = images.object(i);
      entry.id = bareId(entry.image);
      entry.fileName = firstValue(entry.image, "FileName");
      if (!entry.id.isEmpty()) {
        entry.group = groupOf(fileList, entry.id);
        entry.zValue = zValueOf(zOrdering, entry.id);
      }
      else {
        entry.zValue = PvlKeyword("ZValue");
      }
      m_awaited.append(entry);
    }
  }


  bool UnopenedProjectImages::sameImage(const Entry &entry, const Image &image) {
    return entry.id.isEmpty() ? entry.fileName == image.fileName() : entry.id == image.id();
  }


  void UnopenedProjectImages::arrived(const Image &image) {
    for (int i = 0; i < m_awaited.count(); i++) {
      if (sameImage(m_awaited[i], image)) {
        m_awaited.removeAt(i);
        break;
      }
    }
    // Opened again by hand: the image is in the mosaic, and saved as it is there.
    for (int i = 0; i < m_unopened.count(); i++) {
      if (m_unopened[i].fileName == image.fileName()) {
        m_unopened.removeAt(i);
        break;
      }
    }
  }


  QStringList UnopenedProjectImages::giveUp() {
    QStringList names;
    for (const Entry &entry : m_awaited) {
      names << entry.fileName;
    }
    m_unopened += m_awaited;
    m_awaited.clear();
    return names;
  }


  void UnopenedProjectImages::addTo(PvlObject &images, PvlObject &fileList, PvlObject &scene) const {
    for (const Entry &entry : m_unopened) {
      images.addObject(entry.image);
      if (!entry.group.isEmpty()) {
        if (!fileList.hasObject(entry.group)) {
          PvlObject group(entry.group);
          group += PvlKeyword("Expanded", "Yes");
          fileList.addObject(group);
        }
        fileList.findObject(entry.group).addKeyword(PvlKeyword("Image", entry.id),
                                                    PvlContainer::Append);
      }
      if (entry.zValue.size() > 1 && scene.hasObject("ZOrdering")) {
        scene.findObject("ZOrdering").addKeyword(entry.zValue, PvlContainer::Append);
      }
    }
  }
}
