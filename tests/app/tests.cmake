# The application shell: scan modes, home order, report texts and Markdown
# (no window), the main view and its parts (offscreen), and the snapshots.
foreach(test tst_app_logic tst_app_shell)
  sweep_add_test(NAME ${test}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp
    LIBS sweep_ui)
endforeach()
# Every screen at the window's least and opening sizes, with fixture results;
# the snapshots include every screen at the least size.
foreach(test tst_snapshot tst_layout)
  sweep_add_test(NAME ${test}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp ${CMAKE_CURRENT_LIST_DIR}/layout_fixtures.h
    LIBS sweep_ui)
endforeach()
