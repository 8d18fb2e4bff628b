/*
 * Carries out an image list's display actions so that they can be undone. The internal data is the
 * state the steps share: entry 0 names the action, and the later entries hold a chosen value, if
 * the action has one, and a record per image. execute() asks the user for the value, syncRedo()
 * changes the images and records what they had, and syncUndo() puts the records back. Redo and
 * undo must agree on where the records start, so a change to the layout in one needs the same
 * change in the other.
 */
#include "ImageListActionWorkOrder.h"

#include <QMessageBox>

#include "Color.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"

namespace Tavi {
  namespace {
    //! The property each toggle switches, and its texts for a first switch on and off.
    struct Toggle {
      ImageListActionWorkOrder::Action action;
      int property;
      // The text names the coming change, not the present state: an image whose label is on gives
      // "Hide Label".
      const char *whenOn;
      const char *whenOff;
    };

    // Redo, undo and the texts all find a switch through this table. The texts are only marked for
    // translation here and are translated in qualifyString(), so the context given must stay the
    // full name of this class.
    const Toggle Toggles[] = {
        {ImageListActionWorkOrder::ToggleLabel, ImageDisplayProperties::ShowLabel,
         QT_TRANSLATE_NOOP("Tavi::ImageListActionWorkOrder", "Hide Label"),
         QT_TRANSLATE_NOOP("Tavi::ImageListActionWorkOrder", "Show Label")},
        {ImageListActionWorkOrder::ToggleShowFilled, ImageDisplayProperties::ShowFill,
         QT_TRANSLATE_NOOP("Tavi::ImageListActionWorkOrder", "Show Unfilled"),
         QT_TRANSLATE_NOOP("Tavi::ImageListActionWorkOrder", "Show Filled")},
        {ImageListActionWorkOrder::ToggleShowCubeData, ImageDisplayProperties::ShowDNs,
         QT_TRANSLATE_NOOP("Tavi::ImageListActionWorkOrder", "Hide Cube Data"),
         QT_TRANSLATE_NOOP("Tavi::ImageListActionWorkOrder", "Show Cube Data")},
        {ImageListActionWorkOrder::ToggleShowOutline, ImageDisplayProperties::ShowOutline,
         QT_TRANSLATE_NOOP("Tavi::ImageListActionWorkOrder", "Hide Outline"),
         QT_TRANSLATE_NOOP("Tavi::ImageListActionWorkOrder", "Show Outline")}};

    // Null means that the action is not a switch, which callers use to tell the two kinds apart.
    const Toggle *toggleOf(ImageListActionWorkOrder::Action action) {
      for (const Toggle &toggle : Toggles) {
        if (toggle.action == action) {
          return &toggle;
        }
      }
      return nullptr;
    }
  }

  ImageListActionWorkOrder::ImageListActionWorkOrder(Project *project) : WorkOrder(project) {}

  ImageListActionWorkOrder::ImageListActionWorkOrder(Action action, Project *project)
      : WorkOrder(project) {
    QAction::setText(toString(action));
    QUndoCommand::setText(toString(action));
    // The plain name is stored because fromActionString() recognises only what toString() gives;
    // "Hide Label" would come back as UnknownAction.
    setInternalData(QStringList(toString(action)));
  }

  ImageListActionWorkOrder::ImageListActionWorkOrder(const ImageListActionWorkOrder &other)
      : WorkOrder(other) {
    // Signal connections do not come along when a QObject is copied, so the copy makes its own to
    // the same images.
    connectBringToFront(const_cast<ImageListActionWorkOrder &>(other).imageList());
  }

  ImageListActionWorkOrder::~ImageListActionWorkOrder() = default;

  ImageListActionWorkOrder *ImageListActionWorkOrder::clone() const {
    return new ImageListActionWorkOrder(*this);
  }

  bool ImageListActionWorkOrder::isExecutable(ImageList *imageList) {
    return imageList && !imageList->isEmpty();
  }

  void ImageListActionWorkOrder::setData(ImageList *imageList) {
    WorkOrder::setData(imageList);
    if (!internalData().isEmpty()) {
      // Only the shown texts are qualified. For three images whose first has its label on, "Toggle
      // Label" becomes "Hide Label" on the action and "Hide Label on 3 images" on the undo
      // command, while entry 0 stays "Toggle Label".
      const QString text = qualifyString(internalData()[0], WorkOrder::imageList());
      QAction::setText(text);
      QUndoCommand::setText(text + QString(" on %1 images").arg(WorkOrder::imageList()->count()));
    }
    connectBringToFront(imageList);
  }

  void ImageListActionWorkOrder::connectBringToFront(ImageList *imageList) {
    if (!imageList) {
      return;
    }
    for (Image *image : *imageList) {
      // Signal is chained to signal: one bringToFront() makes the display properties of every
      // image in the list emit moveToTop().
      connect(this, SIGNAL(bringToFront()), image->displayProperties(), SIGNAL(moveToTop()));
    }
  }

