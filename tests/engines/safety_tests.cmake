# Hostile inputs against every engine path that moves, deletes or signals.
sweep_add_test(NAME tst_removal_safety
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_removal_safety.cpp
  LIBS sweep_engines_files sweep_engines_system)
# Mounted file systems inside what is removed (a private mount namespace;
# skipped without root).
sweep_add_test(NAME tst_trash_mounts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_trash_mounts.cpp
  LIBS sweep_engines_files sweep_engines_system)
# Moves racing against folders swapped for links; process lists racing
# against processes that change.
sweep_add_test(NAME tst_move_races
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_move_races.cpp ${CMAKE_CURRENT_LIST_DIR}/move_world.h
  LIBS sweep_engines_files sweep_engines_system)
# What the scans offer against what their moves accept.
sweep_add_test(NAME tst_offers_match_moves
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_offers_match_moves.cpp
  LIBS sweep_engines_files sweep_engines_system)
# Moves held to what the scan listed: the engine's folder and each entry
# as the scan saw them; duplicates read as one version.
sweep_add_test(NAME tst_as_listed
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_as_listed.cpp ${CMAKE_CURRENT_LIST_DIR}/move_world.h
  LIBS sweep_engines_files sweep_engines_system)
# Attacks on the end and disable roads: a pid handed out again to the same
# program, autostart entries made again as they were.
sweep_add_test(NAME tst_road_attacks
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_road_attacks.cpp ${CMAKE_CURRENT_LIST_DIR}/app_test_support.h
    ${CMAKE_CURRENT_LIST_DIR}/tst_sweep_support.h
  LIBS sweep_engines_files sweep_engines_system PkgConfig::PLIST)
# A protected folder of home that is a link to another folder: every move
# road keeps the real folder.
sweep_add_test(NAME tst_protected_links
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_protected_links.cpp
  LIBS sweep_engines_files sweep_engines_system)
