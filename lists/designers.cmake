# The list table designer, the alteration designer and the field-extraction
# rules: the statement building and running (GUI-free) and their windows.
target_sources(mox_lists PRIVATE
  TableDesignStatements.cpp
  TableDesign.cpp
  FieldGridModel.cpp)
target_sources(mox_lists_ui PRIVATE
  DesignerMessages.cpp
  FieldGridView.cpp
  ufrmCreateTable.cpp
  ufrmAlterTable.cpp
  ufrmEmailExtract.cpp)
