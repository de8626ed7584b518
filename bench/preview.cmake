# The response editor's preview and its plain text made from HTML.
if(TARGET mox_pass_bench_setup)
  add_executable(preview_bench PreviewBench.cpp)
  target_include_directories(preview_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(preview_bench PRIVATE mox_authoring mox_pass_bench_setup)
  target_compile_definitions(preview_bench PRIVATE
    MOX_PREVIEW_TEMPLATE="${CMAKE_SOURCE_DIR}/tests/authoring/fixtures/preview/newsletter.html")
  add_dependencies(bench preview_bench)
endif()
