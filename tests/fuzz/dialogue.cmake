nuobobo_add_fuzzer(dialogue SOURCES dialogue_fuzz.cpp LIBS nuobobo_dialogue)
