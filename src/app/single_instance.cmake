list(APPEND APP_SOURCES single_instance.cpp single_instance.h)
list(APPEND APP_LIBS Qt6::Network)
