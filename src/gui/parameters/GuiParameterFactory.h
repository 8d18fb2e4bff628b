#ifndef GuiParameterFactory_h
#define GuiParameterFactory_h

class QGridLayout;

namespace Tavi {
  class GuiParameter;
  class UserInterface;

  /**
   * Chooses the row widget of one parameter from its type and list options,
   * so that the parameter window needs to know none of the kinds.
   */
  class GuiParameterFactory {
    public:
      /**
       * The new row of parameter param of group group, placed in grid; the
       * caller owns it. A type the window has no widget for raises
       * "Invalid parameter type in XML [type]".
       */
      static GuiParameter *Create(QGridLayout *grid, UserInterface &ui, int group, int param);
  };
}

#endif
