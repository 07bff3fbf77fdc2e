nuobobo_add_fuzzer(settings SOURCES settings_fuzz.cpp LIBS nuobobo_settings)
