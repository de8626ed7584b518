# The auto-responder editor and the follow-up sequence editor: their engines
# without a display, the windows offscreen, the main window's paths into
# them, and the account tests against the loopback mail rig.
find_package(Qt6 REQUIRED COMPONENTS Test)

add_executable(authoring_engine_tests ResponderEngineTest.cpp FollowUpSequenceTest.cpp)
target_link_libraries(authoring_engine_tests PRIVATE mox_authoring mox_test_db mox_test_main)
gtest_discover_tests(authoring_engine_tests DISCOVERY_TIMEOUT 60)

add_executable(authoring_window_tests
  AutoResponderWindowTest.cpp
  FollowUpsWindowTest.cpp
  AuthoringCommandsTest.cpp)
target_link_libraries(authoring_window_tests PRIVATE
  mox_authoring_ui mox_test_menu mox_test_db mox_test_main_gui Qt6::Test)
gtest_discover_tests(authoring_window_tests DISCOVERY_TIMEOUT 60)

add_executable(authoring_rig_tests ResponderMailTestsTest.cpp)
target_link_libraries(authoring_rig_tests PRIVATE
  mox_authoring_ui mox_test_db mox_test_rig mox_test_main_gui Qt6::Test)
gtest_discover_tests(authoring_rig_tests DISCOVERY_TIMEOUT 60 PROPERTIES RESOURCE_LOCK mox_mailrig)
