# The pet's food picker.
list(APPEND PET_SOURCES food_panel.cpp food_panel.h)
list(APPEND PET_LIBS nuobobo_pet_model)
