#ifndef RubberBandComboBox_h
#define RubberBandComboBox_h

#include <QComboBox>
#include <QStringList>

namespace Tavi {
  class RubberBandTool;
  class Tool;

  /**
   * The chooser a tool puts on its page to let the user pick the rubber
   * band's shape among those the tool can handle. Choosing an entry, even
   * the current one again, enables the shared rubber band in that shape and
   * discards the figure being drawn; Escape, anywhere in the chooser's
   * window, discards it too.
   *
   * Ownership: the owning tool is not owned; the Escape action is a child.
   * The entries never change after construction. GUI thread only.
   */
  class RubberBandComboBox : public QComboBox {
      Q_OBJECT

    public:
      //! Bits of the shape sets the tools pass as numbers, in the chooser's order.
      enum RubberBandShape {
        CircleShape = 1,
        EllipseShape = 2,
        RectangleShape = 4,
        RotatedRectangleShape = 8,
        PolygonShape = 16,
        LineShape = 32,
        SegmentedLineShape = 64,
        AngleShape = 128
      };

      RubberBandComboBox(Tool *tool, unsigned int shapes, unsigned int defaultShapes = 0,
                         bool showIndicatorColors = false);

      //! The lowest bit of defaultShapes, else of shapes; 0 when both are empty.
      static unsigned int getDefault(unsigned int defaultShapes, unsigned int shapes);
      //! Applies the current entry again; tools call it when they become active.
      void reset();

    protected slots:
      void selectionChanged(int index);

    private:
      RubberBandTool *rubberBandTool() const;

      QStringList m_shapeNames;
      bool m_showIndicatorColors;
      Tool *m_tool;
  };
}

#endif
