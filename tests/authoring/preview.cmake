# The message preview and the plain text made from HTML.
add_executable(mox_preview_tests PlainTextFromHtmlTest.cpp)
target_link_libraries(mox_preview_tests PRIVATE mox_authoring mox_test_main)
target_compile_definitions(mox_preview_tests PRIVATE MOX_PREVIEW_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/preview")
gtest_discover_tests(mox_preview_tests DISCOVERY_TIMEOUT 60)

# The preview engine and its window against a test database, and the pass
# over in-process mail fakes.
add_executable(mox_preview_db_tests MessagePreviewTest.cpp)
target_link_libraries(mox_preview_db_tests PRIVATE mox_authoring_ui mox_processing_test_support mox_test_wait
  mox_test_main_gui)
gtest_discover_tests(mox_preview_db_tests DISCOVERY_TIMEOUT 60)
