// A model library for the plug-in loader's tests: built twice, as the copy
// a current folder would hold and as the installation's copy, each telling
// which one it is.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT int taviSampleModel() {
  return TAVI_SAMPLE_MODEL_COPY;
}
