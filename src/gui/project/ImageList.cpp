/*
 * Keeps a named list of images and does to them as a group what the project needs: reading,
 * saving, offering actions and changing how they are displayed. Reading has two stages: the
 * element in project.xml gives the name and folder, and its end starts the reading of images.xml,
 * which adds the images. The saveAnd methods change the images and return strings, one per image
 * in list order, that hold the earlier state. The apply methods take such strings back, matching
 * them to images by position alone, so the list must keep its order between the two.
 */
#include "ImageList.h"
#include "ImageListActionWorkOrder.h"

#include <QAction>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QInputDialog>
#include <QXmlStreamWriter>
#include <QtConcurrentMap>

#include "Color.h"
#include "IException.h"
#include "ListEntryReading.h"
#include "PoolTaskError.h"
#include "Image.h"
#include "Project.h"
#include "SavingProgress.h"
#include "UnreadList.h"
#include "XmlStackedHandler.h"
#include "XmlStackedHandlerReader.h"

namespace Tavi {
  namespace {
    // Runs during static initialisation, so that Qt's meta-type system knows the pointer type by
    // name, as queued signals and slots with such an argument need.
    [[maybe_unused]] const int ImageListPointerTypeId = qRegisterMetaType<Tavi::ImageList *>("Tavi::ImageList *");

    // applySwitch() compares saved states with the word "shown", so the two must change together;
    // otherwise restoring would switch the property off for every image.
    QString switchText(bool on) {
      return on ? "shown" : "hidden";
    }
  }

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  //! Reads the imageList element of project.xml and then the list's own images.xml.
  class ImageList::XmlHandler : public XmlStackedHandler {
    public:
      /**
       * The handler of project.xml's imageList element reads the list's
       * images.xml at its end; the handler of that file reads no further
       * file, so that a damaged images.xml holding an imageList element
       * (of its own folder or of another list's) never reads itself again.
       */
      XmlHandler(ImageList *imageList, Project *project, bool readsListFile)
          : m_imageList(imageList), m_project(project), m_readsListFile(readsListFile),
            m_entries("imageList") {}

      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override {
        if (XmlStackedHandler::startElement(namespaceURI, localName, qName, atts)) {
          if (localName == "imageList") {
            if (m_readsListFile) {
              m_entries.start(atts);
            }
            const QString name = atts.value("name");
            const QString path = atts.value("path");
            if (!name.isEmpty()) {
              m_imageList->setName(name);
            }
            if (!path.isEmpty()) {
              // The check comes before setPath(), so that a path it rejects by throwing never
              // becomes part of the folder that listFolder() and deleteFromDisk() build.
              const auto usePath = [&] {
                Project::requirePlainName(path, m_project->projectRoot() + "/project.xml");
                m_imageList->setPath(path);
              };
              if (m_readsListFile) {
                m_entries.attempt(usePath);
              }
              else {
                // The handler of images.xml needs no attempt() of its own: it works inside the one
                // that the outer handler puts around readImagesFile().
                usePath();
              }
            }
          }
          else if (localName == "image" && !m_entries.failed()) {
            // The folder is built from the list's path, so the path must be set before the first
            // image element arrives. After a failed entry no further images are made.
            m_imageList->append(new Image(FileName(listFolder()), reader()));
          }
        }
        // A false return would make Qt's XML reader stop parsing, so elements that are not handled
        // here also answer true.
        return true;
      }

      bool endElement(const QString &namespaceURI, const QString &localName,
                      const QString &qName) override {
        if (localName == "imageList" && m_readsListFile) {
          // A list that does not read stays out of the project whole, its entry kept as read.
          m_entries.attempt([&] { readImagesFile(); });
          m_entries.end([&] {
            // These images have no parent, and clearing the list drops only the pointers, so they
            // are deleted first.
            qDeleteAll(*m_imageList);
            m_imageList->clear();
          });
        }
        return XmlStackedHandler::endElement(namespaceURI, localName, qName);
      }

      QList<UnreadList> unreadLists() const {
        return m_entries.unreadLists();
      }

    private:
      QString listFolder() const {
        return m_project->imageDataRoot() + "/" + m_imageList->path();
      }

      void readImagesFile() {
        const QString path = listFolder() + "/images.xml";
        XmlHandler imagesHandler(m_imageList, m_project, false);
        ListEntryReading::readListFile(m_project->projectRoot(), path, imagesHandler,
                                       QObject::tr("Failed to open image list XML [%1]").arg(path));
      }

