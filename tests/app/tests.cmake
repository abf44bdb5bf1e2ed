# The application shell: scan modes, home order, report texts and Markdown
# (no window), the main view and its parts (offscreen), and the snapshots.
sweep_add_test(NAME tst_app_logic
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_logic.cpp
  LIBS sweep_ui)
sweep_add_test(NAME tst_snapshot
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_snapshot.cpp
  LIBS sweep_ui)
sweep_add_test(NAME tst_app_shell
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_shell.cpp
  LIBS sweep_ui)
