# The message preview and the plain text made from HTML.
target_sources(mox_authoring PRIVATE
  HtmlEntities.cpp HtmlEntities.h
  HtmlTokenizer.cpp HtmlTokenizer.h
  PlainTextWriter.cpp PlainTextWriter.h
  PlainTextFromHtml.cpp PlainTextFromHtml.h
  MessagePreview.cpp MessagePreview.h)
target_sources(mox_authoring_ui PRIVATE MessagePreviewDialog.cpp MessagePreviewDialog.h)
