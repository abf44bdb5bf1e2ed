# Property lists, installed applications, running applications, processes.
sweep_add_test(NAME tst_plist
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_plist.cpp ${CMAKE_CURRENT_LIST_DIR}/app_test_support.h
    ${CMAKE_CURRENT_LIST_DIR}/plist_bombs.h
  LIBS sweep_base PkgConfig::PLIST)
target_compile_definitions(tst_plist PRIVATE SWEEP_PLIST_CORPUS="${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus/plist")
sweep_add_test(NAME tst_process_monitor
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_process_monitor.cpp ${CMAKE_CURRENT_LIST_DIR}/app_test_support.h
  LIBS sweep_engines_system Qt6::Network PkgConfig::PLIST)
sweep_add_test(NAME tst_running_apps
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_running_apps.cpp ${CMAKE_CURRENT_LIST_DIR}/app_test_support.h
  LIBS sweep_engines_system PkgConfig::PLIST)
sweep_add_test(NAME tst_installed_apps
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_installed_apps.cpp ${CMAKE_CURRENT_LIST_DIR}/app_test_support.h
  LIBS sweep_engines_system PkgConfig::PLIST)
sweep_add_test(NAME tst_plist_bounds
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_plist_bounds.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/LimitedChild.h
    ${CMAKE_CURRENT_SOURCE_DIR}/support/PeakMemory.h ${CMAKE_CURRENT_LIST_DIR}/plist_bombs.h
  LIBS sweep_base)
target_compile_definitions(tst_plist_bounds PRIVATE SWEEP_PLIST_CORPUS="${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus/plist")
sweep_add_test(NAME tst_plist_screens
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_plist_screens.cpp ${CMAKE_CURRENT_LIST_DIR}/app_test_support.h
    ${CMAKE_CURRENT_SOURCE_DIR}/support/LimitedChild.h ${CMAKE_CURRENT_SOURCE_DIR}/support/PeakMemory.h
    ${CMAKE_CURRENT_LIST_DIR}/plist_bombs.h
  LIBS sweep_engines_system PkgConfig::PLIST)
