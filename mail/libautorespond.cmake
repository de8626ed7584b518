# libautorespond: the shared mail and list routines over the database.
set(_mox_mail_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(mox_mail STATIC
  ${_mox_mail_dir}/Attachments.cpp
  ${_mox_mail_dir}/Bookkeeping.cpp
  ${_mox_mail_dir}/ClientSetup.cpp
  ${_mox_mail_dir}/MailAccess.cpp
  ${_mox_mail_dir}/MergeRows.cpp)
target_include_directories(mox_mail PUBLIC ${_mox_mail_dir})
target_link_libraries(mox_mail PUBLIC mox_mail_core mox_mailnet mox_store mox_common)
unset(_mox_mail_dir)
