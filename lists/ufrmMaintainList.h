#pragma once
// The list maintenance window: choose a list table, browse its rows in
// address order (fetched as the grid scrolls), narrow them with the
// navigator's filter, and add, change and delete rows by hand. The grid is
// rebuilt for every table chosen. What it runs is MaintainedList.
#include "DefaultModal.h"

#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

namespace mox {

class DatasetGrid;
class MaintainedList;
class TdmFIB;

class TfrmMaintainList : public TfrmDefaultModal {
    Q_OBJECT
public:
    explicit TfrmMaintainList(TdmFIB& dm, QWidget* parent = nullptr);
    ~TfrmMaintainList() override;

    MaintainedList& emails() const { return *fibEmails_; }

    QLabel* lblemlTable;
    QComboBox* edtemlTable;
    QPushButton* btnNew;
    QPushButton* btnCancel;
    QPushButton* btnSave;
    QPushButton* btnDelete;
    DatasetGrid* gridEmails;

    // Fills the table choice and shows the first table.
    void FormCreate();
    // Shows the table chosen: the row being edited in the table shown so
    // far is stored first; when the database refuses it, the refusal is
    // shown and the choice goes back to that table with the edit kept.
    void edtemlTablePropertiesChange();
    void btnNewClick();
    void btnCancelClick();
    void btnSaveClick();
    // Asks first; No keeps the row. The navigator's delete button asks too.
    void btnDeleteClick();

    // Every way of closing stores the row being edited first; when the
    // database refuses it, the refusal is shown and the window stays open
    // (Cancel drops the edit).
    void done(int result) override;

private:
    void enableButtons(bool open);
    static bool mayDeleteEmail();
    void layOutGrid();

    MaintainedList* fibEmails_;
    // The table the grid shows, as chosen.
    QString shownTable_;
};

} // namespace mox
