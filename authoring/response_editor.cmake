# The response text editor over its message row, its delay and placeholder
# choices, the HTML file text and the test message; the visual HTML editor
# is a web view in design mode.
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets WebChannel)
target_sources(mox_authoring PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ResponseDelay.cpp ${CMAKE_CURRENT_LIST_DIR}/ResponseDelay.h
  ${CMAKE_CURRENT_LIST_DIR}/MergeFieldChoices.cpp ${CMAKE_CURRENT_LIST_DIR}/MergeFieldChoices.h
  ${CMAKE_CURRENT_LIST_DIR}/HtmlDocumentText.cpp ${CMAKE_CURRENT_LIST_DIR}/HtmlDocumentText.h
  ${CMAKE_CURRENT_LIST_DIR}/ResponseMessage.cpp ${CMAKE_CURRENT_LIST_DIR}/ResponseMessage.h
  ${CMAKE_CURRENT_LIST_DIR}/ResponseTestMessage.cpp ${CMAKE_CURRENT_LIST_DIR}/ResponseTestMessage.h)
target_sources(mox_authoring_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TEventObject.cpp ${CMAKE_CURRENT_LIST_DIR}/TEventObject.h
  ${CMAKE_CURRENT_LIST_DIR}/VisualHtmlEditor.cpp ${CMAKE_CURRENT_LIST_DIR}/VisualHtmlEditor.h
  ${CMAKE_CURRENT_LIST_DIR}/ufrmResponsetxt.cpp ${CMAKE_CURRENT_LIST_DIR}/ufrmResponsetxt.h
  ${CMAKE_CURRENT_LIST_DIR}/ResponseEditor.cpp)
target_link_libraries(mox_authoring_ui PUBLIC Qt6::WebEngineWidgets Qt6::WebChannel)
