list(APPEND SETTINGS_SOURCES config.cpp config.h)
