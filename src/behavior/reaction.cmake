list(APPEND BEHAVIOR_SOURCES
  cooldown.cpp cooldown.h
  behavior_engine.cpp behavior_engine.h)
