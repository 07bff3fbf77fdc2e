# PetWindow: the window shell and frame loop, with its topic files.
list(APPEND PET_SOURCES
  window.cpp window.h
  window_desktop.cpp
  window_activities.cpp
  window_screens.cpp window_screens.h)
list(APPEND PET_LIBS nuobobo_app nuobobo_settings nuobobo_pet_model nuobobo_behavior nuobobo_dialogue)
