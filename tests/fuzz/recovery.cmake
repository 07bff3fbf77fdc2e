nuobobo_add_fuzzer(recovery SOURCES recovery_fuzz.cpp LIBS nuobobo_app)
