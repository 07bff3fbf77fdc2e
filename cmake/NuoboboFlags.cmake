# One INTERFACE target carries the flags every target of the project shares.
add_library(nuobobo_flags INTERFACE)
target_compile_features(nuobobo_flags INTERFACE cxx_std_20)
target_compile_options(nuobobo_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(nuobobo_flags INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_CAST_TO_ASCII
  QT_NO_FOREACH
  _GLIBCXX_ASSERTIONS)
# Windows builds: the Windows 10 API level (the oldest system the program runs
# on), no min/max macros, the lean headers and the wide-character API.
if(WIN32)
  target_compile_definitions(nuobobo_flags INTERFACE
    _WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE)
endif()
if(NUOBOBO_WERROR)
  target_compile_options(nuobobo_flags INTERFACE -Werror)
endif()
if(NUOBOBO_TEST_HOOKS)
  target_compile_definitions(nuobobo_flags INTERFACE NUOBOBO_TEST_HOOKS=1)
endif()

set(_nuobobo_sanitizers)
if(NUOBOBO_ASAN)
  list(APPEND _nuobobo_sanitizers address)
endif()
if(NUOBOBO_UBSAN)
  list(APPEND _nuobobo_sanitizers undefined float-cast-overflow)
endif()
if(_nuobobo_sanitizers)
  list(JOIN _nuobobo_sanitizers "," _nuobobo_san)
  target_compile_options(nuobobo_flags INTERFACE -fsanitize=${_nuobobo_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(nuobobo_flags INTERFACE -fsanitize=${_nuobobo_san})
endif()
