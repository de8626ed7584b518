# The main window: lists, links, check timer, countdown, tray icon.
add_library(mox_menu_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AppIcon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CheckInterval.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CountdownDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DatasetGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesktopSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResponderTitleModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartupDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ufrmMenu.cpp)
target_include_directories(mox_menu_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mox_menu_ui PUBLIC
  mox_app_ui mox_store mox_lists mox_processing_ui mox_settings_ui Qt6::Widgets)
