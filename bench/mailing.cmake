# A mailing to 1,000 subscribers through the loopback rig, in its window and
# without one, next to Postfix's smtp-source.
if(TARGET mox_pass_bench_setup)
  add_executable(mailing_bench MailingBench.cpp)
  target_include_directories(mailing_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(mailing_bench PRIVATE mox_pass_bench_setup mox_mailing_ui mox_test_rig mox_test_fakemail)
  add_dependencies(bench mailing_bench)
endif()
