# The Linux answers of the platform layer as the engines see them.
sweep_add_test(NAME tst_linux_sweep
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_linux_sweep.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_sweep_support.h
  LIBS sweep_engines_system PkgConfig::PLIST)
sweep_add_test(NAME tst_linux_processes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_linux_processes.cpp ${CMAKE_CURRENT_LIST_DIR}/app_test_support.h
          ${CMAKE_CURRENT_LIST_DIR}/session_cgroup.h
  LIBS sweep_engines_system PkgConfig::PLIST)
sweep_add_test(NAME tst_linux_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_linux_files.cpp
  LIBS sweep_core)
# Autostart entries as the privacy check and the autostart engine act on them.
sweep_add_test(NAME tst_linux_autostart_entries
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_linux_autostart_entries.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_sweep_support.h
  LIBS sweep_engines_system PkgConfig::PLIST)
sweep_add_test(NAME tst_linux_file_rules
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_linux_file_rules.cpp
  LIBS sweep_core)
# Session programs, session cgroups, login session leaders, zombies: never
# ended by either process engine.
sweep_add_test(NAME tst_process_protection
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_process_protection.cpp ${CMAKE_CURRENT_LIST_DIR}/app_test_support.h
          ${CMAKE_CURRENT_LIST_DIR}/session_cgroup.h
  LIBS sweep_engines_system PkgConfig::PLIST)
# The programs a desktop session runs, by name and by their place in the
# session (this program's parent, the display's server, the desktop's own
# autostart, the services of the graphical session).
sweep_add_test(NAME tst_session_programs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_session_programs.cpp ${CMAKE_CURRENT_LIST_DIR}/app_test_support.h
          ${CMAKE_CURRENT_LIST_DIR}/session_cgroup.h ${CMAKE_CURRENT_LIST_DIR}/session_standins.h
  LIBS sweep_engines_system PkgConfig::PLIST)
sweep_add_test(NAME tst_session_places
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_session_places.cpp ${CMAKE_CURRENT_LIST_DIR}/session_standins.h
  LIBS sweep_engines_system PkgConfig::PLIST)
# What a Linux desktop keeps: user folders, kept caches, package safe flags.
sweep_add_test(NAME tst_linux_desktop_keeps
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_linux_desktop_keeps.cpp
  LIBS sweep_core)
