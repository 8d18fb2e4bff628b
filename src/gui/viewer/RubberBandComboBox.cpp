/*
 * Fills a drop-down with the shapes its caller allows and switches the tool's rubber band to the
 * selected one. One table ties each shape's bit to its name, drawing mode, icons and help text;
 * the bit travels as item data, and selectionChanged() looks it up again to find the mode. The
 * constructor sets the default item before it connects the signals, so the band is left alone
 * until a later selection or a call of reset().
 */
#include "RubberBandComboBox.h"

#include <QAction>
#include <QIcon>

#include "RubberBandTool.h"
#include "Tool.h"

namespace Tavi {
  namespace {
    // One row per shape. The bit filters the rows against the caller's set and later identifies
    // the item, so it must be unique and not zero. Icon names begin with a slash because they are
    // appended to the tool's icon folder; activeIcon is null where a shape has no separate active
    // picture.
    struct ShapeEntry {
      unsigned int bit;
      const char *name;
      RubberBandTool::RubberBandMode mode;
      const char *icon;
      const char *activeIcon;
      const char *whatsThis;
    };

    // The chooser's order; the paragraphs keep their runs of blanks, which rich text collapses.
    const ShapeEntry Shapes[] = {
        {RubberBandComboBox::CircleShape, "Circle", RubberBandTool::CircleMode,
         "/cubescope_circle.png", "/cubescope_circle_active.png",
         "<br><br>When <b>Circle</b> is selected, you can draw a perfect circle.  "
         "To draw a circle, click where a corner of the circle should be and drag      "
         "the mouse until the circle has the right shape, then release the button."},
        {RubberBandComboBox::EllipseShape, "Ellipse", RubberBandTool::EllipseMode,
         "/cubescope_ellipse.png", "/cubescope_ellipse_active.png",
         "<br><br>When <b>Ellipse</b> is selected, you can draw an ellipse.  "
         "To draw an ellipse, click where a corner of the ellipse should be,      "
         "drag the mouse and release the button."},
        {RubberBandComboBox::RectangleShape, "Rectangle", RubberBandTool::RectangleMode,
         "/cubescope_rectangle.png", "/cubescope_rectangle_active.png",
         "<br><br>When <b>Rectangle</b> is selected, you can draw a rectangle.  "
         "To draw a rectangle, click where a corner should be, drag the mouse      "
         "until the rectangle has the right size and shape, then release the button."},
        {RubberBandComboBox::RotatedRectangleShape, "Rotated Rectangle",
         RubberBandTool::RotatedRectangleMode, "/cubescope_rotated_rectangle.png", nullptr,
         "<br><br>When <b>Rotated Rectangle</b> is selected, you can draw a rectangle rotated "
         "about its center.  To draw one, click and drag the first side, which sets      "
         "the rotation, and release the button; the final side then follows the      "
         "mouse. Click again to finish the rectangle."},
        {RubberBandComboBox::PolygonShape, "Polygon", RubberBandTool::PolygonMode,
         "/cubescope_polygon.png", nullptr,
         "<br><br>When <b>Polygon</b> is selected, you can draw any closed polygon.  "
         "To draw a polygon, click where the first vertex goes, then click for each      "
         "new vertex, or click and drag for irregular shapes. Double-click the final      "
         "vertex to close the polygon."},
        {RubberBandComboBox::LineShape, "Line", RubberBandTool::LineMode, "/cubescope_line.png",
         "/cubescope_line_active.png",
         "<br><br>When <b>Line</b> is selected, you can draw a line.  "
         "To draw a line, click where the line starts, drag the mouse and release      "
         "the button where it ends. Hold Control while drawing for a vertical or      "
         "horizontal line."},
        {RubberBandComboBox::SegmentedLineShape, "Segmented Line",
         RubberBandTool::SegmentedLineMode, "/cubescope_segmentedline.png", nullptr,
         "<br><br>When <b>Segmented Line</b> is selected, you can draw any open polygon.  "
         "To draw one, click where it starts, then click or drag for each new      "
         "vertex. Double-click the final vertex to finish it."},
        {RubberBandComboBox::AngleShape, "Angle", RubberBandTool::AngleMode,
         "/cubescope_angle.png", nullptr,
         "<br><br>When <b>Angle</b> is selected, you can draw an angle from zero to 180 "
         "degrees.  To draw an angle, click where the first corner goes, then where      "
         "the vertex goes, then where the final side ends."},
    };

