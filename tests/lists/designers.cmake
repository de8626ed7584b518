# The list designers: statements and their run against a real database
# (no display), and each window driven offscreen.
add_executable(table_design_tests TableDesignTest.cpp FieldGridModelTest.cpp)
target_link_libraries(table_design_tests PRIVATE mox_lists mox_test_db mox_test_main)
gtest_discover_tests(table_design_tests DISCOVERY_TIMEOUT 60)
