#pragma once

#include <string>
#include <string_view>

#include <QString>
#include <QStringView>

namespace nuobobo::core {

// Surrounding white space removed (Unicode white space, as QString::trimmed).
QString trimmed(QStringView text);

// Full Unicode case folding (ICU): "straße" and "STRASSE" fold alike.
QString case_folded(QStringView text);

// The comparison key of names, titles and keywords: trimmed, then fully folded.
QString comparison_key(QStringView text);

// Number of code points (a surrogate pair counts once).
qsizetype code_point_count(QStringView text);

// UTF-8 boundary helpers for the JSON side.
QString from_utf8(std::string_view bytes);
std::string to_utf8(QStringView text);

}  // namespace nuobobo::core
