# The one decoder of outside pictures (application icons and previews):
# Qt's image readers and the SVG plugin, no widgets.
add_library(sweep_pictures STATIC
  ${CMAKE_SOURCE_DIR}/src/platform/PictureDecoder.h
  ${CMAKE_SOURCE_DIR}/src/platform/PictureDecoder.cpp
)
target_include_directories(sweep_pictures PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(sweep_pictures PUBLIC sweep_base Qt6::Gui sweep_warnings)