  bool ImageListActionWorkOrder::execute() {
    bool result = WorkOrder::execute() && !internalData().isEmpty();
    if (internalData().isEmpty()) {
      return result;
    }
    QStringList state = internalData();
    ImageList *images = imageList();
    switch (fromActionString(state[0])) {
      case UnknownAction:
        result = false;
        break;
      case ChangeTransparency: {
        int alpha = 255;
        result = images && images->askAlpha(&alpha);
        state.append(QString::number(alpha));
        break;
      }
      case ChangeColor: {
        QColor color;
        result = images && images->askNewColor(&color);
        // A colour is recorded only if one was chosen; it becomes entry 1, which syncRedo() reads.
        if (color.isValid()) {
          state.append(Color::toRGBAString(color));
        }
        break;
      }
      case ToggleLabel:
        // Only switching labels on is questioned, and only above the limit: 2000 images pass, 2001
        // ask. The direction is taken from the qualified text, so a translation of "Show Label"
        // has to begin with the translation of "Show".
        if (images && qualifyString(state[0], images).startsWith(tr("Show")) &&
            images->count() > 2000) {
          const QString question =
              tr("You are asking to show the labels on %L1 images. When viewing these images in "
                 "a 2D footprint view, these images will take at least 3x longer to render. "
                 "This is a significant performance loss. Showing more than a few labels at a "
                 "time is not recommended. Are you sure you want to show the labels on these "
                 "%L1 images?")
                  .arg(images->count());
          if (QMessageBox::warning(nullptr, tr("Potentially Slow Operation"), question,
                                   QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No) == QMessageBox::No) {
            result = false;
          }
        }
        break;
      default:
        break;
    }
    setInternalData(state);
    return result;
  }

  void ImageListActionWorkOrder::syncRedo() {
    QStringList state = internalData();
    ImageList *images = imageList();
    if (!images) {
      return;
    }
    // value(0) gives an empty string for an empty list, which leads to UnknownAction and changes
    // nothing.
    const Action action = fromActionString(state.value(0));
    if (const Toggle *toggle = toggleOf(action)) {
      // Keeping just the name drops the records of an earlier redo, so that they do not pile up
      // when the command is redone.
      state = state.mid(0, 1) + images->saveAndToggle(toggle->property);
    }
    else if (action == ChangeTransparency) {
      // Entries 0 and 1, name and new value, survive each redo; the old values follow. For two
      // images the list has four entries, and undo takes the last two with mid(2).
      state = state.mid(0, 2) + images->saveAndApplyAlpha(state[1].toInt());
    }
    else if (action == ChangeColor) {
      state = state.mid(0, 2) + images->saveAndApplyColor(Color::fromRGBAString(state[1]));
    }
    else if (action == RandomizeColor) {
      // Random colours are drawn on the first run only. Each record holds the old colour in column
      // 0 and the new one in column 1, so a later redo applies column 1 and brings back the same
      // colours.
      if (state.count() < 2) {
        state.append(images->saveAndApplyRandomColor());
      }
      else {
        images->applyColors(state.mid(1), 1);
      }
    }
    setInternalData(state);
  }

  void ImageListActionWorkOrder::syncUndo() {
    const QStringList state = internalData();
    ImageList *images = imageList();
    if (!images) {
      return;
    }
    const Action action = fromActionString(state.value(0));
    if (const Toggle *toggle = toggleOf(action)) {
      images->applySwitch(state.mid(1), toggle->property);
    }
    else if (action == ChangeTransparency) {
      images->applyAlphas(state.mid(2));
    }
    else if (action == ChangeColor) {
      images->applyColors(state.mid(2), 0);
    }
    else if (action == RandomizeColor) {
      images->applyColors(state.mid(1), 0);
    }
  }

  QString ImageListActionWorkOrder::toString(Action action) {
    switch (action) {
      case UnknownAction:
        return tr("???");
      case ChangeTransparency:
        return tr("Change Transparency");
      case ChangeColor:
        return tr("Change Color");
      case RandomizeColor:
        return tr("Randomize Color");
      case ToggleLabel:
        return tr("Toggle Label");
      case ToggleShowFilled:
        return tr("Toggle Show Filled");
      case ToggleShowCubeData:
        return tr("Toggle Show Cube Data");
      case ToggleShowOutline:
        return tr("Toggle Show Outline");
    }
    return QString();
  }

  ImageListActionWorkOrder::Action ImageListActionWorkOrder::fromActionString(QString actionString) {
    for (int action = UnknownAction; action <= ToggleShowOutline; action++) {
      // The comparison ignores case and uses the translated names. UnknownAction is skipped as a
      // candidate, being the answer when nothing matches.
      if (action > UnknownAction &&
          actionString.toUpper() == toString(Action(action)).toUpper()) {
        return Action(action);
      }
    }
    return UnknownAction;
  }

  QString ImageListActionWorkOrder::qualifyString(QString unqualifiedString, ImageList *imageList) {
    const Toggle *toggle = toggleOf(fromActionString(unqualifiedString));
    if (!toggle || !imageList || imageList->isEmpty()) {
      return unqualifiedString;
    }
    // The first image speaks for the whole list, even when the others differ from it.
    const bool on =
        imageList->first()->displayProperties()->getValue(toggle->property).toBool();
    return tr(on ? toggle->whenOn : toggle->whenOff);
  }
}
