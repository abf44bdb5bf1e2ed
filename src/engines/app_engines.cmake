# System engines: installed applications, running applications, processes
# and ports.
list(APPEND ENGINES_SYSTEM_SOURCES
  ${CMAKE_SOURCE_DIR}/src/engines/InstalledAppScanner.h
  ${CMAKE_SOURCE_DIR}/src/engines/InstalledAppScanner.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/AppUsageScanner.h
  ${CMAKE_SOURCE_DIR}/src/engines/AppUsageScanner.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/MonitorService.h
  ${CMAKE_SOURCE_DIR}/src/engines/MonitorService.cpp
)
