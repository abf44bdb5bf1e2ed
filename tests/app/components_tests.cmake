# Shared widgets: theme, inline marks, shared views, confirmation panel, previews.
sweep_add_test(NAME tst_components
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_components.cpp ${CMAKE_CURRENT_LIST_DIR}/snapshot_util.h
  LIBS sweep_components)
sweep_add_test(NAME tst_confirm_panel
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_confirm_panel.cpp ${CMAKE_CURRENT_LIST_DIR}/snapshot_util.h
  LIBS sweep_components)
sweep_add_test(NAME tst_preview
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_preview.cpp ${CMAKE_CURRENT_LIST_DIR}/snapshot_util.h
  LIBS sweep_components)
