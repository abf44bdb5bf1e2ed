# The application shell: scan modes, home order, report texts and Markdown
# (no window), the main view and its parts (offscreen), and the snapshots.
foreach(test tst_app_logic tst_snapshot tst_app_shell tst_overlay_focus)
  sweep_add_test(NAME ${test}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp
    LIBS sweep_ui)
endforeach()
