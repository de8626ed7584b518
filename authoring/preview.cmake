# The message preview and the plain text made from HTML.
target_sources(mox_authoring PRIVATE PlainTextFromHtmlStub.cpp)
target_sources(mox_authoring_ui PRIVATE MessagePreviewDialogStub.cpp)