      ImageList *m_imageList;
      Project *m_project;
      bool m_readsListFile;
      ListEntryReading m_entries;
  };

  QT_WARNING_POP

  ImageList::ImageList(QString name, QString path, QObject *parent)
      : QObject(parent), m_name(name), m_path(path) {}

  ImageList::ImageList(QObject *parent) : QObject(parent) {}

  ImageList::ImageList(QList<Image *> images, QObject *parent) : QObject(parent) {
    append(images);
  }

  ImageList::ImageList(Project *project, XmlStackedHandlerReader *xmlReader, QObject *parent)
      : QObject(parent) {
    // The reader calls the handler after this constructor has returned, and unreadLists() asks it
    // later still, so it has to be a member that lives as long as the list.
    m_xmlHandler = std::make_unique<XmlHandler>(this, project, true);
    xmlReader->pushContentHandler(m_xmlHandler.get());
  }

  // A file that cannot be opened as an image is left out and the rest still load. Three names with
  // an unreadable second one give two images, so positions in the list need not match those in
  // fileNames.
  ImageList::ImageList(QStringList &fileNames) : QObject(nullptr) {
    for (const QString &fileName : fileNames) {
      try {
        append(new Image(fileName));
      }
      catch (IException &) {
      }
    }
  }

  // The copy points to the same images as the original. It gets no parent and no XML handler, so
  // its unreadLists() is empty.
  ImageList::ImageList(const ImageList &other)
      : QObject(nullptr), CountedList<ImageList, Image *>(other), m_name(other.m_name), m_path(other.m_path) {}

  // Defined here because the unique_ptr member can destroy its XmlHandler only where that class is
  // complete.
  ImageList::~ImageList() = default;

  QList<UnreadList> ImageList::unreadLists() const {
    return m_xmlHandler ? m_xmlHandler->unreadLists() : QList<UnreadList>();
  }

  QString ImageList::name() const {
    return m_name;
  }

  QString ImageList::path() const {
    return m_path;
  }

  void ImageList::setName(QString newName) {
    m_name = newName;
  }

  void ImageList::setPath(QString newPath) {
    m_path = newPath;
  }

  // The old count is taken before the items are replaced, and the change is announced last, so
  // that listeners find the new items, name and path together. The XML handler stays with the list
  // it was made for.
  ImageList &ImageList::operator=(const ImageList &rhs) {
    const int before = count();
    assignItems(rhs);
    m_name = rhs.m_name;
    m_path = rhs.m_path;
    announceIfChanged(before);
    return *this;
  }

  QAction *ImageList::plainAction(const QString &text) {
    return new QAction(text, this);
  }

