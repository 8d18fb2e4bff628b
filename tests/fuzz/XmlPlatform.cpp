/*
 * Takes one Xerces initialization that this code never pairs with a Terminate, and reports a
 * failed start through FuzzEnvironment.
 */
#include "XmlPlatform.h"

#include <xercesc/util/PlatformUtils.hpp>

#include "FuzzEnvironment.h"

namespace Tavi {
  namespace Fuzzing {
    void keepXmlPlatformStarted() {
      try {
        xercesc::XMLPlatformUtils::Initialize();
      }
      catch (const xercesc::XMLException &) {
        FuzzEnvironment::fail("cannot start the XML platform", "");
      }
    }
  }
}
