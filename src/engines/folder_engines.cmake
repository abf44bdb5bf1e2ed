# Folder engines: large folders with their classification, Downloads, Trash.
list(APPEND ENGINES_FILES_SOURCES
  ${CMAKE_SOURCE_DIR}/src/engines/DiskUsageService.h
  ${CMAKE_SOURCE_DIR}/src/engines/DiskUsageService.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/FolderEngineSupport.h
  ${CMAKE_SOURCE_DIR}/src/engines/FolderEngineSupport.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/TrashMoveOutcome.h
  ${CMAKE_SOURCE_DIR}/src/engines/TrashMoveOutcome.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/FolderClassifier.h
  ${CMAKE_SOURCE_DIR}/src/engines/FolderClassifier.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/LargeFolderScanner.h
  ${CMAKE_SOURCE_DIR}/src/engines/LargeFolderScanner.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/DownloadScanner.h
  ${CMAKE_SOURCE_DIR}/src/engines/DownloadScanner.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/TrashService.h
  ${CMAKE_SOURCE_DIR}/src/engines/TrashService.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/TrashServiceRemoval.h
  ${CMAKE_SOURCE_DIR}/src/engines/TrashServiceRemoval.cpp
  ${CMAKE_SOURCE_DIR}/src/engines/TrashServiceNames.h
  ${CMAKE_SOURCE_DIR}/src/engines/TrashServiceNames.cpp
)
