nuobobo_add_e2e(e2e_shell_test SOURCES shell_test.cpp pet_process.h)
