# Release updater: the feed reader, the network client, the background
# service and the installer hand-over.
set(NUOBOBO_RELEASE_REPOSITORY "nuobobo/nuobobo-desktop-pet" CACHE STRING
  "GitHub repository (owner/name) whose latest release the updater reads")
if(NOT NUOBOBO_RELEASE_REPOSITORY MATCHES "^[A-Za-z0-9._-]+/[A-Za-z0-9._-]+$")
  message(FATAL_ERROR "NUOBOBO_RELEASE_REPOSITORY must be owner/name, got \"${NUOBOBO_RELEASE_REPOSITORY}\"")
endif()

list(APPEND APP_SOURCES
  updater.cpp updater.h
  update_client.cpp update_client.h
  update_service.h
  background_update_service.cpp background_update_service.h)
if(WIN32)
  list(APPEND APP_SOURCES updater_win32.cpp)
else()
  list(APPEND APP_SOURCES updater_neutral.cpp)
endif()
set_source_files_properties(updater.cpp PROPERTIES COMPILE_DEFINITIONS
  "NUOBOBO_RELEASE_REPOSITORY=\"${NUOBOBO_RELEASE_REPOSITORY}\"")
list(APPEND APP_LIBS Qt6::Network)
