# Workbook (.xlsx) reading and writing, on fixture workbooks written part by
# part as spreadsheet programs lay them out.
add_library(mox_workbook_fixture STATIC WorkbookFixture.cpp WorkbookFixture.h)
target_include_directories(mox_workbook_fixture PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(mox_workbook_fixture PUBLIC Qt6::Core PRIVATE PkgConfig::MINIZIP)

add_executable(workbook_tests WorkbookReaderTest.cpp WorkbookWriterTest.cpp WorkbookTestSupport.h)
target_link_libraries(workbook_tests PRIVATE mox_lists mox_workbook_fixture mox_test_main)
target_compile_definitions(workbook_tests PRIVATE
  MOX_WORKBOOK_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/workbook")
gtest_discover_tests(workbook_tests DISCOVERY_TIMEOUT 60)

# Writes the kept fixtures again: workbook_fixture_writer <folder>
add_executable(workbook_fixture_writer WorkbookFixtureWriter.cpp)
target_link_libraries(workbook_fixture_writer PRIVATE mox_workbook_fixture mox_lists)
