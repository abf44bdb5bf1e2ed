# Home walks: large files, duplicates, installers.
list(APPEND ENGINES_FILES_SOURCES
  ${CMAKE_SOURCE_DIR}/src/engines/EngineError.h
  ${CMAKE_SOURCE_DIR}/src/engines/BatchMoveResult.h
  ${CMAKE_SOURCE_DIR}/src/engines/LargestFirst.h
  ${CMAKE_SOURCE_DIR}/src/engines/LargeFileScanner.h
  ${CMAKE_SOURCE_DIR}/src/engines/LargeFileScanner.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/HomeWalkSupport.h
  ${CMAKE_SOURCE_DIR}/src/engines/HomeWalkSupport.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/DuplicateScanner.h
  ${CMAKE_SOURCE_DIR}/src/engines/DuplicateScanner.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/DuplicateReading.h
  ${CMAKE_SOURCE_DIR}/src/engines/DuplicateReading.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/InstallerScanner.h
  ${CMAKE_SOURCE_DIR}/src/engines/InstallerScanner.cpp
)
