# Shared widgets (theme, shared views, confirmation panel, previews).
include(${CMAKE_SOURCE_DIR}/src/app/components/sources.cmake OPTIONAL)
