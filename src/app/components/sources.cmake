include(${CMAKE_SOURCE_DIR}/src/platform/pictures.cmake)

# Shared widgets: theme, shared views, confirmation panel, previews.
set(COMPONENTS_DIR ${CMAKE_SOURCE_DIR}/src/app/components)
add_library(sweep_components STATIC
  ${COMPONENTS_DIR}/Theme.h ${COMPONENTS_DIR}/Theme.cpp
  ${COMPONENTS_DIR}/ThemeFocusRing.h ${COMPONENTS_DIR}/ThemeFocusRing.cpp
  ${COMPONENTS_DIR}/HeldKeys.h ${COMPONENTS_DIR}/HeldKeys.cpp
  ${COMPONENTS_DIR}/OverlayEscape.h ${COMPONENTS_DIR}/OverlayEscape.cpp
  ${COMPONENTS_DIR}/QuenlaCard.h ${COMPONENTS_DIR}/QuenlaCard.cpp
  ${COMPONENTS_DIR}/ShrinkLabel.h ${COMPONENTS_DIR}/ShrinkLabel.cpp
  ${COMPONENTS_DIR}/WrapLabel.h ${COMPONENTS_DIR}/WrapLabel.cpp
  ${COMPONENTS_DIR}/WrapAnywhereLabel.h ${COMPONENTS_DIR}/WrapAnywhereLabel.cpp
  ${COMPONENTS_DIR}/TickBox.h ${COMPONENTS_DIR}/TickBox.cpp
  ${COMPONENTS_DIR}/StatCard.h ${COMPONENTS_DIR}/StatCard.cpp
  ${COMPONENTS_DIR}/ResultBar.h ${COMPONENTS_DIR}/ResultBar.cpp
  ${COMPONENTS_DIR}/HintBanner.h ${COMPONENTS_DIR}/HintBanner.cpp
  ${COMPONENTS_DIR}/TCCBanner.h ${COMPONENTS_DIR}/TCCBanner.cpp
  ${COMPONENTS_DIR}/EmptyStateView.h ${COMPONENTS_DIR}/EmptyStateView.cpp
  ${COMPONENTS_DIR}/LoadingView.h ${COMPONENTS_DIR}/LoadingView.cpp
  ${COMPONENTS_DIR}/InlineMarks.h ${COMPONENTS_DIR}/InlineMarks.cpp
  ${COMPONENTS_DIR}/ConfirmText.h ${COMPONENTS_DIR}/ConfirmText.cpp
  ${COMPONENTS_DIR}/SizeTextList.h ${COMPONENTS_DIR}/SizeTextList.cpp
  ${COMPONENTS_DIR}/ConfirmPanel.h ${COMPONENTS_DIR}/ConfirmPanel.cpp
  ${COMPONENTS_DIR}/Backdrop.h ${COMPONENTS_DIR}/Backdrop.cpp
  ${COMPONENTS_DIR}/ConfirmOverlay.h ${COMPONENTS_DIR}/ConfirmOverlay.cpp
  ${COMPONENTS_DIR}/PreviewController.h ${COMPONENTS_DIR}/PreviewController.cpp
  ${COMPONENTS_DIR}/PreviewContent.h ${COMPONENTS_DIR}/PreviewContent.cpp
  ${COMPONENTS_DIR}/PreviewPanel.h ${COMPONENTS_DIR}/PreviewPanel.cpp
  ${COMPONENTS_DIR}/PreviewButton.h ${COMPONENTS_DIR}/PreviewButton.cpp
  ${CMAKE_SOURCE_DIR}/resources/icons.qrc
)
target_include_directories(sweep_components PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(sweep_components PUBLIC sweep_core sweep_pictures Qt6::Widgets Qt6::Svg Qt6::Pdf Qt6::PdfWidgets sweep_warnings)
