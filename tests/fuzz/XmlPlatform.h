#ifndef XmlPlatform_h
#define XmlPlatform_h

namespace Tavi {
  namespace Fuzzing {
    /**
     * Starts the XML platform once for the whole process. The library starts
     * and ends it around every program description it reads; held started
     * here, the library's start is only a count, so each input costs its own
     * reading instead of building the platform's character tables again,
     * which took most of the time of a small description.
     */
    void keepXmlPlatformStarted();
  }
}

#endif
