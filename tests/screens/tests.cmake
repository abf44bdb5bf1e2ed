# The shared screen layer and the scan screens (offscreen).
foreach(test tst_screen_kit tst_large_files_screen tst_installers_screen tst_downloads_screen)
  sweep_add_test(NAME ${test}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp ${CMAKE_CURRENT_LIST_DIR}/screen_test_support.h
    LIBS sweep_screens)
endforeach()
# Pictures of the screens (look at them after a change).
sweep_add_test(NAME tst_file_screens_snapshot
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_file_screens_snapshot.cpp ${CMAKE_CURRENT_LIST_DIR}/snapshot_support.h
  LIBS sweep_ui)
# The screens in the main view.
sweep_add_test(NAME tst_file_screens_shell
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_file_screens_shell.cpp ${CMAKE_CURRENT_LIST_DIR}/screen_test_support.h ${CMAKE_CURRENT_LIST_DIR}/shell_test_support.h
  LIBS sweep_ui)
# Quitting with a result of background work still queued.
add_executable(quit_probe ${CMAKE_CURRENT_LIST_DIR}/quit_probe.cpp)
target_link_libraries(quit_probe PRIVATE sweep_ui sweep_warnings)
add_dependencies(tst_file_screens_shell quit_probe)
# Closing the window while an icon or a preview is decoded, many times.
find_package(ZLIB REQUIRED)
sweep_add_test(NAME tst_quit_while_decoding
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_quit_while_decoding.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/PdfFixtures.h
  LIBS Qt6::Gui ZLIB::ZLIB)
add_executable(icon_quit_probe ${CMAKE_CURRENT_LIST_DIR}/icon_quit_probe.cpp)
target_link_libraries(icon_quit_probe PRIVATE sweep_ui sweep_warnings)
add_dependencies(tst_quit_while_decoding icon_quit_probe)
# The window on a home whose file system stops answering (stalling_fuse,
# built with the platform tests where libfuse 3 is there).
sweep_add_test(NAME tst_stalled_home
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stalled_home.cpp)
add_executable(stalled_home_probe ${CMAKE_CURRENT_LIST_DIR}/stalled_home_probe.cpp)
target_link_libraries(stalled_home_probe PRIVATE sweep_ui sweep_warnings)
add_dependencies(tst_stalled_home stalled_home_probe)
if(TARGET stalling_fuse)
  add_dependencies(tst_stalled_home stalling_fuse)
endif()
sweep_add_test(NAME tst_file_screens_snapshot2
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_file_screens_snapshot2.cpp ${CMAKE_CURRENT_LIST_DIR}/snapshot_support.h
  LIBS sweep_ui)
# The duplicates, large folders and Trash screens.
foreach(test tst_duplicates_screen tst_large_folders_screen tst_trash_screen)
  sweep_add_test(NAME ${test}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp ${CMAKE_CURRENT_LIST_DIR}/screen_test_support.h
            ${CMAKE_CURRENT_LIST_DIR}/file_screen_harness.h
    LIBS sweep_screens)
endforeach()
# The Trash screen's reports are also read as the report view and the
# Markdown file show them.
target_link_libraries(tst_trash_screen PRIVATE sweep_ui)
# A protected desktop folder on the large folders screen (Linux places).
if(NOT APPLE)
  sweep_add_test(NAME tst_large_folders_protected
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_large_folders_protected.cpp ${CMAKE_CURRENT_LIST_DIR}/file_screen_harness.h
            ${CMAKE_CURRENT_LIST_DIR}/snapshot_support.h
    LIBS sweep_screens)
endif()
# A selection moved once, as confirmed; outside text in the confirmation.
sweep_add_test(NAME tst_file_screens_guards
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_file_screens_guards.cpp ${CMAKE_CURRENT_LIST_DIR}/screen_test_support.h
          ${CMAKE_CURRENT_LIST_DIR}/file_screen_harness.h
  LIBS sweep_screens)
# The application and process screens.
sweep_add_test(NAME tst_app_screens
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_screens.cpp ${CMAKE_CURRENT_LIST_DIR}/app_screen_fixtures.h
          ${CMAKE_CURRENT_LIST_DIR}/screen_test_support.h
  LIBS sweep_screens)
# Application icons: the theme's read on the worker, bundle icons decoded
# at the size shown.
sweep_add_test(NAME tst_app_icons
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_icons.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/LimitedChild.h
  LIBS sweep_screens)
# What a picture in a user's reach costs and shows, as an icon and in the
# preview; the icon theme lookup bounded as a whole.
sweep_add_test(NAME tst_picture_costs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_picture_costs.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/PictureFixtures.h
          ${CMAKE_CURRENT_SOURCE_DIR}/support/PdfFixtures.h ${CMAKE_CURRENT_SOURCE_DIR}/support/LimitedChild.h
  LIBS sweep_screens ZLIB::ZLIB)
sweep_add_test(NAME tst_app_screens_snapshot
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_screens_snapshot.cpp ${CMAKE_CURRENT_LIST_DIR}/app_screen_fixtures.h ${CMAKE_CURRENT_LIST_DIR}/snapshot_support.h
  LIBS sweep_ui)
sweep_add_test(NAME tst_app_screens_shell
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_screens_shell.cpp ${CMAKE_CURRENT_LIST_DIR}/app_screen_fixtures.h
          ${CMAKE_CURRENT_LIST_DIR}/screen_test_support.h
          ${CMAKE_CURRENT_LIST_DIR}/shell_test_support.h
  LIBS sweep_ui)
# A held key is one press, in the main view (confirmation, report).
sweep_add_test(NAME tst_held_keys
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_held_keys.cpp ${CMAKE_CURRENT_LIST_DIR}/shell_test_support.h
  LIBS sweep_ui)
include(${CMAKE_CURRENT_LIST_DIR}/sweep_tests.cmake)
# A name that is not text, followed out of the program: Trash records,
# confirmations, the preview's title, the clipboard, the whitelist, the
# Downloads setting and the quit of an AppImage.
if(NOT APPLE)
  sweep_add_test(NAME tst_name_bytes
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_name_bytes.cpp ${CMAKE_CURRENT_LIST_DIR}/screen_test_support.h
            ${CMAKE_CURRENT_LIST_DIR}/file_screen_harness.h
    LIBS sweep_ui)
endif()
# An action belongs to its mode: the main view left and come back to while
# a removal, an ending, a move or an emptying runs; reports wait in line.
sweep_add_test(NAME tst_mode_actions
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mode_actions.cpp ${CMAKE_CURRENT_LIST_DIR}/app_screen_fixtures.h
          ${CMAKE_CURRENT_LIST_DIR}/screen_test_support.h ${CMAKE_CURRENT_LIST_DIR}/shell_test_support.h
          ${CMAKE_CURRENT_LIST_DIR}/snapshot_support.h
  LIBS sweep_ui)
# A confirmation goes with the listing it names.
sweep_add_test(NAME tst_mode_actions2
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mode_actions2.cpp ${CMAKE_CURRENT_LIST_DIR}/app_screen_fixtures.h
          ${CMAKE_CURRENT_LIST_DIR}/screen_test_support.h ${CMAKE_CURRENT_LIST_DIR}/shell_test_support.h
          ${CMAKE_CURRENT_LIST_DIR}/snapshot_support.h ${CMAKE_CURRENT_LIST_DIR}/sweep_fixtures.h
  LIBS sweep_ui)
