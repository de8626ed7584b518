# Workbook (.xlsx) reading and writing: minizip unpacks, Qt's XML stream
# reader parses, libxlsxwriter writes. QuaZip is not used: it exports its
# own, incompatible builds of minizip's functions under the same names, and
# in one process with libxlsxwriter (which links the system minizip) the
# writer then calls QuaZip's and crashes.
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET GLOBAL minizip)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)

target_sources(mox_lists PRIVATE
  WorkbookCells.cpp
  WorkbookLayout.cpp
  WorkbookPackage.cpp
  WorkbookReader.cpp
  WorkbookTables.cpp
  WorkbookWriter.cpp)
target_link_libraries(mox_lists PRIVATE PkgConfig::MINIZIP PkgConfig::XLSXWRITER)
