# Import and export of table data: delimited text, workbooks and HTML
# tables (GUI-free engines), the two windows and their commands.
target_sources(mox_lists PRIVATE
  DelimitedText.cpp
  HtmlTable.cpp
  ListExport.cpp
  ListImport.cpp
  TextEncoding.cpp
  TransferFormats.cpp
  TransferTable.cpp)
target_sources(mox_lists_ui PRIVATE
  TransferCommands.cpp
  DelimiterChoice.cpp
  ufrmExportData.cpp
  ufrmImportData.cpp)
