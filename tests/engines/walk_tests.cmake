# Home walks: the folder walker, large files, duplicates, installers.

# A child the tests start without root's right to read every folder.
add_executable(walk_probe ${CMAKE_CURRENT_LIST_DIR}/walk_probe.cpp)
target_link_libraries(walk_probe PRIVATE sweep_core sweep_test_support)

sweep_add_test(NAME tst_file_walker
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_file_walker.cpp ${CMAKE_CURRENT_LIST_DIR}/walk_test_support.h
  LIBS sweep_base)
add_dependencies(tst_file_walker walk_probe)
sweep_add_test(NAME tst_large_file_scanner
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_large_file_scanner.cpp ${CMAKE_CURRENT_LIST_DIR}/walk_test_support.h
  LIBS sweep_core)
add_dependencies(tst_large_file_scanner walk_probe)
sweep_add_test(NAME tst_duplicate_scanner
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_duplicate_scanner.cpp ${CMAKE_CURRENT_LIST_DIR}/walk_test_support.h
  LIBS sweep_core)
add_dependencies(tst_duplicate_scanner walk_probe)
sweep_add_test(NAME tst_installer_scanner
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_installer_scanner.cpp ${CMAKE_CURRENT_LIST_DIR}/walk_test_support.h
  LIBS sweep_core)
add_dependencies(tst_installer_scanner walk_probe)
