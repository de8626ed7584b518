/*
 * Holds the designer's field rows as a flat table model, each line a FieldRow plus a blank flag
 * that only appendEmptyRow sets. Both flags and setData consult cellEditable, so what a cell
 * accepts follows the row's type and internal flag. setData re-signals the whole row because a
 * type change alters which of the row's other cells are editable. Check columns go through
 * CheckStateRole, the others through EditRole.
 */
#include "FieldGridModel.h"

namespace mox {

FieldGridModel::FieldGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void FieldGridModel::AddFieldRow(const QString& name, const QString& type, int size, int decimals, bool index,
                                 bool unique, bool internal)
{
    // The arguments are passed in FieldRow's member order; a row added this way is not blank, so
    // its size and decimals show even when zero.
    addFieldRow({name, type, size, decimals, index, unique, internal});
}

void FieldGridModel::addFieldRow(const FieldRow& row)
{
    beginInsertRows({}, lines_.size(), lines_.size());
    lines_.append({row, false});
    endInsertRows();
}

int FieldGridModel::appendEmptyRow()
{
    const int row = lines_.size();
    beginInsertRows({}, row, row);
    // A blank line shows empty size and decimals until its first edit; its FieldRow stays default,
    // so fieldRows reports it with no type.
    lines_.append({FieldRow{}, true});
    endInsertRows();
    return row;
}

bool FieldGridModel::removeFieldRow(int row)
{
    // Internal rows cannot be removed, just as an out-of-range row number cannot.
    if (row < 0 || row >= lines_.size() || lines_.at(row).field.internal)
        return false;
    beginRemoveRows({}, row, row);
    lines_.removeAt(row);
    endRemoveRows();
    return true;
}

bool FieldGridModel::isInternal(int row) const
{
    return row >= 0 && row < lines_.size() && lines_.at(row).field.internal;
}

QList<FieldRow> FieldGridModel::fieldRows() const
{
    QList<FieldRow> rows;
    for (const Line& line : lines_)
        rows.append(line.field);
    return rows;
}

int FieldGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int FieldGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FieldGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    const Line& line = lines_.at(index.row());
    const FieldRow& f = line.field;
    if (role == InternalRole)
        return f.internal;
    if (role == Qt::CheckStateRole) {
        if (index.column() == colFieldIndex)
            return f.index ? Qt::Checked : Qt::Unchecked;
        if (index.column() == colFieldUnique)
            return f.unique ? Qt::Checked : Qt::Unchecked;
        if (index.column() == colInternal)
            return f.internal ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case colFieldName:
        return f.name;
    case colFieldType:
        return f.type;
    case colFieldSize:
        // A blank row shows nothing here rather than its default number.
        return line.blank ? QVariant() : QVariant(f.size);
    case colFieldDecimal:
        return line.blank ? QVariant() : QVariant(f.decimals);
    default:
        return {};
    }
}

QVariant FieldGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row captions count from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char* const captions[ColumnCount] = {"Field Name", "Field Type", "Size",    "Decimals",
                                                      "Index",      "Unique",     "Internal"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

bool FieldGridModel::cellEditable(const Line& line, int column) const
{
    const FieldRow& f = line.field;
    if (f.internal)
        return false;
    switch (column) {
    case colFieldName:
    case colFieldType:
        return true;
    case colFieldSize:
        // An untyped row, such as a blank one, matches neither Char nor Decimal, so its size and
        // decimals stay closed until a type is chosen.
        return f.type == FieldTypes::Char || f.type == FieldTypes::Decimal;
    case colFieldDecimal:
        return f.type == FieldTypes::Decimal;
    case colFieldIndex:
    case colFieldUnique:
        return f.type != FieldTypes::Memo;
    default:
        return false;
    }
}

Qt::ItemFlags FieldGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= lines_.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!cellEditable(lines_.at(index.row()), index.column()))
        return f;
    // Check columns toggle by check box; every other editable cell opens an editor.
    return f | (isCheckColumn(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool FieldGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= lines_.size())
        return false;
    Line& line = lines_[index.row()];
    if (!cellEditable(line, index.column()))
        return false;
    FieldRow& f = line.field;
    const bool checkCell = isCheckColumn(index.column());
    // Check columns take only CheckStateRole and the others only EditRole; any other pairing is
    // refused.
    if (checkCell != (role == Qt::CheckStateRole) || (!checkCell && role != Qt::EditRole))
        return false;
    switch (index.column()) {
    case colFieldName:
        // Names are stored trimmed, upper case and cut to kMaxFieldName, so " id " becomes "ID".
        f.name = value.toString().trimmed().toUpper().left(kMaxFieldName);
        break;
    case colFieldType: {
        const QString type = value.toString();
        // An empty type is let through and becomes Char below; any other text must be one of
        // fieldTypeNames.
        if (!type.isEmpty() && !fieldTypeNames().contains(type))
            return false;
        f.type = type;
        // A Memo column takes no index, and its boxes can no longer be
        // unchecked in the grid: clear them rather than keep a hidden flag
        // the server would refuse.
        if (f.type == FieldTypes::Memo)
            f.index = f.unique = false;
        break;
    }
    case colFieldSize:
    case colFieldDecimal: {
        bool ok = false;
        // A null or empty value means 0, text that is not a number is refused, and a negative
        // number is clamped, so -3 stores 0.
        const int number = value.isNull() || value.toString().isEmpty() ? 0 : value.toInt(&ok);
        if (!ok && !(value.isNull() || value.toString().isEmpty()))
            return false;
        (index.column() == colFieldSize ? f.size : f.decimals) = std::max(0, number);
        break;
    }
    case colFieldIndex:
        // Only a value equal to Qt::Checked sets the flag; any other state clears it.
        f.index = value.toInt() == Qt::Checked;
        break;
    case colFieldUnique:
        f.unique = value.toInt() == Qt::Checked;
        break;
    default:
        return false;
    }
    // A changed row gets the defaults for its empty cells.
    line.blank = false;
    if (f.type.isEmpty())
        f.type = FieldTypes::Char;
    // The whole row is signalled because a new type, or the end of blank, changes what its other
    // cells show and accept.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

} // namespace mox
