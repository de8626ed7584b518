# The auto-responder editor over its record, its list-table choices and its
# removal; and the authoring windows' commands of the main window.
target_sources(mox_authoring PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ResponderRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListTableChoices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResponderRemoval.cpp)
target_sources(mox_authoring_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ufrmAutoResponder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AuthoringCommands.cpp)
# The account tests, the row editors and the heading of the settings windows.
target_link_libraries(mox_authoring_ui PUBLIC mox_settings_ui)
