/*
 * Builds the error texts for the root finder templates in the header.
 */
#include "FunctionTools.h"

#include "IString.h"

namespace Tavi {
  QString FunctionTools::sameSignMessage() {
    return "The function evaluations of two bounding points passed to Brents Method have the "
           "same sign.  Therefore, they don't necessary bound a root.  No root finding will be "
           "attempted.\n";
  }

  // The bracket's middle is already added back to x, so the text shows the caller's own abscissa.
  QString FunctionTools::evaluationFailedMessage(double x) {
    return "Function evaluation failed at:" + toString(x) +
           ".  Function must be continuous and defined for the entire interval inorder to "
           "gaurentee brentsRootFinder will work.";
  }
}
