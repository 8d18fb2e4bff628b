/*
 * Keeps the heading, width, type, alignment and precision of a table column consistent by checking
 * new values against the fields already stored. The checks run before the assignment, so a refused
 * value leaves the column as it was. A stored width of zero or an empty stored name counts as not
 * set yet, so name and width can arrive in either order.
 */
#include "Column.h"

#include "IException.h"

namespace Tavi {
  Column::Column() : m_width(0), m_type(NoType), m_align(NoAlign), m_precision(4) {
  }

  Column::Column(QString name, int width, Column::Type type, Column::Align align) : Column() {
    // The width goes in first, so SetName already checks against it: width 5 refuses the 8
    // characters of "Latitude". The type likewise precedes the alignment that is checked against
    // it.
    SetWidth(static_cast<unsigned int>(width));
    SetName(name);
    SetType(type);
    SetAlignment(align);
  }

  void Column::SetName(QString name) {
    if (m_width != 0 && static_cast<unsigned int>(name.size()) > m_width) {
      throw IException(IException::UserError, "Name [" + name + "] is wider than width",
                       TAVI_FILEINFO);
    }
    m_name = name;
  }

  void Column::SetWidth(unsigned int width) {
    if (!m_name.isEmpty() && static_cast<unsigned int>(m_name.size()) > width) {
      throw IException(IException::UserError,
                       "Width is insufficient to contain name[" + m_name + "]", TAVI_FILEINFO);
    }
    m_width = width;
  }

  void Column::SetType(Column::Type type) {
    // The rule is checked here and in SetAlignment, since either may be called last: Decimal is
    // accepted on NoType, and a later SetType(Integer) then throws.
    if (m_align == Decimal && cannotAlignOnDecimalPoint(type)) {
      throw IException(IException::UserError,
                       "Integer or string type is not sensible if alignment is Decimal.",
                       TAVI_FILEINFO);
    }
    m_type = type;
  }

  void Column::SetAlignment(Column::Align alignment) {
    if (alignment == Decimal && cannotAlignOnDecimalPoint(m_type)) {
      throw IException(IException::ProgrammerError,
                       "Decimal alignment does not make sense for integer or string values.",
                       TAVI_FILEINFO);
    }
    m_align = alignment;
  }

  void Column::SetPrecision(unsigned int precision) {
    // The type has to be set first; NoType, the default, is refused too.
    if (m_type != Real && m_type != Pixel) {
      throw IException(IException::UserError,
                       "Setting precision only makes sense for Decimal Alignment", TAVI_FILEINFO);
    }
    m_precision = precision;
  }

  QString Column::Name() const {
    return m_name;
  }

  unsigned int Column::Width() const {
    return m_width;
  }

  Column::Type Column::DataType() const {
    return m_type;
  }

  Column::Align Column::Alignment() const {
    return m_align;
  }

  unsigned int Column::Precision() const {
    return m_precision;
  }

  bool Column::cannotAlignOnDecimalPoint(Column::Type type) {
    return type == Integer || type == String;
  }
}
