# The one-click, deep clean and privacy screens (offscreen).
sweep_add_test(NAME tst_sweep_screens
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sweep_screens.cpp ${CMAKE_CURRENT_LIST_DIR}/sweep_fixtures.h
  LIBS sweep_screens)
sweep_add_test(NAME tst_sweep_screens_real
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sweep_screens_real.cpp ${CMAKE_CURRENT_LIST_DIR}/snapshot_support.h
  LIBS sweep_ui)
sweep_add_test(NAME tst_sweep_screens_snapshot
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sweep_screens_snapshot.cpp ${CMAKE_CURRENT_LIST_DIR}/sweep_fixtures.h ${CMAKE_CURRENT_LIST_DIR}/snapshot_support.h
  LIBS sweep_ui)
# The one-click screen's layout in the main window at the smallest and the
# opening size.
sweep_add_test(NAME tst_one_click_layout
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_one_click_layout.cpp ${CMAKE_CURRENT_LIST_DIR}/sweep_fixtures.h ${CMAKE_CURRENT_LIST_DIR}/shell_test_support.h
  LIBS sweep_ui)
# The one-click confirmation panels follow the ticks they list.
sweep_add_test(NAME tst_one_click_panels
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_one_click_panels.cpp ${CMAKE_CURRENT_LIST_DIR}/sweep_fixtures.h ${CMAKE_CURRENT_LIST_DIR}/screen_test_support.h
  LIBS sweep_screens)
