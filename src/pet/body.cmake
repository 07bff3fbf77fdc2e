# Body models: throw physics, walking, window-top surfaces, pointer interaction.
list(APPEND PET_MODEL_SOURCES
  desktop.h
  physics.cpp physics.h
  movement.cpp movement.h
  window_rect_reader.cpp window_rect_reader.h
  win32_window_rect_reader.h
  surfaces.cpp surfaces.h
  interaction.cpp interaction.h)
if(WIN32)
  list(APPEND PET_MODEL_SOURCES surfaces_win32.cpp)
else()
  list(APPEND PET_MODEL_SOURCES surfaces_neutral.cpp)
endif()
