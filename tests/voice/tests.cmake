# Voice control: the controller against a scripted recogniser, a fake
# microphone and fake permissions.
sweep_add_test(NAME tst_voice_controller
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_voice_controller.cpp
  LIBS sweep_voice)
