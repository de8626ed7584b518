#pragma once
// The alteration designer: the present columns of a list table, read-only,
// in the designers' field grid, with new fields appended below them;
// "Alter table" adds the new fields and the indexes asked for.
#include "DefaultModal.h"

#include <memory>

class QLabel;
class QPushButton;

namespace mox {

class FieldGridModel;
class FieldGridView;
class TableDesign;
class TdmFIB;

class TfrmAlterTable : public TfrmDefaultModal {
    Q_OBJECT
public:
    TfrmAlterTable(TdmFIB& dm, const QString& tableName, QWidget* parent = nullptr);
    ~TfrmAlterTable() override;

    const QString TableName;

    QLabel* lblTableName;
    FieldGridModel* fields;
    FieldGridView* cxGridFields;
    QPushButton* btnAddField;
    QPushButton* btnRemove;
    QPushButton* cxButton1;

    // Loads the present structure; runs once, on the first paint.
    void FormPaint();
    bool altered() const { return altered_; }

    void btnAddFieldClick();
    void btnRemoveClick();
    void cxButton1Click();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<TableDesign> design_;
    bool loaded_ = false;
    bool altered_ = false;
};

} // namespace mox
