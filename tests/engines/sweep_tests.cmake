# System engines: caches, leftovers, privacy, autostart, one-click scan.
sweep_add_test(NAME tst_cache
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cache.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_sweep_support.h
  LIBS sweep_engines_system PkgConfig::PLIST)
sweep_add_test(NAME tst_residual
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_residual.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_sweep_support.h
  LIBS sweep_engines_system PkgConfig::PLIST)
sweep_add_test(NAME tst_privacy
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_privacy.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_sweep_support.h
  LIBS sweep_engines_system PkgConfig::PLIST)
sweep_add_test(NAME tst_autostart
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_autostart.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_sweep_support.h
  LIBS sweep_engines_system PkgConfig::PLIST)
sweep_add_test(NAME tst_one_click
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_one_click.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_sweep_support.h
  LIBS sweep_engines_system PkgConfig::PLIST)
