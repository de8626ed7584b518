# The list maintenance window on a list of 100,000 rows.
add_executable(maintain_list_bench ${CMAKE_CURRENT_LIST_DIR}/MaintainListBench.cpp)
target_include_directories(maintain_list_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(maintain_list_bench PRIVATE mox_lists_ui)
add_dependencies(bench maintain_list_bench)
