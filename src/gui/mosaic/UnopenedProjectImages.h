#ifndef UnopenedProjectImages_h
#define UnopenedProjectImages_h

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  class Image;
  class Pvl;

  /**
   * The images of a read mosaic project that have not arrived from the
   * reader, and those it could not open (a cube moved, deleted or damaged
   * since the project was saved). Each keeps its Image object, the file
   * list group it stood in and its stacking value, so that saving the
   * project writes it back where it was: a project is never saved short of
   * images only because they could not be shown this time.
   *
   * The reader hands back each Image object it could not open, so that
   * one of several under one identifier or of one file is found itself,
   * whatever its place; an arriving image is told apart by its identifier
   * and file name, or by file name alone for an object without an
   * identifier (or with an ID too short to hold one), which names no image
   * in the file list or the scene. GUI thread only.
   */
  class UnopenedProjectImages {
    public:
      //! Images not opened: their file names, in project order, each with the reader's reason.
      struct Named {
        QStringList fileNames;
        QStringList reasons;
      };

      //! Awaits every image of the project (its Images, ImageFileList and MosaicScene objects).
      void expect(const Pvl &project);
      //! The image has arrived: it is awaited no more, and an unopened one of its file is found.
      void arrived(const Image &image);
      //! The reader could not open the image of that object of the project, for that reason.
      void notRead(const PvlObject &image, const QString &reason);
      /**
       * Gives up the images still awaited, which become unopened, each with
       * the first file list entry and stacking value of its identifier that
       * no image took.
       */
      Named giveUp();
      /**
       * Puts the unopened images back into the objects of a project being
       * saved: their Image objects into Images, each identifier into the
       * file list group of its name (made when the list no longer has it)
       * and each stacking value into the scene's ZOrdering.
       */
      void addTo(PvlObject &images, PvlObject &fileList, PvlObject &scene) const;

    private:
      struct Entry {
        PvlObject image;
        //! The identifier as the file list and the scene refer to the image; empty without one.
        QString id;
        QString fileName;
        //! The file list group that held the image; empty for none.
        QString group;
        //! The ZValue keyword of the image; without values for none.
        PvlKeyword zValue;
        //! Why the reader could not open it; empty while it has not said.
        QString reason;
        //! The reader has said it could not open it: no arriving image is this one.
        bool notRead = false;
      };

      QList<Entry> m_awaited;
      QList<Entry> m_unopened;
      //! The groups of the file list's entries and the stacking values read, by identifier, in file order.
      QHash<QString, QStringList> m_listedGroups;
      QHash<QString, QList<PvlKeyword>> m_zValues;
      //! How many of the entries of each identifier images have taken.
      QHash<QString, int> m_taken;
  };
}

#endif
