#pragma once
// The field grid of the list table designers as an item model: one field
// row per line, internal rows read-only, each cell of a new row editable
// only where its type uses it, and the defaults filled in as soon as a row
// changes. GUI-free, so its rules are testable without a display.
#include "TableDesignStatements.h"

#include <QAbstractTableModel>

namespace mox {

class FieldGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        colFieldName,
        colFieldType,
        colFieldSize,
        colFieldDecimal,
        colFieldIndex,
        colFieldUnique,
        colInternal,
        ColumnCount
    };
    // True for the cells of an internal row (the view draws them greyed).
    static constexpr int InternalRole = Qt::UserRole + 1;

    explicit FieldGridModel(QObject* parent = nullptr);

    // Appends a row with all seven values.
    void AddFieldRow(const QString& name, const QString& type, int size, int decimals, bool index, bool unique,
                     bool internal);
    void addFieldRow(const FieldRow& row);
    // Appends a row with every cell empty; returns its number.
    int appendEmptyRow();
    // Removes a non-internal row; false for an internal row or a bad number.
    bool removeFieldRow(int row);
    bool isInternal(int row) const;

    // The rows as the statements see them: a row nobody has touched yet has
    // no type.
    QList<FieldRow> fieldRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct Line {
        FieldRow field;
        // Added and not changed yet: its cells show empty.
        bool blank = false;
    };
    bool cellEditable(const Line& line, int column) const;
    bool isCheckColumn(int column) const { return column == colFieldIndex || column == colFieldUnique; }

    QList<Line> lines_;
};

} // namespace mox