    const char *IndicatorSentence =
        " The data will be calculated starting from the initial (GREEN) side of the rotated "
        "rectangle and ending at the opposite"
        "side of the rotated rectangle.";
  }


  RubberBandComboBox::RubberBandComboBox(Tool *tool, unsigned int shapes,
                                         unsigned int defaultShapes, bool showIndicatorColors)
      : QComboBox(nullptr), m_showIndicatorColors(showIndicatorColors), m_tool(tool) {
    setDuplicatesEnabled(false);
    setEditable(false);
    setIconSize(QSize(24, 24));
    // The bit of the item to preselect. When it is not among the shapes offered, the loop below
    // selects nothing and the combo box stays on its first item.
    const unsigned int chosen = getDefault(defaultShapes, shapes);

    // Through triggered(): a window-wide shortcut, so Escape works whatever has the focus.
    QAction *escape = new QAction(this);
    escape->setShortcut(Qt::Key_Escape);
    // The band is looked up at each key press, so a tool that has none at that moment just ignores
    // the key.
    connect(escape, &QAction::triggered, this, [this]() {
      if (RubberBandTool *band = rubberBandTool()) band->escapeKeyPress();
    });
    // A shortcut fires only once its action belongs to a widget.
    addAction(escape);

    setToolTip("Select Measurement Type");
    QString whatsThis = "<b>Function:</b> This drop down will enable you to switch between "
                        "drawing various shapes.";
    const QString iconDir = tool ? tool->toolIconDir() : QString();
    for (const ShapeEntry &shape : Shapes) {
      // Done ahead of the filter, so the names cover the whole table and their positions differ
      // from the item indexes when shapes are left out.
      m_shapeNames.append(shape.name);
      if (!(shapes & shape.bit)) continue;
      QIcon icon;
      if (shape.bit == AngleShape) {
        icon.addFile(iconDir + shape.icon, QSize(24, 24), QIcon::Normal, QIcon::Off);
      }
      else {
        icon = QIcon(iconDir + shape.icon);
      }
      if (shape.activeIcon) {
        icon.addFile(iconDir + shape.activeIcon, QSize(24, 24), QIcon::Active, QIcon::Off);
      }
      // The index depends on which shapes are offered: with just Circle and Line, Line is item 1
      // though it is sixth in the table. The bit kept as item data does not shift.
      insertItem(count(), icon, shape.name, int(shape.bit));
      whatsThis += shape.whatsThis;
      if (shape.bit == RotatedRectangleShape && showIndicatorColors) {
        whatsThis += IndicatorSentence;
      }
      if (shape.bit == chosen) {
        setCurrentIndex(findText(shape.name, Qt::MatchExactly | Qt::MatchCaseSensitive));
      }
    }

    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &RubberBandComboBox::selectionChanged);
    // Also raised when the user picks the item already current, which currentIndexChanged does not
    // report, so the band can be enabled again that way. Picking another item raises both signals
    // and sets the same mode twice.
    connect(this, qOverload<int>(&QComboBox::activated), this,
            &RubberBandComboBox::selectionChanged);
    setWhatsThis(whatsThis);
  }


  // Isolates the lowest set bit: for 12 (binary 1100), ~12 + 1 shares only the bit 0100 with it,
  // which gives 4. Several defaults thus reduce to one, and no defaults means the lowest shape
  // offered.
  unsigned int RubberBandComboBox::getDefault(unsigned int defaultShapes, unsigned int shapes) {
    const unsigned int set = defaultShapes ? defaultShapes : shapes;
    // No lowest bit in an empty set: 0, which no entry carries, so the band is disabled.
    return set & (~set + 1u);
  }


  // Applies the current item to the band again, with no change of selection needed.
  void RubberBandComboBox::reset() {
    selectionChanged(currentIndex());
  }


  // Null without a tool and also when the tool's band is missing or of another type; both callers
  // then do nothing.
  RubberBandTool *RubberBandComboBox::rubberBandTool() const {
    return m_tool ? qobject_cast<RubberBandTool *>(m_tool->rubberBandTool()) : nullptr;
  }


  void RubberBandComboBox::selectionChanged(int index) {
    RubberBandTool *band = rubberBandTool();
    if (!band) return;
    // An index of -1, as in an empty list, has no data and gives 0, so no row matches and the band
    // is disabled.
    const unsigned int bit = itemData(index).toUInt();
    for (const ShapeEntry &shape : Shapes) {
      if (shape.bit == bit) {
        band->enable(shape.mode, m_showIndicatorColors);
        return;
      }
    }
    band->disable();
  }
}
