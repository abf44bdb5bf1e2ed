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
# A FUSE file system that stalls lookups and reads as a network file
# system does when its server stops answering (libfuse 3). Built where
# libfuse 3 is there; the tests that mount it skip without it.
pkg_check_modules(FUSE3_STALL QUIET IMPORTED_TARGET fuse3)
if(FUSE3_STALL_FOUND)
  enable_language(C)
  add_executable(stalling_fuse ${CMAKE_SOURCE_DIR}/tests/support/stalling_fuse.c
    ${CMAKE_SOURCE_DIR}/tests/support/passthrough_fuse.c ${CMAKE_SOURCE_DIR}/tests/support/passthrough_fuse.h)
  target_link_libraries(stalling_fuse PRIVATE PkgConfig::FUSE3_STALL)
  add_dependencies(tst_process_runner stalling_fuse)
endif()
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
# The real drawing helper, looked at from inside by a library the test
# loads into it, and a child that draws pictures as the helpers do.
if(NOT APPLE AND NOT SWEEP_SANITIZE)
  find_package(ZLIB REQUIRED)
  add_library(child_peek MODULE ${CMAKE_CURRENT_LIST_DIR}/child_peek.cpp)
  target_link_libraries(child_peek PRIVATE ${CMAKE_DL_LIBS} sweep_warnings)
  sweep_add_test(NAME tst_drawing_child
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_drawing_child.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/PdfFixtures.h
    LIBS Qt6::Gui ZLIB::ZLIB)
  target_compile_definitions(tst_drawing_child PRIVATE
    SWEEP_PDF_HELPER="$<TARGET_FILE:sweepbarrow-decode>" SWEEP_CHILD_PEEK="$<TARGET_FILE:child_peek>")
  add_executable(drawing_probe ${CMAKE_CURRENT_LIST_DIR}/drawing_probe.cpp)
  target_link_libraries(drawing_probe PRIVATE Qt6::Gui sweep_child_limits sweep_warnings)
  target_include_directories(tst_drawing_child PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(tst_drawing_child PRIVATE SWEEP_DRAWING_PROBE="$<TARGET_FILE:drawing_probe>")
  add_dependencies(tst_drawing_child child_peek sweepbarrow-decode drawing_probe)
endif()
