# Shared widgets: theme, inline marks, shared views, confirmation panel, previews.
foreach(test tst_components tst_confirm_panel tst_preview)
  sweep_add_test(NAME ${test}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp ${CMAKE_CURRENT_LIST_DIR}/snapshot_util.h
    LIBS sweep_components)
endforeach()
# What a preview shows a file as, without the MIME database.
# The decoder itself is linked to tell that the helper's pictures are
# what it decodes, pixel for pixel.
sweep_add_test(NAME tst_preview_kinds
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_preview_kinds.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/LimitedChild.h
  LIBS sweep_components sweep_picture_decoder)
