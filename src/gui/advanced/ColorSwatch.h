#ifndef ColorSwatch_h
#define ColorSwatch_h

class QAbstractButton;
class QSize;

namespace Tavi {
  /**
   * Shows the colour a swatch button holds in the Button role of its
   * palette (where the tools read it back) as a solid chip of that size on
   * the button's face. Styles draw the Button role only as their own
   * gradient, a pale tint of the colour, so the chip is what tells the
   * colour; a thin grey frame keeps a white or pale chip apart from the
   * face. Called again whenever the palette changes.
   */
  void showColorSwatch(QAbstractButton *button, const QSize &chip);
}

#endif
