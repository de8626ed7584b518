# Bounce management: the purge of a large list, a large register, the
# phrase deletion check.
add_executable(bounce_bench BounceBench.cpp)
target_include_directories(bounce_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bounce_bench PRIVATE mox_bounces)
add_dependencies(bench bounce_bench)
