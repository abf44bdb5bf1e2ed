# The shared screen layer and the scan screens (offscreen).
foreach(test tst_screen_kit tst_large_files_screen)
  sweep_add_test(NAME ${test}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp ${CMAKE_CURRENT_LIST_DIR}/screen_test_support.h
    LIBS sweep_screens)
endforeach()
# Pictures of the screens (look at them after a change).
sweep_add_test(NAME tst_file_screens_snapshot
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_file_screens_snapshot.cpp
  LIBS sweep_ui)
include(${CMAKE_CURRENT_LIST_DIR}/sweep_tests.cmake)
