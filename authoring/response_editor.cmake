# The response text editor.
target_sources(mox_authoring_ui PRIVATE ResponseEditorStub.cpp)
