# List import and export: rows per second and peak memory.
add_executable(list_transfer_bench ListTransferBench.cpp)
target_include_directories(list_transfer_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(list_transfer_bench PRIVATE mox_lists Qt6::Core)
add_dependencies(bench list_transfer_bench)
