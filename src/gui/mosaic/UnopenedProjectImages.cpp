#include "UnopenedProjectImages.h"

#include <sstream>

#include <QByteArray>
#include <QDataStream>
#include <QUuid>

#include "Image.h"
#include "Pvl.h"

namespace Tavi {
  namespace {
    /**
     * The bare identifier of an image object's packed ID; empty without one,
     * and for an ID too short to hold one, which names no image: read as the
     * nil identifier, it took the arrival of any image whose ID read so,
     * whatever its file.
     */
    QString bareId(const PvlObject &image) {
      if (!image.hasKeyword("ID") || image["ID"].size() < 1) {
        return QString();
      }
      QByteArray bytes = QByteArray::fromHex(image["ID"][0].toLatin1());
      QDataStream stream(bytes);
      stream.setVersion(QDataStream::Qt_4_8);
      QUuid id;
      stream >> id;
      if (stream.status() != QDataStream::Ok) {
        return QString();
      }
      return id.toString().remove("{").remove("}");
    }

    //! The first value of the keyword, or empty.
    QString firstValue(const PvlContainer &container, const QString &name) {
      return container.hasKeyword(name) && container[name].size() > 0 ? container[name][0]
                                                                       : QString();
    }

    //! Whether the two objects are one object of the project, as the PVL writer gives them.
    bool sameText(PvlObject one, PvlObject other) {
      std::ostringstream oneText;
      std::ostringstream otherText;
      oneText << one;
      otherText << other;
      return oneText.str() == otherText.str();
    }
  }


  void UnopenedProjectImages::expect(const Pvl &project) {
    const PvlObject &images = project.findObject("Images");
    for (int i = 0; i < images.objects(); i++) {
      Entry entry;
      entry.image = images.object(i);
      entry.id = bareId(entry.image);
      entry.fileName = firstValue(entry.image, "FileName");
      entry.zValue = PvlKeyword("ZValue");
      m_awaited.append(entry);
    }
    if (project.hasObject("ImageFileList")) {
      const PvlObject &fileList = project.findObject("ImageFileList");
      for (int i = 0; i < fileList.objects(); i++) {
        const PvlObject &group = fileList.object(i);
        for (int k = 0; k < group.keywords(); k++) {
          if (group[k].isNamed("Image") && group[k].size() > 0) {
            m_listedGroups[group[k][0]].append(group.name());
          }
        }
      }
    }
    if (project.hasObject("MosaicScene") && project.findObject("MosaicScene").hasObject("ZOrdering")) {
      const PvlObject &zOrdering = project.findObject("MosaicScene").findObject("ZOrdering");
      for (int k = 0; k < zOrdering.keywords(); k++) {
        if (zOrdering[k].size() > 1) {
          m_zValues[zOrdering[k][0]].append(zOrdering[k]);
        }
      }
    }
  }


  void UnopenedProjectImages::arrived(const Image &image) {
    // An entry of the image's identifier and file before one told apart by its file name
    // alone: an image without an identifier of the same file may be one that does not arrive.
    // A project image's name is its object's, so an entry of the identifier and another
    // file is another image, which may be one that does not open.
    int found = -1;
    for (int i = 0; i < m_awaited.count() && found < 0; i++) {
      const Entry &entry = m_awaited[i];
      if (!entry.notRead && !entry.id.isEmpty() && entry.id == image.id() &&
          entry.fileName == image.fileName()) {
        found = i;
      }
    }
    for (int i = 0; i < m_awaited.count() && found < 0; i++) {
      const Entry &entry = m_awaited[i];
      if (!entry.notRead && entry.id.isEmpty() && entry.fileName == image.fileName()) found = i;
    }
    if (found >= 0) {
      m_awaited.removeAt(found);
    }
    // The file list and the scene gave it the next of their entries of its identifier.
    m_taken[image.id()]++;
    // Opened again by hand: the image is in the mosaic, and saved as it is there.
    for (int i = 0; i < m_unopened.count(); i++) {
      if (m_unopened[i].fileName == image.fileName()) {
        m_unopened.removeAt(i);
        break;
      }
    }
  }


  void UnopenedProjectImages::notRead(const PvlObject &image, const QString &reason) {
    const QString fileName = firstValue(image, "FileName");
    const QString id = firstValue(image, "ID");
    for (Entry &entry : m_awaited) {
      if (!entry.notRead && entry.fileName == fileName && firstValue(entry.image, "ID") == id &&
          sameText(entry.image, image)) {
        entry.notRead = true;
        entry.reason = reason;
        return;
      }
    }
  }


  /**
   * Each image not opened takes the first entries of its identifier that no
   * image took: those that opened took theirs before, and the save writes
   * them as theirs. The first entries of the file read went to the unopened
   * image however many images of its identifier had opened, and so did the
   * entries an opened one of its identifier wrote: saved again, the project
   * listed and stacked it once more under that identifier.
   */
  UnopenedProjectImages::Named UnopenedProjectImages::giveUp() {
    Named named;
    for (Entry &entry : m_awaited) {
      named.fileNames << entry.fileName;
      named.reasons << entry.reason;
      if (!entry.id.isEmpty()) {
        const int next = m_taken[entry.id]++;
        entry.group = m_listedGroups.value(entry.id).value(next);
        entry.zValue = m_zValues.value(entry.id).value(next, PvlKeyword("ZValue"));
      }
    }
    m_unopened += m_awaited;
    m_awaited.clear();
    return named;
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