  // Offers an action only when all images support its property, so one image without ShowDNs
  // removes that entry for the whole list. With a project the actions are work orders; without one
  // they are plain actions wired to this list's slots, followed by stacking and zoom. The result
  // holds null entries between groups, which a caller must check for before using an action.
  QList<QAction *> ImageList::supportedActions(Project *project) {
    QList<QAction *> actions;
    // Each row joins the property to test, the work order's action and the slot used without a
    // project. SLOT() turns the name into text, so a renamed method shows up only when connect()
    // fails at run time.
    const struct {
      ImageDisplayProperties::Property property;
      ImageListActionWorkOrder::Action action;
      const char *slot;
    } offers[] = {
        {ImageDisplayProperties::Color, ImageListActionWorkOrder::ChangeTransparency,
         SLOT(askAndUpdateAlpha())},
        {ImageDisplayProperties::Color, ImageListActionWorkOrder::ChangeColor,
         SLOT(askAndUpdateColor())},
        {ImageDisplayProperties::Color, ImageListActionWorkOrder::RandomizeColor,
         SLOT(showRandomColor())},
        {ImageDisplayProperties::ShowLabel, ImageListActionWorkOrder::ToggleLabel,
         SLOT(saveAndToggleShowLabel())},
        {ImageDisplayProperties::ShowFill, ImageListActionWorkOrder::ToggleShowFilled,
         SLOT(saveAndToggleShowFill())},
        {ImageDisplayProperties::ShowDNs, ImageListActionWorkOrder::ToggleShowCubeData,
         SLOT(saveAndToggleShowDNs())},
        {ImageDisplayProperties::ShowOutline, ImageListActionWorkOrder::ToggleShowOutline,
         SLOT(saveAndToggleShowOutline())}};
    for (const auto &offer : offers) {
      if (!allSupport(offer.property)) {
        continue;
      }
      if (project) {
        ImageListActionWorkOrder *workOrder = new ImageListActionWorkOrder(offer.action, project);
        workOrder->setData(this);
        actions << workOrder;
      }
      else {
        QAction *action = plainAction(ImageListActionWorkOrder::qualifyString(
            ImageListActionWorkOrder::toString(offer.action), this));
        connect(action, SIGNAL(triggered()), this, offer.slot);
        actions << action;
      }
    }
    if (project) {
      actions << nullptr;
      return actions;
    }
    // When stacking is not supported, this null entry and the next one follow each other directly.
    actions << nullptr;

    if (allSupport(ImageDisplayProperties::ZOrdering)) {
      const struct {
        const char *text;
        const char *signal;
      } moves[] = {{"Bring to Front", SIGNAL(moveToTop())},
                   {"Bring Forward", SIGNAL(moveUpOne())},
                   {"Send to Back", SIGNAL(moveToBottom())},
                   {"Send Backward", SIGNAL(moveDownOne())}};
      for (const auto &move : moves) {
        QAction *action = plainAction(tr(move.text));
        for (Image *image : *this) {
          // The action's signal is connected to another signal: one click makes each image's
          // display properties emit the move, in list order, and the views that listen do the
          // restacking.
          connect(action, SIGNAL(triggered()), image->displayProperties(), move.signal);
        }
        actions << action;
      }
    }
    actions << nullptr;

    if (count() == 1 && allSupport(ImageDisplayProperties::Zooming)) {
      QAction *zoom = plainAction(tr("Zoom Fit"));
      connect(zoom, SIGNAL(triggered()), first()->displayProperties(), SIGNAL(zoomFit()));
      actions << zoom;
    }
    return actions;
  }

  // An empty list supports nothing, which keeps all actions away from it.
  bool ImageList::allSupport(ImageDisplayProperties::Property property) {
    if (isEmpty()) {
      return false;
    }
    for (Image *image : *this) {
      if (!image->displayProperties()->supports(property)) {
        return false;
      }
    }
    return true;
  }

  // A state list of another length is refused whole, since states are matched by position: two
  // states for three images change nothing. Any word other than "shown" switches the property off.
  void ImageList::applySwitch(const QStringList &states, int property) {
    if (states.count() != count() || isEmpty()) {
      return;
    }
    for (int i = 0; i < count(); i++) {
      (*this)[i]->displayProperties()->setValue(property, QVariant(states[i] == "shown"));
    }
  }

  void ImageList::applyShowOutline(QStringList states) {
    applySwitch(states, ImageDisplayProperties::ShowOutline);
  }

  void ImageList::applyShowLabel(QStringList states) {
    applySwitch(states, ImageDisplayProperties::ShowLabel);
  }

  void ImageList::applyShowFill(QStringList states) {
    applySwitch(states, ImageDisplayProperties::ShowFill);
  }

  void ImageList::applyShowDNs(QStringList states) {
    applySwitch(states, ImageDisplayProperties::ShowDNs);
  }

  // Strings from saveAndApplyRandomColor() hold the old and the new colour with a space between,
  // so column 0 restores and column 1 repeats the change. Strings from saveAndApplyColor() hold
  // the old colour alone and fit column 0 only.
  void ImageList::applyColors(QStringList colors, int column) {
    if (colors.count() != count() || isEmpty()) {
      return;
    }
    for (int i = 0; i < count(); i++) {
      const QStringList parts = colors[i].split(" ");
      (*this)[i]->displayProperties()->setColor(Color::fromRGBAString(parts.value(column)));
    }
  }

  // Replaces only the alpha, so red, green and blue stay as they are now, even if they changed
  // after the alphas were saved.
  void ImageList::applyAlphas(QStringList alphas) {
    if (alphas.count() != count() || isEmpty()) {
      return;
    }
    for (int i = 0; i < count(); i++) {
      ImageDisplayProperties *properties = (*this)[i]->displayProperties();
      QColor color = properties->getValue(ImageDisplayProperties::Color).value<QColor>();
      color.setAlpha(alphas[i].toInt());
      properties->setColor(color);
    }
  }

