# Entry and start-up, version, restart registration, paths, crash recovery
# and logging.
list(APPEND APP_SOURCES
  application.cpp application.h
  fatal_handler.cpp fatal_handler.h
  failure.cpp failure.h
  logging.cpp logging.h
  paths.cpp paths.h
  recovery.cpp recovery.h
  throw_site.cpp throw_site.h
  version.h
  windows_integration.h)
if(WIN32)
  list(APPEND APP_SOURCES windows_integration_win32.cpp)
else()
  list(APPEND APP_SOURCES windows_integration.cpp)
endif()

# A development run is an executable inside this build tree; it reads its data
# from the source tree.
set_source_files_properties(paths.cpp PROPERTIES COMPILE_DEFINITIONS
  "NUOBOBO_BUILD_DIR=\"${PROJECT_BINARY_DIR}\";NUOBOBO_SOURCE_ROOT=\"${PROJECT_SOURCE_DIR}\"")

list(APPEND APP_LIBS nuobobo_settings nuobobo_pet Qt6::Gui spdlog::spdlog Boost::headers)

# Call traces in crash reports, with file and line where debug data exists
# (libbacktrace); Windows uses Boost's header-only debug-engine backend.
if(WIN32)
  list(APPEND APP_LIBS ole32 dbgeng)
else()
  set_source_files_properties(failure.cpp throw_site.cpp PROPERTIES COMPILE_DEFINITIONS
    "BOOST_STACKTRACE_LINK;BOOST_STACKTRACE_USE_BACKTRACE")
  list(APPEND APP_LIBS boost_stacktrace_backtrace ${CMAKE_DL_LIBS})
endif()
