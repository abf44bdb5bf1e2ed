# The folder walker shared by the home walks and folder sizes.
set(WALKER_SOURCES
  ${CMAKE_SOURCE_DIR}/src/platform/FileWalker.h
  ${CMAKE_SOURCE_DIR}/src/platform/FileWalker.cpp
)
