# Application classifier, context events and their scheduler.
list(APPEND BEHAVIOR_SOURCES
  classifier.cpp classifier.h
  events.cpp events.h
  scheduler.cpp scheduler.h)
list(APPEND BEHAVIOR_LIBS nuobobo_awareness)
