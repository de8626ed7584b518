# Import and export: the text formats (no database), the engines against a
# real database with fixture files of every kind, and the two windows.
add_executable(transfer_tests TransferTextTest.cpp ListTransferTest.cpp)
target_link_libraries(transfer_tests PRIVATE mox_lists mox_test_db mox_test_main)
target_compile_definitions(transfer_tests PRIVATE
  MOX_TRANSFER_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/transfer"
  MOX_WORKBOOK_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/workbook")
gtest_discover_tests(transfer_tests DISCOVERY_TIMEOUT 60)

find_package(Qt6 REQUIRED COMPONENTS Test)
add_executable(transfer_window_tests TransferWindowsTest.cpp)
target_link_libraries(transfer_window_tests PRIVATE mox_lists_ui mox_test_db mox_test_main_gui Qt6::Test)
target_compile_definitions(transfer_window_tests PRIVATE
  MOX_TRANSFER_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/transfer"
  MOX_WORKBOOK_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/workbook")
gtest_discover_tests(transfer_window_tests DISCOVERY_TIMEOUT 60)
