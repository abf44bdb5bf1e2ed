# Voice control: the controller against a scripted recogniser, a fake
# microphone and fake permissions.
sweep_add_test(NAME tst_voice_controller
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_voice_controller.cpp
  LIBS sweep_voice)

# The main view's voice bar, command handler and voice tour (offscreen).
sweep_add_test(NAME tst_voice_view
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_voice_view.cpp
  LIBS sweep_ui)