  QStringList ImageList::saveAndToggle(int property) {
    QStringList results;
    if (isEmpty()) {
      return results;
    }
    // The first image decides for all, so a mixed list becomes uniform: shown, hidden, shown turns
    // into three hidden images. The returned words keep the mixture, and applySwitch() can bring
    // it back.
    const bool newState = !first()->displayProperties()->getValue(property).toBool();
    for (Image *image : *this) {
      ImageDisplayProperties *properties = image->displayProperties();
      results << switchText(properties->getValue(property).toBool());
      properties->setValue(property, QVariant(newState));
    }
    return results;
  }

  QStringList ImageList::saveAndToggleShowDNs() {
    return saveAndToggle(ImageDisplayProperties::ShowDNs);
  }

  QStringList ImageList::saveAndToggleShowFill() {
    return saveAndToggle(ImageDisplayProperties::ShowFill);
  }

  QStringList ImageList::saveAndToggleShowLabel() {
    return saveAndToggle(ImageDisplayProperties::ShowLabel);
  }

  QStringList ImageList::saveAndToggleShowOutline() {
    return saveAndToggle(ImageDisplayProperties::ShowOutline);
  }

  // Takes the random colour whole, including its alpha of 60, and records nothing, unlike
  // saveAndApplyRandomColor().
  void ImageList::showRandomColor() {
    for (Image *image : *this) {
      image->displayProperties()->setColor(ImageDisplayProperties::randomColor());
    }
  }

  QStringList ImageList::saveAndApplyRandomColor() {
    QStringList results;
    for (Image *image : *this) {
      ImageDisplayProperties *properties = image->displayProperties();
      QColor newColor = ImageDisplayProperties::randomColor();
      const QColor oldColor = properties->getValue(ImageDisplayProperties::Color).value<QColor>();
      // Keeps the transparency the image had: with an old alpha of 120, the drawn colour goes from
      // 60 to 120.
      newColor.setAlpha(oldColor.alpha());
      // Both colours are recorded, because a redo could not draw the same random colour again.
      results << QString("%1 %2").arg(Color::toRGBAString(oldColor)).arg(Color::toRGBAString(newColor));
      properties->setColor(newColor);
    }
    return results;
  }

  // An invalid colour, which is what a cancelled colour dialog gives, changes nothing and returns
  // an empty list.
  QStringList ImageList::saveAndApplyColor(QColor newColor) {
    QStringList results;
    if (!newColor.isValid()) {
      return results;
    }
    for (Image *image : *this) {
      ImageDisplayProperties *properties = image->displayProperties();
      results << Color::toRGBAString(
          properties->getValue(ImageDisplayProperties::Color).value<QColor>());
      properties->setColor(newColor);
    }
    return results;
  }

  // Returns each image's own earlier alpha as a decimal number, the form applyAlphas() reads,
  // since the images may have differed before.
  QStringList ImageList::saveAndApplyAlpha(int newAlpha) {
    QStringList results;
    for (Image *image : *this) {
      ImageDisplayProperties *properties = image->displayProperties();
      QColor color = properties->getValue(ImageDisplayProperties::Color).value<QColor>();
      results << QString::number(color.alpha());
      color.setAlpha(newAlpha);
      properties->setColor(color);
    }
    return results;
  }

  // The result is made invalid at the start, so after an empty list or a cancelled dialog the
  // caller holds an invalid colour. The dialog opens with the first image's colour, whatever the
  // others have.
  bool ImageList::askNewColor(QColor *result) const {
    *result = QColor();
    if (isEmpty()) {
      return false;
    }
    const QColor initial =
        first()->displayProperties()->getValue(ImageDisplayProperties::Color).value<QColor>();
    *result = QColorDialog::getColor(initial, nullptr, tr("Cube Display Color"),
                                     QColorDialog::ShowAlphaChannel);
    return result->isValid();
  }

  // For an empty list the result is left untouched, and a cancelled dialog still writes the
  // initial alpha into it, so only the return value tells whether a new alpha was chosen.
  bool ImageList::askAlpha(int *alphaResult) const {
    if (isEmpty()) {
      return false;
    }
    const QColor initial =
        first()->displayProperties()->getValue(ImageDisplayProperties::Color).value<QColor>();
    bool accepted = false;
    *alphaResult = QInputDialog::getInt(
        nullptr, tr("Transparency Value"),
        tr("Set the cube's transparency\nValues are 0 (invisible) to 255 (solid)"),
        initial.alpha(), 0, 255, 1, &accepted);
    return accepted;
  }

