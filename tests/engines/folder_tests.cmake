# Folder engines: large folders, folder classification, Downloads, Trash.

# A child the tests start without root's right to read any folder.
add_executable(folder_probe ${CMAKE_CURRENT_LIST_DIR}/folder_probe.cpp)
target_link_libraries(folder_probe PRIVATE sweep_core)

sweep_add_test(NAME tst_folder_classifier
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_folder_classifier.cpp
  LIBS sweep_core)
sweep_add_test(NAME tst_large_folders
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_large_folders.cpp ${CMAKE_CURRENT_LIST_DIR}/folder_test_support.h
  LIBS sweep_core)
add_dependencies(tst_large_folders folder_probe)
sweep_add_test(NAME tst_downloads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_downloads.cpp ${CMAKE_CURRENT_LIST_DIR}/folder_test_support.h
  LIBS sweep_core)
add_dependencies(tst_downloads folder_probe)
sweep_add_test(NAME tst_trash_service
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_trash_service.cpp ${CMAKE_CURRENT_LIST_DIR}/folder_test_support.h
  LIBS sweep_core)
add_dependencies(tst_trash_service folder_probe)
sweep_add_test(NAME tst_identity_first
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_identity_first.cpp
  LIBS sweep_core)
sweep_add_test(NAME tst_identity_fuse
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_identity_fuse.cpp
  LIBS sweep_core)
sweep_add_test(NAME tst_identity_no_birth
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_identity_no_birth.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_sweep_support.h
  LIBS sweep_core)

# A FUSE file system whose inode numbers change once the kernel forgets an
# item, as sshfs's do (libfuse 3). Built where libfuse 3 is there; the test
# that mounts it skips without it.
pkg_check_modules(FUSE3 QUIET IMPORTED_TARGET fuse3)
if(FUSE3_FOUND)
  enable_language(C)
  add_executable(renumbering_fuse ${CMAKE_CURRENT_LIST_DIR}/renumbering_fuse.c
    ${CMAKE_SOURCE_DIR}/tests/support/passthrough_fuse.c ${CMAKE_SOURCE_DIR}/tests/support/passthrough_fuse.h)
  target_include_directories(renumbering_fuse PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(renumbering_fuse PRIVATE PkgConfig::FUSE3)
endif()
sweep_add_test(NAME tst_identity_renumbered
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_identity_renumbered.cpp
  LIBS sweep_core)
if(FUSE3_FOUND)
  add_dependencies(tst_identity_renumbered renumbering_fuse)
endif()
