list(APPEND ANIMATION_SOURCES
  asset_registry.cpp asset_registry.h
  state_machine.cpp state_machine.h
  player.cpp player.h
  transitions.cpp transitions.h)
