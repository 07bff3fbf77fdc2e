/*
 * Reads single members of JSON objects as plain or Qt types without throwing when the shape is
 * wrong. Each reader looks its key up through member(), which merges "not an object" and "no such
 * key" into a null pointer, and then tests the type before converting.
 */
#include "core/json_read.h"

namespace nuobobo::core {
namespace {

// The result points into the given object, so it is valid only while that object lives and is not
// changed.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) {
    return nullptr;
  }
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

bool bool_or(const Json& object, std::string_view key, bool fallback) {
  const Json* value = member(object, key);
  return value != nullptr && value->is_boolean() ? value->get<bool>() : fallback;
}

double real_or(const Json& object, std::string_view key, double fallback) {
  const Json* value = member(object, key);
  // Integers are accepted too, but beyond 2^53 they may be rounded in the conversion.
  return value != nullptr && value->is_number() ? value->get<double>() : fallback;
}

std::int64_t int_or(const Json& object, std::string_view key, std::int64_t fallback) {
  const Json* value = member(object, key);
  if (value == nullptr) {
    return fallback;
  }
  // Tested first because is_number_integer is also true for unsigned values. The parser stores 5
  // as unsigned, so it passes here; 9223372036854775808 is one above INT64_MAX and gives the
  // fallback instead of wrapping to a negative number.
  if (value->is_number_unsigned()) {
    const auto unsigned_value = value->get<std::uint64_t>();
    return unsigned_value <= static_cast<std::uint64_t>(INT64_MAX) ? static_cast<std::int64_t>(unsigned_value)
                                                                  : fallback;
  }
  return value->is_number_integer() ? value->get<std::int64_t>() : fallback;
}

QString text_or(const Json& object, std::string_view key, const QString& fallback) {
  const Json* value = member(object, key);
  return value != nullptr && value->is_string() ? QString::fromStdString(value->get<std::string>())
                                                : fallback;
}

std::string text_or(const Json& object, std::string_view key, std::string_view fallback) {
  const Json* value = member(object, key);
  return value != nullptr && value->is_string() ? value->get<std::string>() : std::string(fallback);
}

QStringList strings_of(const Json& object, std::string_view key) {
  QStringList result;
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_array()) {
    return result;
  }
  for (const Json& item : *value) {
    if (item.is_string()) {
      result.append(QString::fromStdString(item.get<std::string>()));
    }
  }
  return result;
}

}  // namespace nuobobo::core
