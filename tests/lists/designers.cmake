# The list designers: statements and their run against a real database
# (no display), and each window driven offscreen.
find_package(Qt6 REQUIRED COMPONENTS Test)

add_executable(table_design_tests TableDesignTest.cpp FieldGridModelTest.cpp)
target_link_libraries(table_design_tests PRIVATE mox_lists mox_test_db mox_test_main)
gtest_discover_tests(table_design_tests DISCOVERY_TIMEOUT 60)

add_executable(list_designer_window_tests CreateTableTest.cpp AlterTableTest.cpp EmailExtractTest.cpp)
target_link_libraries(list_designer_window_tests PRIVATE mox_lists_ui mox_test_db mox_test_main_gui Qt6::Test)
gtest_discover_tests(list_designer_window_tests DISCOVERY_TIMEOUT 60)
