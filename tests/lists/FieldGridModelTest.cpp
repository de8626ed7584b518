// The field grid's rules: which cells can be edited, the defaults a changed
// row gets, and what the rows hand to the statements.
#include "FieldGridModel.h"

#include <gtest/gtest.h>

using namespace mox;
using Col = FieldGridModel::Column;

namespace {

class FieldGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const FieldRow& row : defaultFieldRows())
            model.addFieldRow(row);
    }
    QModelIndex cell(int row, int column) const { return model.index(row, column); }
    bool editable(int row, int column) const
    {
        return model.flags(cell(row, column)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    }
    bool set(int row, int column, const QVariant& value)
    {
        const bool check = column == Col::colFieldIndex || column == Col::colFieldUnique;
        return model.setData(cell(row, column), check ? QVariant(value.toBool() ? Qt::Checked : Qt::Unchecked) : value,
                             check ? Qt::CheckStateRole : Qt::EditRole);
    }

    FieldGridModel model;
};

TEST_F(FieldGrid, InternalRowsCannotBeEditedOrRemoved)
{
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < Col::ColumnCount; ++column) {
            EXPECT_FALSE(editable(row, column)) << row << "/" << column;
            EXPECT_FALSE(set(row, column, column == Col::colFieldName ? QVariant("X") : QVariant(1)));
        }
        EXPECT_FALSE(model.removeFieldRow(row));
    }
    EXPECT_EQ(model.fieldRows(), defaultFieldRows());
    EXPECT_EQ(model.headerData(Col::colFieldType, Qt::Horizontal).toString(), "Field Type");
    EXPECT_EQ(model.headerData(Col::colFieldDecimal, Qt::Horizontal).toString(), "Decimals");
}

TEST_F(FieldGrid, CellsOfANewRowAreEditableWhereItsTypeUsesThem)
{
    const int row = model.appendEmptyRow();
    struct Case {
        QString type;
        bool size, decimals, index;
    } cases[] = {
        {FieldTypes::Char, true, false, true},     {FieldTypes::Decimal, true, true, true},
        {FieldTypes::Integer, false, false, true}, {FieldTypes::Date, false, false, true},
        {FieldTypes::DateTime, false, false, true}, {FieldTypes::Boolean, false, false, true},
        {FieldTypes::Memo, false, false, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(set(row, Col::colFieldType, c.type));
        EXPECT_TRUE(editable(row, Col::colFieldName)) << c.type.toStdString();
        EXPECT_EQ(editable(row, Col::colFieldSize), c.size) << c.type.toStdString();
        EXPECT_EQ(editable(row, Col::colFieldDecimal), c.decimals) << c.type.toStdString();
        EXPECT_EQ(editable(row, Col::colFieldIndex), c.index) << c.type.toStdString();
        EXPECT_EQ(editable(row, Col::colFieldUnique), c.index) << c.type.toStdString();
        EXPECT_FALSE(editable(row, Col::colInternal));
    }
    EXPECT_FALSE(set(row, Col::colFieldType, "Text")); // the fixed list only
}

TEST_F(FieldGrid, AChangedRowGetsItsDefaultsAndAnUntouchedOneHasNoType)
{
    const int row = model.appendEmptyRow();
    EXPECT_FALSE(model.data(cell(row, Col::colFieldSize)).isValid()); // shown empty
    EXPECT_EQ(model.fieldRows().at(row), FieldRow{}); // refused later as nameless and typeless

    ASSERT_TRUE(set(row, Col::colFieldName, " city of birth and the rest of a much too long name "));
    FieldRow f = model.fieldRows().at(row);
    EXPECT_EQ(f.name, QString("CITY OF BIRTH AND THE REST OF ")); // upper case, 30 characters
    EXPECT_EQ(f.type, FieldTypes::Char);
    EXPECT_EQ(model.data(cell(row, Col::colFieldSize)).toInt(), 0);
    EXPECT_EQ(model.data(cell(row, Col::colFieldIndex), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    ASSERT_TRUE(set(row, Col::colFieldSize, ""));
    EXPECT_EQ(model.fieldRows().at(row).size, 0);
    ASSERT_TRUE(set(row, Col::colFieldSize, 25));
    EXPECT_FALSE(set(row, Col::colFieldSize, "twelve"));
    EXPECT_EQ(model.fieldRows().at(row).size, 25);
}

TEST_F(FieldGrid, AMemoRowNeverKeepsAnIndex)
{
    const int row = model.appendEmptyRow();
    set(row, Col::colFieldName, "NOTE");
    ASSERT_TRUE(set(row, Col::colFieldIndex, true));
    ASSERT_TRUE(set(row, Col::colFieldUnique, true));
    ASSERT_TRUE(set(row, Col::colFieldType, FieldTypes::Memo));
    EXPECT_FALSE(model.fieldRows().at(row).index);
    EXPECT_FALSE(model.fieldRows().at(row).unique);
    EXPECT_FALSE(set(row, Col::colFieldIndex, true));
    EXPECT_FALSE(model.fieldRows().at(row).index);

    EXPECT_TRUE(model.removeFieldRow(row));
    EXPECT_EQ(model.rowCount(), 5);
}

} // namespace
