# The response text editor: its engine without a display, the window with
# its visual HTML editor offscreen (a main of its own sets up the web view),
# and the test message through the loopback mail rig.
find_package(Qt6 REQUIRED COMPONENTS Test Network)

add_executable(response_editor_engine_tests ResponseEditorEngineTest.cpp)
target_link_libraries(response_editor_engine_tests PRIVATE mox_authoring mox_test_db mox_test_main)
gtest_discover_tests(response_editor_engine_tests DISCOVERY_TIMEOUT 60)

add_library(mox_response_editor_test_main STATIC ResponseEditorTestMain.cpp)
target_link_libraries(mox_response_editor_test_main PUBLIC GTest::gtest Qt6::Widgets)

add_executable(response_editor_window_tests ResponseEditorWindowTest.cpp)
target_link_libraries(response_editor_window_tests PRIVATE
  mox_authoring_ui mox_test_db mox_test_wait mox_test_fakemail mox_response_editor_test_main Qt6::Test Qt6::Network)
target_compile_definitions(response_editor_window_tests PRIVATE
  MOX_EDITOR_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/editor")
gtest_discover_tests(response_editor_window_tests DISCOVERY_TIMEOUT 60)

add_executable(response_editor_rig_tests ResponseEditorRigTest.cpp)
target_link_libraries(response_editor_rig_tests PRIVATE
  mox_authoring_ui mox_test_db mox_test_rig mox_response_editor_test_main Qt6::Test)
gtest_discover_tests(response_editor_rig_tests DISCOVERY_TIMEOUT 60 PROPERTIES RESOURCE_LOCK mox_mailrig)

# A user's journey from an empty database to a message answered by a pass.
add_executable(authoring_journey_tests JourneyTest.cpp)
target_link_libraries(authoring_journey_tests PRIVATE
  mox_authoring_ui mox_test_db mox_test_rig mox_test_wait mox_response_editor_test_main Qt6::Test)
gtest_discover_tests(authoring_journey_tests DISCOVERY_TIMEOUT 60 PROPERTIES RESOURCE_LOCK mox_mailrig)
