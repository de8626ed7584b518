# Workbook writing and reading: rows per second and peak memory.
add_executable(workbook_bench WorkbookBench.cpp)
target_include_directories(workbook_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(workbook_bench PRIVATE mox_lists Qt6::Core)
# The shared-strings workbook is made with the tests' fixture writer.
if(TARGET mox_workbook_fixture)
  target_link_libraries(workbook_bench PRIVATE mox_workbook_fixture)
  target_compile_definitions(workbook_bench PRIVATE MOX_BENCH_SHARED_STRINGS)
endif()
add_dependencies(bench workbook_bench)
