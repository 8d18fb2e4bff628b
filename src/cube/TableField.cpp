/*
 * Holds one column of a table record: a fixed number of values of one type, which it converts
 * between program variables, packed bytes and a label group. The type decides which of the value
 * containers is in use, and both constructors check the size before they derive the byte count and
 * fill that container. Conversions and assignments then demand the exact type, and the numeric
 * ones keep the number of values unchanged. Assigning from a void pointer and pack are the two
 * directions of the byte form, and both rely on that fixed count.
 */
#include "TableField.h"

#include <cstring>
#include <limits>

#include "IException.h"
#include "IString.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace {
    // The sizes must agree with the int, float and double that operator=(const void *) and pack
    // copy. Text counts one byte per unit, so the size of a Text field is a number of bytes, not
    // of characters.
    int bytesPerValue(TableField::Type type) {
      switch (type) {
        case TableField::Integer:
        case TableField::Real:
          return 4;
        case TableField::Double:
          return 8;
        case TableField::Text:
          return 1;
      }
      return 0;
    }

    // The spelling must match what the PvlGroup constructor compares, case included, or a field
    // written to a label could not be read back.
    QString typeName(TableField::Type type) {
      switch (type) {
        case TableField::Integer:
          return "Integer";
        case TableField::Double:
          return "Double";
        case TableField::Text:
          return "Text";
        case TableField::Real:
          return "Real";
      }
      return QString();
    }

    template <typename T>
    QString joined(const std::vector<T> &values, const QString &delimiter) {
      QString text;
      for (size_t i = 0; i < values.size(); i++) {
        if (i > 0) {
          text += delimiter;
        }
        text += Tavi::toString(values[i]);
      }
      return text;
    }

    // Being no template, this overload is preferred for float vectors; it widens each value to the
    // double form of toString.
    QString joined(const std::vector<float> &values, const QString &delimiter) {
      QString text;
      for (size_t i = 0; i < values.size(); i++) {
        if (i > 0) {
          text += delimiter;
        }
        text += Tavi::toString(double(values[i]));
      }
      return text;
    }
  }

  // The check has to come before the multiplication, which is done in int and relies on the
  // product being in range.
  TableField::TableField(const QString &name, Type type, int size)
      : m_name(name), m_type(type), m_size(size), m_bytes(0) {
    checkSize();
    m_bytes = bytesPerValue(m_type) * m_size;
    initializeValues();
  }

  // Rebuilds a field from the group that pvlGroup writes. Only the layout is there, so the values
  // start as zeros or NULs until bytes or values are assigned. The type must be known before
  // checkSize, because the largest permitted size depends on it.
  TableField::TableField(PvlGroup &field) {
    m_name = field["Name"][0];
    m_size = toInt(field["Size"][0]);
    const QString type = field["Type"][0];
    if (type == "Integer") {
      m_type = Integer;
    }
    else if (type == "Double") {
      m_type = Double;
    }
    else if (type == "Text") {
      m_type = Text;
    }
    else if (type == "Real") {
      m_type = Real;
    }
    else {
      throw IException(IException::ProgrammerError, "Field [" + m_name + "] has invalid type.",
                       TAVI_FILEINFO);
    }
    checkSize();
    m_bytes = bytesPerValue(m_type) * m_size;
    initializeValues();
  }

  // A negative size, as a damaged label may hold, would make every record
  // image negative in length; so would one whose bytes pass the int that
  // counts them, or they would wrap to none and the table read nothing.
  void TableField::checkSize() const {
    // The product is taken in 64 bits. A Double field of 268435455 values needs 2147483640 bytes
    // and passes; one value more gives 2147483648, one past the largest int, and is refused. Zero
    // passes and makes a field without bytes.
    if (m_size < 0 || qint64(m_size) * bytesPerValue(m_type) > std::numeric_limits<int>::max()) {
      throw IException(IException::ProgrammerError,
                       "Field [" + m_name + "] has invalid size [" + Tavi::toString(m_size) + "].",
                       TAVI_FILEINFO);
    }
  }

  // Gives the container of the field's type its full length. The byte copies take their length
  // from the numeric vectors, so these must hold m_size values from the start, even before a first
  // assignment.
  void TableField::initializeValues() {
    const size_t count = size_t(qMax(m_size, 0));
    switch (m_type) {
      case Integer:
        m_ivalues.assign(count, 0);
        break;
      case Double:
        m_dvalues.assign(count, 0.0);
        break;
      case Real:
        m_rvalues.assign(count, 0.0f);
        break;
      case Text:
        // A text never assigned packs as NUL bytes and reads as empty.
        m_svalue = QString(int(count), QChar(0));
        break;
    }
  }

  TableField::operator int() const {
    if (m_type != Integer) {
      throw IException(IException::ProgrammerError, "Field [" + m_name + "] is not Integer.",
                       TAVI_FILEINFO);
    }
    // An empty field is refused as well, so the element returned below exists.
    if (m_ivalues.size() != 1) {
      throw IException(IException::ProgrammerError,
                       "Field [" + m_name + "] has multiple Integer values. Use std::vector<int>().",
                       TAVI_FILEINFO);
    }
    return m_ivalues[0];
  }

  // No conversion between numeric types takes place: a Real field read as a double throws, and
  // must be read as a float and widened by the caller.
  TableField::operator double() const {
    if (m_type != Double) {
      throw IException(IException::ProgrammerError, "Field [" + m_name + "] is not a Double.",
                       TAVI_FILEINFO);
    }
    if (m_dvalues.size() != 1) {
      throw IException(IException::ProgrammerError,
                       "Field [" + m_name +
                           "] has multiple Double values. Use std::vector<double>().",
                       TAVI_FILEINFO);
    }
    return m_dvalues[0];
  }

  TableField::operator float() const {
    if (m_type != Real) {
      throw IException(IException::ProgrammerError, "Field [" + m_name + "] is not Real.",
                       TAVI_FILEINFO);
    }
    if (m_rvalues.size() != 1) {
      throw IException(IException::ProgrammerError,
                       "Field [" + m_name + "] has multiple Real values. Use std::vector<float>().",
                       TAVI_FILEINFO);
    }
    return m_rvalues[0];
  }

  TableField::operator QString() const {
    if (m_type != Text) {
      throw IException(IException::ProgrammerError, "Field [" + m_name + "] is not Text.",
                       TAVI_FILEINFO);
    }
    return textUpToNul();
  }

  // Returns a copy and accepts any number of values, so it also serves fields of one value or
  // none.
  TableField::operator std::vector<int>() const {
    if (m_type != Integer) {
      throw IException(IException::ProgrammerError,
                       "Field [" + m_name + "] is not an Integer array.", TAVI_FILEINFO);
    }
    return m_ivalues;
  }

  TableField::operator std::vector<double>() const {
    if (m_type != Double) {
      throw IException(IException::ProgrammerError, "Field [" + m_name + "] is not a Double array.",
                       TAVI_FILEINFO);
    }
    return m_dvalues;
  }

  TableField::operator std::vector<float>() const {
    if (m_type != Real) {
      throw IException(IException::ProgrammerError, "Field [" + m_name + "] is not a Real array.",
                       TAVI_FILEINFO);
    }
    return m_rvalues;
  }

  // A scalar goes into the field's one value; a field of no values has no
  // place for it and is refused like one of several.
  void TableField::operator=(int value) {
    if (m_type != Integer) {
      throw IException(IException::ProgrammerError,
                       "Unable to set field to the given int value. Field [" + m_name +
                           "] Type is not Integer.",
                       TAVI_FILEINFO);
    }
    if (m_size != 1) {
      throw IException(IException::ProgrammerError,
                       "Unable to set field to the given int value. Field [" + m_name + "] has [" +
                           Tavi::toString(m_size) + "] Integer values. Use operator=(vector<int>).",
                       TAVI_FILEINFO);
    }
    m_ivalues[0] = value;
  }

  // The argument's type picks the overload, not the field's. Assigning 2 to a Double field selects
  // the int version and throws, while 2.0 arrives here.
  void TableField::operator=(double value) {
    if (m_type != Double) {
      throw IException(IException::ProgrammerError,
                       "Unable to set field to the given double value. Field [" + m_name +
                           "] Type is not Double.",
                       TAVI_FILEINFO);
    }
    if (m_size != 1) {
      throw IException(IException::ProgrammerError,
                       "Unable to set field to the given double value. Field [" + m_name +
                           "] has [" + Tavi::toString(m_size) +
                           "] Double values. Use operator=(vector<double>).",
                       TAVI_FILEINFO);
    }
    m_dvalues[0] = value;
  }

  // Needs a true float: 2.0f arrives here, but 2.0 selects the double version, which refuses a
  // Real field.
  void TableField::operator=(float value) {
    if (m_type != Real) {
      throw IException(IException::ProgrammerError,
                       "Unable to set field to the given float value. Field [" + m_name +
                           "] Type is not Real.",
                       TAVI_FILEINFO);
    }
    if (m_size != 1) {
      throw IException(IException::ProgrammerError,
                       "Unable to set field to the given float value. Field [" + m_name + "] has [" +
                           Tavi::toString(m_size) + "] Real values. Use operator=(vector<float>).",
                       TAVI_FILEINFO);
    }
    m_rvalues[0] = value;
  }

  void TableField::operator=(const QString &value) {
    if (m_type != Text) {
      throw IException(IException::ProgrammerError,
                       "Unable to set field to the given string value. Field [" + m_name +
                           "] Type is not Text.",
                       TAVI_FILEINFO);
    }
    // The field's size counts the bytes of the text as it is stored.
    const QByteArray bytes = toEightBit(value);
    if (bytes.size() <= m_size) {
      m_svalue = value;
      // From now on pack must encode m_svalue; with the flag left set it would write the bytes of
      // an earlier record instead.
      m_textAsStored = false;
      return;
    }
    // Only the excess is examined. In a 5-byte field, "Mars" followed by two blanks loses the last
    // blank and is kept, while "Saturn" throws because its sixth byte is a letter.
    for (int i = m_size; i < bytes.size(); i++) {
      if (bytes[i] != ' ' && bytes[i] != '\0') {
        throw IException(IException::UnclassifiedError,
                         "Unable to set the Text TableField to the given string. The number of "
                         "bytes allowed for this field value [" +
                             Tavi::toString(m_size) +
                             "] is less than the length of the given string [" + value + "].",
                         TAVI_FILEINFO);
      }
    }
    // What is let go is blanks and NULs, each a character of its own, so
    // the cut lies between characters.
    m_svalue = fromEightBit(bytes.left(m_size));
    m_textAsStored = false;
  }

  // Without this overload a string literal would convert to const void * rather than to QString
  // and be taken for packed bytes. The text must end in a NUL. Its length is not compared with the
  // field here; pack limits what is written to m_size bytes.
  void TableField::operator=(const char *value) {
    if (m_type != Text) {
      throw IException(IException::ProgrammerError,
                       "Unable to set field to the given string value. Field [" + m_name +
                           "] Type is not Text.",
                       TAVI_FILEINFO);
    }
    m_svalue = fromEightBit(value);
    m_textAsStored = false;
  }

  void TableField::operator=(const std::vector<int> &values) {
    if (m_type != Integer) {
      throw IException(IException::ProgrammerError,
                       "Unable to set field to the given vector of int values. Field [" + m_name +
                           "] Type is not Integer.",
                       TAVI_FILEINFO);
    }
    // The count is part of the layout shared by all records, and pack copies as many values as the
    // vector holds, so another length would shift or overrun the fields that follow.
    if (int(values.size()) != m_size) {
      throw IException(IException::ProgrammerError,
                       "Unable to set field to the given vector of int values. Field [" + m_name +
                           "] values has size [" + Tavi::toString(m_size) + "].",
                       TAVI_FILEINFO);
    }
    m_ivalues = values;
  }

  void TableField::operator=(const std::vector<double> &values) {
    if (m_type != Double) {
      throw IException(IException::ProgrammerError,
                       "Unable to set field to the given vector of double values. Field [" +
                           m_name + "] Type is not Double.",
                       TAVI_FILEINFO);
    }
    if (int(values.size()) != m_size) {
      throw IException(IException::ProgrammerError,
                       "Unable to set field to the given vector of double values. Field [" +
                           m_name + "] values has size [" + Tavi::toString(m_size) + "].",
                       TAVI_FILEINFO);
    }
    m_dvalues = values;
  }

  void TableField::operator=(const std::vector<float> &values) {
    if (m_type != Real) {
      throw IException(IException::ProgrammerError,
                       "Unable to set field to the given vector of float values. Field [" + m_name +
                           "] Type is not Real.",
                       TAVI_FILEINFO);
    }
    if (int(values.size()) != m_size) {
      throw IException(IException::ProgrammerError,
                       "Unable to set field to the given vector of float values. Field [" + m_name +
                           "] values has size [" + Tavi::toString(m_size) + "].",
                       TAVI_FILEINFO);
    }
    m_rvalues = values;
  }

  // Loads the field from its packed form, which must hold at least m_bytes readable bytes in host
  // order. A char buffer has to be cast to const void *, or the text overload is chosen. Copying
  // with memcpy puts no demand on alignment, so the bytes may start anywhere inside a record.
  void TableField::operator=(const void *packedBytes) {
    const char *bytes = static_cast<const char *>(packedBytes);
    switch (m_type) {
      case Integer:
        std::memcpy(m_ivalues.data(), bytes, m_ivalues.size() * sizeof(int));
        break;
      case Double:
        std::memcpy(m_dvalues.data(), bytes, m_dvalues.size() * sizeof(double));
        break;
      case Real:
        std::memcpy(m_rvalues.data(), bytes, m_rvalues.size() * sizeof(float));
        break;
      case Text:
        m_svalue = fromEightBit(bytes, m_bytes);
        // The bytes are kept beside the decoded text so that pack can return them exactly, even
        // where decoding and encoding again would alter them. The length stops at the first NUL or
        // at m_bytes, so a text that fills the field needs no terminator: an 8-byte field holding
        // "Mars" and four NULs keeps 4 bytes.
        m_storedText = QByteArray(bytes, int(qstrnlen(bytes, uint(m_bytes))));
        m_textAsStored = true;
        break;
      default:
        throw IException(IException::ProgrammerError,
                         "Undefined field type [" + Tavi::toString(int(m_type)) + "].",
                         TAVI_FILEINFO);
    }
  }

  // Writes the field's full m_bytes to target, which the caller must provide. Numbers go out in
  // host order, and a short text is filled up with NULs so that nothing of the buffer's former
  // content remains.
  void TableField::pack(char *target) const {
    switch (m_type) {
      case Integer:
        std::memcpy(target, m_ivalues.data(), m_ivalues.size() * sizeof(int));
        break;
      case Double:
        std::memcpy(target, m_dvalues.data(), m_dvalues.size() * sizeof(double));
        break;
      case Real:
        std::memcpy(target, m_rvalues.data(), m_rvalues.size() * sizeof(float));
        break;
      case Text: {
        // Text that came from bytes and was not assigned since goes back as it was. The stored
        // part is at most m_size long, so the fill length cannot be negative.
        if (m_textAsStored) {
          std::memcpy(target, m_storedText.constData(), size_t(m_storedText.size()));
          std::memset(target + m_storedText.size(), 0, size_t(m_size - m_storedText.size()));
          break;
        }
        const QByteArray text = toEightBit(textUpToNul());
        // A text longer than the field keeps its letters that fit whole.
        const int stored = wholeEightBitCharacters(text.constData(), qMin(text.size(), m_size));
        // If a two-byte character would straddle the end of a 5-byte field, 4 bytes are copied and
        // one NUL follows. A text that fills the field exactly gets no NUL at all.
        std::memcpy(target, text.constData(), size_t(stored));
        std::memset(target + stored, 0, size_t(m_size - stored));
        break;
      }
      default:
        throw IException(IException::ProgrammerError, "Invalid field type", TAVI_FILEINFO);
    }
  }

  // Describes the layout alone, without the values. The PvlGroup constructor looks up these same
  // three keywords, so a change to a name here needs the same change there.
  PvlGroup TableField::pvlGroup() const {
    PvlGroup group("Field");
    group += PvlKeyword("Name", m_name);
    group += PvlKeyword("Type", typeName(m_type));
    group += PvlKeyword("Size", Tavi::toString(m_size));
    return group;
  }

  // Text comes out as one item, unquoted even if it contains the delimiter. Numbers are joined
  // with the delimiter between them, so three values have two delimiters and a field of none gives
  // an empty string.
  QString TableField::toString(const TableField &field, const QString &delimiter) {
    switch (field.m_type) {
      case Text:
        return field.textUpToNul();
      case Integer:
        return joined(field.m_ivalues, delimiter);
      case Double:
        return joined(field.m_dvalues, delimiter);
      case Real:
        return joined(field.m_rvalues, delimiter);
    }
    return QString();
  }

  // The held string may contain NULs, since an unassigned Text field consists of nothing else.
  // "Io" followed by two NULs gives "Io"; a NUL in first place gives an empty text.
  QString TableField::textUpToNul() const {
    const int nul = m_svalue.indexOf(QChar(0));
    return nul < 0 ? m_svalue : m_svalue.left(nul);
  }
}
