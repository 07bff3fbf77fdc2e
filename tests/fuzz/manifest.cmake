nuobobo_add_fuzzer(manifest SOURCES manifest_fuzz.cpp LIBS nuobobo_animation)
