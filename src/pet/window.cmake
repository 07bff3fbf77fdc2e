# PetWindow: the window shell; its topic files join here.
list(APPEND PET_SOURCES window.cpp window.h)
list(APPEND PET_LIBS nuobobo_app nuobobo_settings)
