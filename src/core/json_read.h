#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/json_file.h"

namespace nuobobo::core {

// Typed reads of one member of a JSON object, the same rules everywhere: a
// missing member, a non-object or a value of another type gives `fallback`.
// Booleans are only true and false; reals take integers and reals (never
// booleans or text); integers take only integer values within range.

bool bool_or(const Json& object, std::string_view key, bool fallback);
double real_or(const Json& object, std::string_view key, double fallback);
std::int64_t int_or(const Json& object, std::string_view key, std::int64_t fallback);
QString text_or(const Json& object, std::string_view key, const QString& fallback);
std::string text_or(const Json& object, std::string_view key, std::string_view fallback);

// The strings of a list member, in order; other members of the list and
// anything that is not a list are skipped.
QStringList strings_of(const Json& object, std::string_view key);

}  // namespace nuobobo::core
