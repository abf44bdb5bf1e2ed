# The folder walker shared by the home walks and folder sizes.
set(WALKER_SOURCES
  ${CMAKE_SOURCE_DIR}/src/platform/FileWalker.h
  ${CMAKE_SOURCE_DIR}/src/platform/FileWalker.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/FileWalkerParts.h
  ${CMAKE_SOURCE_DIR}/src/platform/FileWalkerSchedule.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/FileWalkerList.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/FileWalkerCollect.cpp
)
