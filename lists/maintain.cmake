# The list maintenance window over its list engine, the filter the
# navigators search with, and the window's command of the main window.
target_sources(mox_lists PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ListFilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MaintainedList.cpp)
target_sources(mox_lists_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ufrmMaintainList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MaintenanceCommands.cpp)
