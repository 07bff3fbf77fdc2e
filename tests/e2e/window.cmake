nuobobo_add_e2e(e2e_window_test SOURCES window_test.cpp pet_process.h LIBS Qt6::Gui)
