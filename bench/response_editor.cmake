# The response editor's visual page: opening until editable, read back and
# peak memory.
if(TARGET mox_pass_bench_setup)
  add_executable(response_editor_bench ResponseEditorBench.cpp)
  target_include_directories(response_editor_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(response_editor_bench PRIVATE mox_authoring_ui mox_pass_bench_setup)
  target_compile_definitions(response_editor_bench PRIVATE
    MOX_EDITOR_TEMPLATE="${CMAKE_SOURCE_DIR}/tests/authoring/fixtures/editor/welcome-template.html")
  add_dependencies(bench response_editor_bench)
endif()
