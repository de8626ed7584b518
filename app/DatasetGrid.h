#pragma once
// An editable grid over a DatasetModel with a navigator bar (first, prior
// page, prior, next, next page, last, insert, delete, edit, post, cancel,
// refresh, bookmark, go to bookmark, filter). The filter is a search box
// whose text the owner's handler searches for in the database; the
// bookmark remembers a row by its key. Every change of a stored row is posted at once; a new row is
// posted when the user posts it or moves off it with data in it, and
// dropped otherwise. The database's refusals, from any operation of the
// model, are shown in the message box under "ERROR" and leave the rows as
// stored.
#include <QVariantList>
#include <QWidget>

#include <functional>

class QAction;
class QLineEdit;
class QTableView;
class QTimer;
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

    // The filter. The handler shows only the rows that contain the text
    // (all rows for an empty text), reopening the model's dataset, and
    // returns false when that failed; without one (the default) the filter
    // is not offered.
    void setFilterHandler(std::function<bool(const QString& text)> handler);
    // Settles the current row, then narrows to the text at once (what Enter
    // in the search box does; typing there applies it after a short pause).
    // False when the row could not be settled or the search failed.
    bool applyFilter(const QString& text);
    // The text the shown rows were narrowed to.
    QString filterText() const { return appliedFilter_; }
    // Forgets the filter without searching: for owners that reopen their
    // dataset on other rows (another table) themselves.
    void resetFilter();
    QLineEdit* filterBox() const { return filterBox_; }

    // Remembers the current row by its key (false when there is none).
    bool setBookmark();
    bool hasBookmark() const { return !bookmarkKey_.isEmpty(); }
    // Settles the current row and makes the bookmarked row current,
    // fetching rows up to it; when the filter leaves it out, the filter is
    // cleared first. False, with a notice, when the row is gone.
    bool gotoBookmark();

    // Enter moves to the next cell, as Tab does, ending the cell's editing.
    void setEnterMovesToNextCell(bool on);

    int currentRow() const;
    // Shows an error of the database; the message box by default.
    std::function<void(const QString& message)> reportError;
    // Asked before the navigator's delete button deletes; unset, it deletes
    // without asking (deleteRow() itself never asks).
    std::function<bool()> confirmDelete;
    // Tells the user something that is not an error (a bookmark whose row is
    // gone); the message box by default.
    std::function<void(const QString& message)> reportNotice;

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
    QAction* actBookmark;
    QAction* actGotoBookmark;
    QAction* actFilter;

private:
    void moveTo(int row);
    int pageRows() const;
    void updateActions();
    void showError(const QString& message);
    void onDatabaseError(const QString& message);
    bool commitEditor();
    void showFilterBox(bool shown);

    DatasetModel* model_ = nullptr;
    QString firstTypedColumn_;
    // Set by a refusal reported while an operation ran.
    bool storeFailed_ = false;
    GridTableView* view_;
    QToolBar* navigator_;
    std::function<bool(const QString&)> filterHandler_;
    QString appliedFilter_;
    QLineEdit* filterBox_;
    QAction* filterBoxAction_;
    QTimer* filterPause_;
    QString bookmarkTable_;
    QVariantList bookmarkKey_;
};

} // namespace mox
