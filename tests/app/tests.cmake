# The application shell: scan modes, home order, report texts and Markdown
# (no window), the main view and its parts (offscreen), and the snapshots.
foreach(test tst_app_logic tst_app_shell tst_overlay_focus)
  sweep_add_test(NAME ${test}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp
    LIBS sweep_ui)
endforeach()
# Every screen on a Linux fixture home names the places this build reads.
if(NOT APPLE)
  sweep_add_test(NAME tst_place_texts
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_place_texts.cpp ${CMAKE_CURRENT_LIST_DIR}/snapshot_util.h
    LIBS sweep_ui)
endif()
# Every screen at the window's least and opening sizes, with fixture results;
# the snapshots include every screen at the least size.
foreach(test tst_snapshot tst_layout)
  sweep_add_test(NAME ${test}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp ${CMAKE_CURRENT_LIST_DIR}/layout_fixtures.h
            ${CMAKE_CURRENT_LIST_DIR}/fixture_app.h
    LIBS sweep_ui)
endforeach()
target_sources(tst_snapshot PRIVATE ${CMAKE_CURRENT_LIST_DIR}/snapshot_util.h)
