#ifndef JP2Error_h
#define JP2Error_h

#include <string>

#include <QString>

namespace Tavi {
  /**
   * The message sink of one JPEG 2000 codec object. The codec library is C:
   * it reports an error through a callback and then returns failure from
   * the call it was in, so the callback only collects the text and the
   * decoder or encoder raises it after the call has returned. No exception
   * ever travels through the library's frames. Each decoder and encoder has
   * a sink of its own, installed on its own codec, so that one codec's
   * messages never reach another's sink.
   */
  class JP2Error {
    public:
      JP2Error();
      ~JP2Error();

      JP2Error(const JP2Error &) = delete;
      JP2Error &operator=(const JP2Error &) = delete;

      //! Appends the text to the message being collected.
      void put_text(const char *text);
      //! Appends the text as a line of its own.
      void add_text(const std::string &text);

      //! Whether a message has been collected since the last flush.
      bool hasMessage() const;

      /**
       * Raises the collected message as a user error and starts an empty
       * one, so that a later failure reports only its own text.
       */
      [[noreturn]] void flush(bool end = true);

      //! Raises the collected message, or the given text when the codec said nothing.
      [[noreturn]] void raise(const QString &whenSilent);

      /**
       * The callback handed to the codec library: collects one message line
       * into the sink passed as client data. Never throws.
       */
      static void collect(const char *message, void *sink) noexcept;

      //! A callback for the library's warnings and information, which are dropped.
      static void ignore(const char *message, void *sink) noexcept;

    private:
      std::string m_message;
  };
}

#endif
