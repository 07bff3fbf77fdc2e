#pragma once

#include <QString>

namespace nuobobo::awareness {

// Names the kind of application in front from its executable name and its
// raw window title. The sensor asks it once per capture.
class AppCategorizer {
 public:
  AppCategorizer() = default;
  AppCategorizer(const AppCategorizer&) = default;
  AppCategorizer& operator=(const AppCategorizer&) = default;
  virtual ~AppCategorizer() = default;

  virtual QString classify(const QString& process_name, const QString& window_title) const = 0;
};

}  // namespace nuobobo::awareness
