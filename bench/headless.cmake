# The pass without a display as a whole process, and the pass lock.
add_executable(headless_bench HeadlessBench.cpp)
target_include_directories(headless_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(headless_bench PRIVATE mox_processing Qt6::Core)
target_compile_definitions(headless_bench PRIVATE MOX_PROGRAM_BINARY="$<TARGET_FILE:moxautoresponder>")
add_dependencies(headless_bench moxautoresponder)
add_dependencies(bench headless_bench)
