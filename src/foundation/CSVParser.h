#ifndef CSVParser_h
#define CSVParser_h

#include <QString>
#include <QStringList>

#include "tnt/tnt_array1d.h"

namespace Tavi {
  /**
   * Splits one line of a delimited text table into its fields: the raw text
   * between delimiters, with no quoting, escapes or trimming. Empty fields
   * between two delimiters or at either end are kept or dropped on request.
   */
  template <class TokenStore = QString>
  class CSVParser {
    public:
      using TokenList = TNT::Array1D<TokenStore>;

      CSVParser() {
      }

      CSVParser(const QString &line, const char &delimiter = ',', bool keepEmptyParts = true) {
        parse(line, delimiter, keepEmptyParts);
      }

      virtual ~CSVParser() {
      }

      int size() const {
        return _elements.dim();
      }

      const TokenStore &operator()(int nth) const {
        return _elements[nth];
      }

      //! Splits a line, replacing the fields held; returns their number.
      int parse(const QString &line, const char &delimiter = ',', bool keepEmptyParts = true) {
        QStringList fields = line.split(QChar::fromLatin1(delimiter),
                                        keepEmptyParts ? Qt::KeepEmptyParts : Qt::SkipEmptyParts,
                                        Qt::CaseSensitive);
        TokenList elements(fields.size());
        for (int index = 0; index < fields.size(); index++) {
          elements[index] = TokenStore(fields[index]);
        }
        _elements = elements;
        return size();
      }

      TokenList result() const {
        return _elements;
      }

    private:
      TokenList _elements;
  };
}

#endif
