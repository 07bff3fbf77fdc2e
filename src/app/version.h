#pragma once

#include <string_view>

namespace nuobobo::app {

// The one place that names the program and its version.
inline constexpr std::string_view VERSION = "0.2.0";
inline constexpr std::string_view APP_NAME = "糯波波桌宠";
inline constexpr std::string_view APP_NAME_EN = "NuoBoBo Desktop Pet";

}  // namespace nuobobo::app
