list(APPEND ANIMATION_SOURCES
  transitions.cpp transitions.h
  player.h)
