# System engines: caches, leftovers, privacy, autostart and the one-click scan.
list(APPEND ENGINES_SYSTEM_SOURCES
  ${CMAKE_SOURCE_DIR}/src/engines/SweepFs.h
  ${CMAKE_SOURCE_DIR}/src/engines/SweepFs.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/CacheScanner.h
  ${CMAKE_SOURCE_DIR}/src/engines/CacheScanner.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/ResidualScanner.h
  ${CMAKE_SOURCE_DIR}/src/engines/ResidualScanner.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/PrivacyService.h
  ${CMAKE_SOURCE_DIR}/src/engines/PrivacyService.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/AutostartRunner.h
  ${CMAKE_SOURCE_DIR}/src/engines/AutostartRunner.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/AutostartDesktop.h
  ${CMAKE_SOURCE_DIR}/src/engines/AutostartDesktop.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/AutostartScanner.h
  ${CMAKE_SOURCE_DIR}/src/engines/AutostartScanner.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/OneClickScanner.h
  ${CMAKE_SOURCE_DIR}/src/engines/OneClickScanner.cpp
)
