# Workbook (.xlsx) reading and writing.
target_sources(mox_lists PRIVATE WorkbookStub.cpp)
