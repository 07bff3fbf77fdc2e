list(APPEND ANIMATION_SOURCES effects.cpp effects.h)
