# Protected paths, whitelist, safe-file rules, file utilities.
set(SAFETY_SOURCES
  ${CMAKE_SOURCE_DIR}/src/safety/FileUtils.h
  ${CMAKE_SOURCE_DIR}/src/safety/FileUtils.cpp
  ${CMAKE_SOURCE_DIR}/src/safety/ProtectedPaths.h
  ${CMAKE_SOURCE_DIR}/src/safety/ProtectedPaths.cpp
  ${CMAKE_SOURCE_DIR}/src/safety/WhiteListStore.h
  ${CMAKE_SOURCE_DIR}/src/safety/WhiteListStore.cpp
  ${CMAKE_SOURCE_DIR}/src/safety/TCCService.h
  ${CMAKE_SOURCE_DIR}/src/safety/TCCService.cpp
  ${CMAKE_SOURCE_DIR}/src/safety/SafetyClassifier.h
  ${CMAKE_SOURCE_DIR}/src/safety/SafetyClassifier.cpp
)
