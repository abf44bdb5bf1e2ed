# File safety: protected paths, whitelist, safe-file rules, file utilities.
sweep_add_test(NAME tst_file_utils
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_file_utils.cpp
  LIBS sweep_base)
sweep_add_test(NAME tst_safety_rules
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_safety_rules.cpp
  LIBS sweep_base)
if(NOT APPLE)
  sweep_add_test(NAME tst_linux_protected_paths
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_linux_protected_paths.cpp
    LIBS sweep_base)
endif()
