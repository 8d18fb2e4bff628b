#ifndef SaveAsDialog_h
#define SaveAsDialog_h

#include "FileDialog.h"

class QRadioButton;

namespace Tavi {
  /**
   * The file tool's "Save As" dialog: a file dialog that takes a name that
   * need not exist, with the choice of what to write. The choice's numbers
   * are those the file tool reads: 0 the full image, 1 the view as
   * displayed, 2 the viewed area at full resolution.
   */
  class SaveAsDialog : public FileDialog {
      Q_OBJECT

    public:
      enum SaveAsType {
        FullImage = 0,
        ExportAsIs = 1,
        ExportFullRes = 2
      };

      SaveAsDialog(QString title, QStringList &filterList, QDir &dir, QWidget *parent);
      ~SaveAsDialog() override;

      int getSaveAsType();

      QRadioButton *fullImageButton() const {
        return mFullImageCheckBox;
      }
      QRadioButton *asIsButton() const {
        return mExportAsIsCheckBox;
      }
      QRadioButton *fullResolutionButton() const {
        return mExportFullResCheckBox;
      }

    public slots:
      void setFullImage(bool checked);
      void setAsIs(bool checked);
      void setFullResolution(bool checked);

    private:
      QDir *mDir;
      QRadioButton *mFullImageCheckBox;
      QRadioButton *mExportAsIsCheckBox;
      QRadioButton *mExportFullResCheckBox;
      int miSaveAsType;
  };
}

#endif