  // The answer of askNewColor() need not be checked, because saveAndApplyColor() ignores the
  // invalid colour left by a cancelled dialog.
  void ImageList::askAndUpdateColor() {
    QColor newColor;
    askNewColor(&newColor);
    saveAndApplyColor(newColor);
  }

  void ImageList::askAndUpdateAlpha() {
    int alpha = 255;
    if (askAlpha(&alpha)) {
      saveAndApplyAlpha(alpha);
    }
  }

  ImageList::CopyImageDataFunctor::CopyImageDataFunctor(const Project *project,
                                                        FileName newProjectRoot)
      : m_project(project), m_newProjectRoot(newProjectRoot) {}

  // Runs on pool threads, once for each image, so the copying must not touch state shared between
  // images. The work goes through PoolTaskError::carry() because an exception thrown here arises
  // on another thread than the one that waits in save(). The null result has no meaning; mapped()
  // just needs a value for each item.
  void *ImageList::CopyImageDataFunctor::operator()(Image *const &imageToCopy) {
    m_handOver.takeOver();
    return PoolTaskError::carry([&]() -> void * {
      imageToCopy->copyToNewProjectRoot(m_project, m_newProjectRoot);
      return nullptr;
    });
  }

  void ImageList::save(QXmlStreamWriter &stream, const Project *project,
                       FileName newProjectRoot) const {
    // This element holds only the name and path. The images go to images.xml in the list's folder,
    // which the reader finds again through that path.
    stream.writeStartElement("imageList");
    stream.writeAttribute("name", m_name);
    stream.writeAttribute("path", m_path);

    const FileName folder(Project::imageDataRoot(newProjectRoot.toString()) + "/" + m_path);
    // mkpath() also succeeds when the folder exists already, so saving again over the same project
    // root passes here.
    if (!QDir().mkpath(folder.expanded())) {
      throw IException(IException::IoError,
                       tr("Failed to create directory [%1]").arg(folder.original()),
                       TAVI_FILEINFO);
    }
    const FileName imagesFile(folder.original() + "/images.xml");
    SavingProgress progress(count());
    // The workers go through a plain copy of the pointers, not through this QObject. The images
    // themselves are shared with them and must stay alive until the wait below ends.
    const QList<Image *> images = *this;
    QFuture<void *> copies =
        QtConcurrent::mapped(images, CopyImageDataFunctor(project, newProjectRoot));
    // The wait comes before images.xml is written, and it also keeps project and the images in use
    // by the workers valid, since save() does not go on while copies are still expected.
    progress.waitForCopies(copies, tr("Saving Image Information for [%1] - %L2/%L3 done"), m_name, 1);
    progress.finalize();

    // The list file replaces its old one whole, or not at all.
    project->writeDocument(
        imagesFile.expanded(),
        tr("Unable to save image information for [%1] because [%2] could not be opened for writing")
            .arg(m_name)
            .arg(imagesFile.original()),
        tr("Unable to save image information for [%1] because [%2] could not be written")
            .arg(m_name)
            .arg(imagesFile.original()),
        [&](QXmlStreamWriter &imagesStream) {
          imagesStream.writeStartElement("images");
          // Written one after another on the calling thread. The reader appends images as it meets
          // them, so the order in the file becomes the list's order.
          for (Image *image : *this) {
            image->save(imagesStream, project, newProjectRoot);
          }
          imagesStream.writeEndElement();
        });
    stream.writeEndElement();
  }

  void ImageList::deleteFromDisk(Project *project) {
    const QString folder = project->imageDataRoot() + "/" + m_path;
    // absolutePath() gives the folder that directly holds the file, so a file in a subfolder of
    // the list's folder does not match and stays.
    for (Image *image : *this) {
      // Only the list's own files go; an image whose file lies elsewhere is not the project's.
      if (QFileInfo(image->fileName()).absolutePath() == QFileInfo(folder).absoluteFilePath()) {
        image->deleteFromDisk();
      }
    }
    // With an empty path the folder would be the image data root itself, which other lists share,
    // so neither its images.xml nor the folder is touched then.
    if (!m_path.isEmpty()) {
      QFile::remove(folder + "/images.xml");
      // rmdir() removes only an empty folder, so one that still holds other files stays with them.
      QDir().rmdir(folder);
    }
  }
}
