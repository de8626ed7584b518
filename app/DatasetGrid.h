#pragma once
// An editable grid over a DatasetModel with a navigator bar (first, prior
// page, prior, next, next page, last, insert, delete, edit, post, cancel,
// refresh). Every change of a stored row is posted at once; a new row is
// posted when the user posts it or moves off it with data in it, and
// dropped otherwise. The database's refusals, from any operation of the
// model, are shown in the message box under "ERROR" and leave the rows as
// stored.
#include <QWidget>

#include <functional>

class QAction;
class QTableView;
class QToolBar;

namespace mox {

class DatasetModel;
class GridTableView;

class DatasetGrid : public QWidget {
    Q_OBJECT
public:
    explicit DatasetGrid(QWidget* parent = nullptr);

    // The model the grid shows (not owned); nullptr shows nothing.
    void setDatasetModel(DatasetModel* model);
    DatasetModel* datasetModel() const { return model_; }
    QTableView* view() const;
    QToolBar* navigator() const { return navigator_; }
    // The column typing starts in on a new row; the first column when unset
    // or when the dataset has no such column.
    void setFirstTypedColumn(const QString& field) { firstTypedColumn_ = field; }

    // The navigator's operations. Positions refer to the view's current row.
    void first();
    void priorPage();
    void prior();
    void next();
    void nextPage();
    void last();
    // Adds a row (not yet posted; the dataset's afterInsert fills its key)
    // and starts editing it. Returns the row, or -1 on failure.
    int insertRow();
    // Deletes the current row without asking.
    bool deleteRow();
    void edit();
    // Stores the cell being edited and the new row; returns false when the
    // database refused.
    bool post();
    // What moving off the current row does: stores the cell being edited,
    // and the new row when it holds data (a new row without data is
    // dropped). False when the database refused.
    bool leaveRow();
    // Drops the cell being edited and the new row.
    void cancel();
    void refresh();

    int currentRow() const;
    // Shows an error of the database; the message box by default.
    std::function<void(const QString& message)> reportError;

    QAction* actFirst;
    QAction* actPriorPage;
    QAction* actPrior;
    QAction* actNext;
    QAction* actNextPage;
    QAction* actLast;
    QAction* actInsert;
    QAction* actDelete;
    QAction* actEdit;
    QAction* actPost;
    QAction* actCancel;
    QAction* actRefresh;

private:
    void moveTo(int row);
    int pageRows() const;
    void updateActions();
    void showError(const QString& message);
    void onDatabaseError(const QString& message);
    bool commitEditor();

    DatasetModel* model_ = nullptr;
    QString firstTypedColumn_;
    // Set by a refusal reported while an operation ran.
    bool storeFailed_ = false;
    GridTableView* view_;
    QToolBar* navigator_;
};

} // namespace mox
