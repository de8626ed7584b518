# The list maintenance window driven offscreen over a real database: the
# table choice, the rebuilt grid, the buttons, the filter and bookmark of
# the navigator (also in the main window's subscriber list), and rows
# fetched as the grid scrolls.
find_package(Qt6 REQUIRED COMPONENTS Test)

add_executable(maintain_list_tests MaintainListTest.cpp MaintainNavigatorTest.cpp)
target_link_libraries(maintain_list_tests PRIVATE
  mox_lists_ui mox_menu mox_window_commands mox_test_db mox_test_main_gui Qt6::Test)
gtest_discover_tests(maintain_list_tests DISCOVERY_TIMEOUT 60)

# The window reached from the main window, and the main window's own
# subscriber grid filtered and bookmarked.
add_executable(maintain_main_window_tests MaintainFromMainWindowTest.cpp)
target_link_libraries(maintain_main_window_tests PRIVATE
  mox_test_menu mox_lists_ui mox_test_db mox_test_main_gui Qt6::Test)
gtest_discover_tests(maintain_main_window_tests DISCOVERY_TIMEOUT 60)
