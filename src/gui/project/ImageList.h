#ifndef ImageList_h
#define ImageList_h

#include <memory>

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include "CountedList.h"
#include "FileName.h"
#include "HandedOverCopy.h"
#include "ImageDisplayProperties.h"

class QAction;
class QXmlStreamWriter;

namespace Tavi {
  class Image;
  class Project;
  class UnreadList;
  class XmlStackedHandlerReader;

  /**
   * A named, ordered list of images that reports its size after every
   * change, applies one display change to all its images at once (handing
   * back what each had before, for undo), offers the context actions for
   * its images and stores itself in a project folder (an imageList element
   * in project.xml and an images.xml file in its own folder).
   *
   * The changing list operations announce the new count (CountedList).
   * The list never owns its images: destroying, clearing or shrinking it
   * deletes none of them, and copies share them.
   */
  class ImageList : public QObject, public CountedList<ImageList, Image *> {
      Q_OBJECT

    public:
      friend class ImageListActionWorkOrder;

      ImageList(QString name, QString path, QObject *parent = nullptr);
      explicit ImageList(QObject *parent = nullptr);
      explicit ImageList(QList<Image *> images, QObject *parent = nullptr);
      /**
       * Reads the imageList element of project.xml that starts in the
       * reader, and then the list's images.xml. A list that does not read
       * (its images.xml missing, cut short or a link, a name that is not
       * plain, an image that does not read) keeps none of its images, and
       * its entry is among unreadLists().
       */
      ImageList(Project *project, XmlStackedHandlerReader *xmlReader, QObject *parent = nullptr);
      //! An image for every file that opens as one; the others are skipped.
      explicit ImageList(QStringList &fileNames);
      ImageList(const ImageList &other);
      ~ImageList() override;

      QString name() const;
      QString path() const;
      //! The entries of the lists the reading constructor could not read; empty for a list made otherwise.
      QList<UnreadList> unreadLists() const;
      void setName(QString newName);
      void setPath(QString newPath);

      using CountedList<ImageList, Image *>::operator=;
      ImageList &operator=(const ImageList &rhs);

      //! The display actions for the images; null entries are separators.
      QList<QAction *> supportedActions(Project *project = nullptr);
      bool allSupport(ImageDisplayProperties::Property property);

      void applyShowOutline(QStringList states);
      void applyShowLabel(QStringList states);
      void applyShowFill(QStringList states);
      void applyShowDNs(QStringList states);
      //! Sets each image's colour from the given blank-separated column of its entry.
      void applyColors(QStringList colors, int column = 0);
      void applyAlphas(QStringList alphas);

      QStringList saveAndApplyRandomColor();
      QStringList saveAndApplyColor(QColor newColor);
      QStringList saveAndApplyAlpha(int newAlpha);

      //! Asks for a colour starting from the first image's; false when cancelled or empty.
      bool askNewColor(QColor *result) const;
      //! Asks for an alpha starting from the first image's; false when cancelled or empty.
      bool askAlpha(int *alphaResult) const;

      void save(QXmlStreamWriter &stream, const Project *project, FileName newProjectRoot) const;
      void deleteFromDisk(Project *project);

    signals:
      void countChanged(int newCount);

    private slots:
      void askAndUpdateAlpha();
      void askAndUpdateColor();
      void showRandomColor();
      QStringList saveAndToggleShowDNs();
      QStringList saveAndToggleShowFill();
      QStringList saveAndToggleShowLabel();
      QStringList saveAndToggleShowOutline();

    private:
      class XmlHandler;

      /**
       * Copies one image's files below a new project root; a map of it over
       * a list gives one null result per image. Errors cross the future
       * inside a PoolTaskError.
       */
      class CopyImageDataFunctor {
        public:
          typedef void *result_type;

          CopyImageDataFunctor(const Project *project, FileName newProjectRoot);
          void *operator()(Image *const &imageToCopy);

        private:
          const Project *m_project;
          FileName m_newProjectRoot;
          //! Last: each copy Qt makes hands itself over to the pool thread that calls it.
          HandedOverCopy m_handOver;
      };

      void applySwitch(const QStringList &states, int property);
      QStringList saveAndToggle(int property);
      QAction *plainAction(const QString &text);

      QString m_name;
      QString m_path;
      std::unique_ptr<XmlHandler> m_xmlHandler;
  };
}

Q_DECLARE_METATYPE(Tavi::ImageList *)

#endif
