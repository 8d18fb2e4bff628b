#ifndef GuiParameter_h
#define GuiParameter_h

#include <vector>

#include <QList>
#include <QObject>
#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;

namespace Tavi {
  class IException;
  class UserInterface;

  /**
   * One parameter of a program's description as one row of its group's grid
   * in the parameter window. The base makes the row label (the brief as tool
   * tip, the description's facts as What's This text), keeps the row's
   * widgets so that the row is greyed out or hidden as a whole, knows the
   * parameter's chain of defaults and builds the row's helper button; the
   * kinds (integer, double, string, list, file name, cube, boolean, combo
   * box) add the value widget and say how a value is shown and read.
   *
   * Row layout of every kind: column 0 the label, column 1 a gap, column 2
   * the value widget (a box layout for the list and combo-box kinds), column
   * 3 the helper button or the file button, column 4 the helper button of
   * the file-name and cube kinds. The widgets placed in the grid belong to
   * the grid's owner; the parameter owns its helper menu.
   */
  class GuiParameter : public QObject {
      Q_OBJECT

    public:
      //! The numbers are what the parameter window stores and compares.
      enum ParameterWidgetKind {
        IntegerKind = 0,
        DoubleKind = 1,
        StringKind = 2,
        ListKind = 3,
        FileNameKind = 4,
        CubeKind = 5,
        BooleanKind = 6,
        ComboBoxKind = 7
      };

      GuiParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      ~GuiParameter() override;

      QString ParameterName() const;
      ParameterWidgetKind WidgetKind() const;
      //! False while another parameter excludes this one.
      bool IsRowEnabled() const;

      /**
       * Enables or disables the row. A combo box only greys its label and
       * box; every other kind shows the row when enabling and hides it when
       * disabling with hideWhenDisabled.
       */
      void SetEnabled(bool enabled, bool hideWhenDisabled = false);

      //! The default, else the internal default, else an empty value.
      void SetToDefault();
      //! The entered value, else the chain of SetToDefault.
      void SetToCurrent();
      //! The same as SetToCurrent; the window refreshes its rows with it.
      void Update();

      virtual QString Value() = 0;
      virtual void Set(QString newValue) = 0;
      //! Whether the value differs from the default chain; a disabled row never is.
      virtual bool IsModified();
      //! The names of the parameters the current value excludes.
      virtual std::vector<QString> Exclusions();

      /**
       * Shows an error of a row's or the window's own action as the
       * application shows every window error: a text in the warning box
       * (where "Abort" ends the process with status 0), an empty one, a
       * stopped action, as the status "Stopped".
       */
      static void ReportError(IException &e);

    signals:
      void ValueChanged();
      void HelperTrigger(const QString &funct);

    protected:
      /**
       * The row's helper button: one action, or with several helpers a menu
       * button whose arrow lists every helper. The caller places it; parent
       * becomes the parent of the helper actions.
       */
      QToolButton *AddHelpers(QObject *parent);
      void RememberWidget(QWidget *w);
      /**
       * Places p_lineEdit as the value widget at column 2, reporting every
       * text change, with the helper button at column 3.
       */
      void PlaceLineEdit();
      //! The text of list option i: its brief, then its value in parentheses.
      QString OptionText(int option) const;
      //! The last list option whose value is the text in any case; -1 when none is.
      int OptionIndex(const QString &value) const;
      //! The parameters that choosing list option i excludes; none for -1.
      std::vector<QString> OptionExclusions(int option) const;
      //! The group's grid, in which the kinds place their widgets.
      QGridLayout *Grid() const;

      //! The file button of the file-name and cube kinds; null for the others.
      QToolButton *p_fileButton;
      //! The value edit of the integer, double, string, file-name and cube kinds.
      QLineEdit *p_lineEdit;
      int p_group;
      int p_param;
      QString p_name;
      UserInterface *p_ui;
      QLabel *p_label;
      QList<QWidget *> p_widgetList;
      ParameterWidgetKind p_type;
      QMenu *p_helperMenu;
      //! The row in the grid: the parameter index, or below a same-named group's rows.
      int p_row;

    private:
      QString whatsThisText() const;

      QGridLayout *p_grid;
  };
}

#endif
