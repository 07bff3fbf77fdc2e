/*
 * Trims, folds, counts and converts text between Qt's UTF-16 and UTF-8.
 */
#include "core/text.h"

#include <iterator>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace nuobobo::core {

QString trimmed(QStringView text) {
  return text.trimmed().toString();
}

QString case_folded(QStringView text) {
  // Qt and ICU both use 16-bit UTF-16 units, so the cast needs no conversion. The length is passed
  // because a view need not end in a zero.
  icu::UnicodeString ustr(reinterpret_cast<const UChar*>(text.utf16()),
                          static_cast<int32_t>(text.size()));
  ustr.foldCase(U_FOLD_CASE_DEFAULT);
  return QString(reinterpret_cast<const QChar*>(ustr.getBuffer()), ustr.length());
}

QString comparison_key(QStringView text) {
  return case_folded(text.trimmed());
}

qsizetype code_point_count(QStringView text) {
  qsizetype count = 0;
  for (auto it = text.begin(); it != text.end(); ++it) {
    // The end is checked before the next unit is read. A surrogate without its partner counts as
    // one code point.
    if (it->isHighSurrogate() && std::next(it) != text.end() && std::next(it)->isLowSurrogate()) {
      ++it;
    }
    ++count;
  }
  return count;
}

QString from_utf8(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string to_utf8(QStringView text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace nuobobo::core
