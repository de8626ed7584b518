# The database-free core of libautorespond: merge fields, due dates of
# sequence messages, bounce lines, and building and reading mail with GMime.
set(_mox_mail_core_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(mox_mail_core STATIC
  ${_mox_mail_core_dir}/AttachmentFile.cpp
  ${_mox_mail_core_dir}/BounceLine.cpp
  ${_mox_mail_core_dir}/FollowUpDate.cpp
  ${_mox_mail_core_dir}/IncomingMessage.cpp
  ${_mox_mail_core_dir}/MergeFields.cpp
  ${_mox_mail_core_dir}/MimeWriting.cpp
  ${_mox_mail_core_dir}/OutgoingMessage.cpp
  ${_mox_mail_core_dir}/TextLines.cpp
  ${_mox_mail_core_dir}/TextReplace.cpp)
target_include_directories(mox_mail_core PUBLIC ${_mox_mail_core_dir})
target_link_libraries(mox_mail_core PUBLIC Qt6::Core PkgConfig::GMIME)
unset(_mox_mail_core_dir)
