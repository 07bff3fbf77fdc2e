/*
 * Fixed lookup tables that pair the size multipliers and the animation actions with the Chinese
 * text shown for them. Both are compile-time constants whose views point at string literals, which
 * live as long as the program, so an entry can be copied or kept freely.
 */
#pragma once

#include <array>

#include <QStringView>

#include "animation/clip.h"

namespace nuobobo::gui {

// The size levels as the control panel names them.
struct SizeLevel {
  QStringView label;
  double multiplier;
};
inline constexpr std::array<SizeLevel, 3> SIZE_LEVELS{{
    {u"小", 0.55},
    {u"中", 0.7},
    {u"大", 0.9},
}};

// What the state label calls each action.
struct StateName {
  animation::PetAction action;
  QStringView name;
};
// The count is part of the type: an extra row fails to compile, while a missing one leaves a
// zeroed entry with an empty name at the end.
inline constexpr std::array<StateName, 18> STATE_NAMES{{
    {animation::PetAction::IDLE, u"待机"},
    {animation::PetAction::BLINK, u"眨眨眼"},
    {animation::PetAction::GLANCE, u"四处看看"},
    {animation::PetAction::THINKING, u"发呆"},
    {animation::PetAction::WALKING, u"散步"},
    {animation::PetAction::HAPPY, u"开心"},
    {animation::PetAction::HEAD_PAT, u"被摸摸"},
    {animation::PetAction::TALKING, u"说话"},
    {animation::PetAction::ANGRY, u"生气"},
    {animation::PetAction::POKE_REACT, u"被戳"},
    {animation::PetAction::TAIL_REACT, u"尾巴被碰"},
    {animation::PetAction::EATING, u"吃东西"},
    {animation::PetAction::SWEEPING, u"扫地"},
    {animation::PetAction::SLEEPING, u"睡觉"},
    {animation::PetAction::DRAGGING, u"抓取中"},
    {animation::PetAction::FALLING, u"落下"},
    {animation::PetAction::LANDING, u"着陆"},
    {animation::PetAction::DIZZY, u"眩晕"},
}};

}  // namespace nuobobo::gui
