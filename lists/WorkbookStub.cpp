#include "Workbook.h"

// Placeholder until the workbook reader and writer are part of the build.
namespace mox {

namespace {
[[noreturn]] void unsupported()
{
    throw TabularError("Workbooks cannot be read or written by this build.");
}
} // namespace

QStringList workbookSheetNames(const QString&) { unsupported(); }
std::unique_ptr<RowSource> openWorkbookSheet(const QString&, int) { unsupported(); }
std::unique_ptr<RowSink> createWorkbook(const QString&, const QString&) { unsupported(); }

} // namespace mox
