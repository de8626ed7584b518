# The main window, in three parts.
#
# mox_window_commands: the table of window commands that every window
# library registers into and the main window builds its pages from.
add_library(mox_window_commands STATIC ${CMAKE_CURRENT_LIST_DIR}/WindowCommands.cpp)
target_include_directories(mox_window_commands PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mox_window_commands PUBLIC Qt6::Widgets)

# mox_menu: what the main window shows, without widgets: the auto-responder
# and subscriber lists, the check interval, the settings file.
add_library(mox_menu STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Autostart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CheckInterval.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesktopSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListClosing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResponderList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResponderTitleModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SubscriberList.cpp)
target_include_directories(mox_menu PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mox_menu PUBLIC mox_common mox_store mox_lists Qt6::Core)

# mox_menu_ui: the main window: links, grids, check timer, countdown, tray
# icon, and the pages built from the command table.
add_library(mox_menu_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AppIcon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionIndicator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CountdownDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlannedWindowCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartupDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ufrmMenu.cpp)
target_include_directories(mox_menu_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mox_menu_ui PUBLIC
  mox_menu mox_window_commands mox_app_ui mox_store mox_processing_ui Qt6::Widgets)

# mox_program_windows: every window library's registration, for the
# program and for tests that start the program's main window.
add_library(mox_program_windows STATIC ${CMAKE_CURRENT_LIST_DIR}/ProgramWindows.cpp)
target_include_directories(mox_program_windows PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mox_program_windows PUBLIC mox_window_commands mox_settings_ui mox_lists_ui mox_authoring_ui
  mox_mailing_ui mox_bounces_ui)
