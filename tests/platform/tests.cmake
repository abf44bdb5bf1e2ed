# Platform layer: paths, system answers, user defaults, Trash, commands.
sweep_add_test(NAME tst_platform_paths
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_platform_paths.cpp
  LIBS sweep_base)
sweep_add_test(NAME tst_trash
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_trash.cpp
  LIBS sweep_base)
sweep_add_test(NAME tst_process_runner
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_process_runner.cpp
  LIBS sweep_base)
sweep_add_test(NAME tst_tree_removal
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tree_removal.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/LimitedChild.h
  LIBS sweep_base)
sweep_add_test(NAME tst_bounded_read
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_bounded_read.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/LimitedChild.h
  LIBS sweep_base)
# The user folders file and the icon themes, read by our own bounded reader.
if(NOT APPLE)
  foreach(test tst_user_folders_file tst_icon_themes)
    sweep_add_test(NAME ${test}
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/LimitedChild.h
      LIBS sweep_base)
  endforeach()
  sweep_add_test(NAME tst_user_folders_gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_user_folders_gui.cpp
    LIBS sweep_base Qt6::Gui)
endif()
# What a drawing child holds itself to, in forked children of the test.
if(NOT APPLE)
  sweep_add_test(NAME tst_child_limits
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_child_limits.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/LimitedChild.h
    LIBS sweep_child_limits)
endif()
