list(APPEND PET_SOURCES
  bubble.cpp bubble.h
  renderer.cpp renderer.h)
