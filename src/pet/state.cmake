list(APPEND PET_MODEL_SOURCES state.cpp state.h state_store.cpp state_store.h)
