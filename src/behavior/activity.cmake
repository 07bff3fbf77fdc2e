list(APPEND BEHAVIOR_SOURCES
  activity_director.cpp activity_director.h
  micro_motion_director.cpp micro_motion_director.h)
list(APPEND BEHAVIOR_LIBS nuobobo_pet_model nuobobo_animation)
