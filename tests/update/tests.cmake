# The update checker: the document and its signature (no network), the check
# and the download against a loopback server, and the offer over the window.
add_library(sweep_update_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/LoopbackServer.h ${CMAKE_CURRENT_LIST_DIR}/LoopbackServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateTestSigner.h ${CMAKE_CURRENT_LIST_DIR}/StreamingServer.h)
target_link_libraries(sweep_update_test_support PUBLIC Qt6::Network PkgConfig::SODIUM sweep_warnings)
target_include_directories(sweep_update_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})

foreach(test tst_update_document tst_update_transfer tst_update_bounds)
  sweep_add_test(NAME ${test}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp
    LIBS sweep_update sweep_update_test_support)
endforeach()
sweep_add_test(NAME tst_update_panel
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_update_panel.cpp ${CMAKE_CURRENT_SOURCE_DIR}/app/snapshot_util.h
  LIBS sweep_ui sweep_update_test_support)
