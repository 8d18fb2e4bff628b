#ifndef PixelToString_h
#define PixelToString_h

// The text the tracking tools show for a pixel value, PixelToString, lives
// with the special-pixel constants in the core library, because camera point
// information writes pixel values the same way.
#include "SpecialPixel.h"

#endif
