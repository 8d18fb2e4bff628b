/*
 * Owns the OpenJPEG handles that a wrapper stores directly in the public members, and destroys
 * them with the session.
 */
#include "OpenJpegSession.h"

#include <openjpeg.h>

#include "JP2Error.h"

namespace Tavi {
  OpenJpegSession::OpenJpegSession() : codec(nullptr), stream(nullptr), image(nullptr) {
  }


  OpenJpegSession::~OpenJpegSession() {
    release();
  }


  void OpenJpegSession::reportTo(JP2Error &sink) {
    // The codec must already exist, and the sink must outlive it, since only its address is kept.
    opj_set_error_handler(codec, &JP2Error::collect, &sink);
    opj_set_warning_handler(codec, &JP2Error::ignore, nullptr);
    opj_set_info_handler(codec, &JP2Error::ignore, nullptr);
  }


  void OpenJpegSession::release() {
    if (codec) {
      opj_destroy_codec(codec);
      // Nulling each handle lets release() run again, as the destructor does.
      codec = nullptr;
    }
    if (stream) {
      opj_stream_destroy(stream);
      stream = nullptr;
    }
    if (image) {
      opj_image_destroy(image);
      image = nullptr;
    }
  }
}
