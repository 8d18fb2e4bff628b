#ifndef OpenJpegSession_h
#define OpenJpegSession_h

struct opj_image;

namespace Tavi {
  class JP2Error;

  /**
   * The three OpenJPEG objects a codec wrapper works with (the codec, its
   * stream and the image), released together. OpenJPEG's codec and stream
   * are untyped handles, which is how they are held here, so that this
   * header does not need the library's own: only the wrappers' sources
   * include it.
   */
  class OpenJpegSession {
    public:
      OpenJpegSession();
      ~OpenJpegSession();

      OpenJpegSession(const OpenJpegSession &) = delete;
      OpenJpegSession &operator=(const OpenJpegSession &) = delete;

      /**
       * Sends the codec's errors to the sink, which only collects their
       * text, and drops its warnings and information. Each codec reports to
       * the sink of the wrapper that made it.
       */
      void reportTo(JP2Error &sink);

      //! Releases the codec, the stream and the image, whichever exist.
      void release();

      void **codec;
      void **stream;
      opj_image *image;
  };
}

#endif
