#pragma once
// The list table designer: the user names a new list table and describes
// its fields in a grid that starts with the five fixed rows; "Create Table"
// makes the missing domains, the table with its key, and its indexes.
#include "DefaultModal.h"

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace mox {

class FieldGridModel;
class FieldGridView;
class TableDesign;
class TdmFIB;

class TfrmCreateTable : public TfrmDefaultModal {
    Q_OBJECT
public:
    explicit TfrmCreateTable(TdmFIB& dm, QWidget* parent = nullptr);
    ~TfrmCreateTable() override;

    // "EML" + the typed name once the table was created.
    const std::optional<QString>& createdTable() const { return createdTable_; }

    QLabel* lblTableName;
    QLineEdit* edtTableName;
    FieldGridModel* fields;
    FieldGridView* cxGridFields;
    QPushButton* btnAddField;
    QPushButton* btnRemove;
    QPushButton* btnCreateTable;

    void btnAddFieldClick();
    void btnRemoveClick();
    void btnCreateTableClick();

private:
    void FormCreate();

    std::unique_ptr<TableDesign> design_;
    std::optional<QString> createdTable_;
};

} // namespace mox
