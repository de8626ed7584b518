/*
 * Keeps log lines with a cached size per line for a flat list view: append grows the list in one
 * insertion, data serves text, markup and size, and rememberSize fills the cache.
 */
#include "PassLogModel.h"

namespace mox {

int PassLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PassLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.line.text;
    case HtmlRole: return row.line.html;
    // An unmeasured line gives no hint, so the delegate measures it.
    case Qt::SizeHintRole: return row.size.isValid() ? QVariant(row.size) : QVariant();
    default: return {};
    }
}

void PassLogModel::append(const QList<LogLine>& lines)
{
    if (lines.isEmpty())
        return;
    const int first = static_cast<int>(rows_.size());
    // With three rows and two new lines, rows 3 to 4 are inserted; the early return for no lines
    // avoids a range that ends before it starts.
    beginInsertRows({}, first, first + static_cast<int>(lines.size()) - 1);
    rows_.reserve(rows_.size() + lines.size());
    for (const LogLine& line : lines)
        rows_.append(Row{line, {}});
    endInsertRows();
}

void PassLogModel::rememberSize(int row, QSize size) const
{
    if (row >= 0 && row < rows_.size())
        rows_[row].size = size;
}

} // namespace mox
