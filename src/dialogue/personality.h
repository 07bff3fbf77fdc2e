#pragma once

#include <array>

#include <QString>
#include <QStringView>

namespace nuobobo::dialogue {

struct Personality final {
  QStringView id;
  QStringView label;
};

// The personalities in display order; only the id takes part in behaviour.
inline constexpr std::array<Personality, 4> PERSONALITIES = {{
    {u"standard", u"标准糯波波"},
    {u"sharp", u"轻微毒舌"},
    {u"gentle", u"温和陪伴"},
    {u"community", u"社区梗"},
}};

// The id itself when it is exactly one of the four ids (no trimming, no case
// folding), "standard" otherwise.
QString normalize_personality(QStringView personality);

}  // namespace nuobobo::dialogue
