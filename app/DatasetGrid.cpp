/*
 * Wraps a DatasetModel in a table view with a navigator toolbar whose actions call the grid's
 * methods for moving, editing, filtering and bookmarks. Before filtering, inserting or jumping to
 * a bookmark, leaveRow() commits the open cell editor and settles the model's pending row. A write
 * the model refuses arrives through its databaseError signal, which flags the failure for the
 * caller and queues the message box. Filtering is delegated to a handler the owner sets, and a
 * bookmark remembers a table name and a row key.
 */
#include "DatasetGrid.h"

#include "DatasetModel.h"
#include "MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace mox {

// The view, with the editor handling the navigator's post and cancel need.
class GridTableView : public QTableView {
public:
    using QTableView::QTableView;

    QWidget* openEditor() const { return currentIndex().isValid() ? indexWidget(currentIndex()) : nullptr; }

    void commitOpenEditor()
    {
        if (QWidget* editor = openEditor()) {
            // commitData writes the editor's value through the delegate's setModelData before the
            // editor goes. NoHint avoids any cursor move.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

    void discardOpenEditor()
    {
        if (QWidget* editor = openEditor())
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }

    bool enterMovesToNextCell = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Outside editing, Enter moves on instead of reaching QTableView's own key handling. In
        // the editing state the key takes the default path.
        if (enterMovesToNextCell && enter && state() != EditingState && currentIndex().isValid()) {
            moveToNextCell();
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // The cell editor ends on Enter with SubmitModelCache.
        if (enterMovesToNextCell && hint == QAbstractItemDelegate::SubmitModelCache) {
            // Closing with NoHint in place of SubmitModelCache and then moving is what makes Enter
            // in an editor advance, just as Enter outside one does.
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            moveToNextCell();
            return;
        }
        QTableView::closeEditor(editor, hint);
    }

private:
    void moveToNextCell()
    {
        // When there is no valid index the cursor stays where it is.
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid())
            setCurrentIndex(next);
    }
};

// Shows CHAR values without their blank padding while editing and stores
// only real changes; a refused change reaches the grid through the model's
// error signal.
class DatasetGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant value = index.data(Qt::EditRole);
        const QByteArray property = editor->metaObject()->userProperty().name();
        // The text is trimmed at both ends and set through the editor's user property. Other
        // types, and editors without such a property, take the default path.
        if (value.typeId() == QMetaType::QString && !property.isEmpty())
            editor->setProperty(property.constData(), value.toString().trimmed());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QByteArray property = editor->metaObject()->userProperty().name();
        // Without a user property there is no value to read, so nothing is stored.
        if (property.isEmpty())
            return;
        const QVariant typed = editor->property(property.constData());
        const QVariant stored = index.data(Qt::EditRole);
        // Example: stored "abc   " and typed "abc" count as unchanged, so nothing is written. On a
        // null cell an empty editor also counts as unchanged, so opening and leaving it does not
        // store an empty string.
        const bool unchanged = typed.typeId() == QMetaType::QString
            ? (stored.isNull() ? typed.toString().isEmpty() : typed.toString() == stored.toString().trimmed())
            : typed == stored;
        if (!unchanged)
            model->setData(index, typed, Qt::EditRole);
    }
};

namespace {

// The busy cursor while rows are read: a filter, or fetching to the end of
// a long list, takes a moment.
class BusyCursor {
public:
    // Override cursors stack, so the destructor's restore undoes exactly this one, even when the
    // scope is left by an exception.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QAction* AddNavigatorAction(QToolBar* bar, QStyle::StandardPixmap icon, const QString& text, const QString& tip)
{
    QAction* action = bar->addAction(bar->style()->standardIcon(icon), text);
    action->setToolTip(tip);
    return action;
}

} // namespace

DatasetGrid::DatasetGrid(QWidget* parent)
    : QWidget(parent), view_(new GridTableView(this)), navigator_(new QToolBar(this))
{
    // The default error reporter shows a message box; showError does nothing once it is emptied.
    reportError = [](const QString& message) {
        ShowMessageBox(QString(), QStringLiteral("ERROR"), message, MsgButton::Ok, MsgIcon::Information,
                       MsgDefault::First);
    };

    navigator_->setObjectName(QStringLiteral("navigator"));
    view_->setObjectName(QStringLiteral("view"));
    navigator_->setIconSize(QSize(16, 16));
    navigator_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    actFirst = AddNavigatorAction(navigator_, QStyle::SP_MediaSkipBackward, tr("First"), tr("First record"));
    actPriorPage = AddNavigatorAction(navigator_, QStyle::SP_MediaSeekBackward, tr("Prior page"), tr("Prior page"));
    actPrior = AddNavigatorAction(navigator_, QStyle::SP_ArrowLeft, tr("Prior"), tr("Prior record"));
    actNext = AddNavigatorAction(navigator_, QStyle::SP_ArrowRight, tr("Next"), tr("Next record"));
    actNextPage = AddNavigatorAction(navigator_, QStyle::SP_MediaSeekForward, tr("Next page"), tr("Next page"));
    actLast = AddNavigatorAction(navigator_, QStyle::SP_MediaSkipForward, tr("Last"), tr("Last record"));
    navigator_->addSeparator();
    actInsert = AddNavigatorAction(navigator_, QStyle::SP_FileDialogNewFolder, tr("Insert"), tr("Insert record"));
    actDelete = AddNavigatorAction(navigator_, QStyle::SP_TrashIcon, tr("Delete"), tr("Delete record"));
    actEdit = AddNavigatorAction(navigator_, QStyle::SP_FileDialogDetailedView, tr("Edit"), tr("Edit record"));
    actPost = AddNavigatorAction(navigator_, QStyle::SP_DialogApplyButton, tr("Post"), tr("Post edit"));
    actCancel = AddNavigatorAction(navigator_, QStyle::SP_DialogCancelButton, tr("Cancel"), tr("Cancel edit"));
    actRefresh = AddNavigatorAction(navigator_, QStyle::SP_BrowserReload, tr("Refresh"), tr("Refresh data"));

    connect(actFirst, &QAction::triggered, this, &DatasetGrid::first);
    connect(actPriorPage, &QAction::triggered, this, &DatasetGrid::priorPage);
    connect(actPrior, &QAction::triggered, this, &DatasetGrid::prior);
    connect(actNext, &QAction::triggered, this, &DatasetGrid::next);
    connect(actNextPage, &QAction::triggered, this, &DatasetGrid::nextPage);
    connect(actLast, &QAction::triggered, this, &DatasetGrid::last);
    connect(actInsert, &QAction::triggered, this, [this] { insertRow(); });
    connect(actDelete, &QAction::triggered, this, [this] {
        // Deleting needs a current row. Without a confirmDelete callback it deletes without
        // asking.
        if (currentRow() >= 0 && (!confirmDelete || confirmDelete()))
            deleteRow();
    });
    connect(actEdit, &QAction::triggered, this, &DatasetGrid::edit);
    connect(actPost, &QAction::triggered, this, [this] { post(); });
    connect(actCancel, &QAction::triggered, this, &DatasetGrid::cancel);
    connect(actRefresh, &QAction::triggered, this, &DatasetGrid::refresh);

    navigator_->addSeparator();
    actBookmark = AddNavigatorAction(navigator_, QStyle::SP_DialogYesButton, tr("Bookmark"), tr("Save bookmark"));
    actGotoBookmark =
        AddNavigatorAction(navigator_, QStyle::SP_DialogNoButton, tr("Go to bookmark"), tr("Go to bookmark"));
    actFilter = AddNavigatorAction(navigator_, QStyle::SP_FileDialogContentsView, tr("Filter"), tr("Filter data"));
    actFilter->setCheckable(true);
    filterBox_ = new QLineEdit(navigator_);
    filterBox_->setObjectName(QStringLiteral("edtFilter"));
    filterBox_->setAccessibleName(tr("Filter"));
    filterBox_->setPlaceholderText(tr("Filter: address or any text"));
    filterBox_->setClearButtonEnabled(true);
    filterBox_->setMaximumWidth(260);
    filterBoxAction_ = navigator_->addWidget(filterBox_);
    filterPause_ = new QTimer(this);
    filterPause_->setSingleShot(true);
    filterPause_->setInterval(300);
    connect(actBookmark, &QAction::triggered, this, [this] { setBookmark(); });
    connect(actGotoBookmark, &QAction::triggered, this, [this] { gotoBookmark(); });
    connect(actFilter, &QAction::toggled, this, &DatasetGrid::showFilterBox);
    // Each edit restarts the single-shot 300 ms pause, so fast typing gives one search, 300 ms
    // after the last key.
    connect(filterBox_, &QLineEdit::textEdited, filterPause_, qOverload<>(&QTimer::start));
    // The clear button changes the text without textEdited.
    connect(filterBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && !appliedFilter_.isEmpty())
            filterPause_->start();
    });
    connect(filterPause_, &QTimer::timeout, this, [this] { applyFilter(filterBox_->text()); });
    connect(filterBox_, &QLineEdit::returnPressed, this, [this] {
        // Return searches at once, and the pause is stopped so the same text is not searched a
        // second time.
        filterPause_->stop();
        applyFilter(filterBox_->text());
    });
    reportNotice = [](const QString& message) {
        ShowMessageBox(QString(), QString(), message, MsgButton::Ok, MsgIcon::Information, MsgDefault::First);
    };

    view_->setItemDelegate(new DatasetGridDelegate(this));
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setAlternatingRowColors(true);
    // With AnyKeyPressed, typing on a cell starts editing it with that key.
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 8);
    view_->horizontalHeader()->setHighlightSections(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(navigator_);
    layout->addWidget(view_, 1);
    // The grid starts with the filter box hidden and every action set for the state with no model.
    showFilterBox(false);
    updateActions();
}

QTableView* DatasetGrid::view() const
{
    return view_;
}

void DatasetGrid::setDatasetModel(DatasetModel* model)
{
    // This drops only this grid's connections to the old model.
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    view_->setModel(model);
    if (model_) {
        connect(model_, &QAbstractItemModel::modelReset, this, &DatasetGrid::updateActions);
        connect(model_, &QAbstractItemModel::rowsInserted, this, &DatasetGrid::updateActions);
        connect(model_, &QAbstractItemModel::rowsRemoved, this, &DatasetGrid::updateActions);
        connect(model_, &DatasetModel::databaseError, this, &DatasetGrid::onDatabaseError);
        // Moving off a new row stores it when it was filled in, drops it
        // otherwise. The view has committed its editor by then.
        connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current, const QModelIndex& previous) {
                    const int pending = model_ ? model_->pendingRow() : -1;
                    // The pending row is settled only when the cursor leaves that row for another
                    // one; moving between its cells keeps it pending.
                    if (pending >= 0 && previous.row() == pending && current.row() != pending)
                        model_->settlePendingRow();
                });
    }
    updateActions();
}

void DatasetGrid::onDatabaseError(const QString& message)
{
    // The flag is set at once, not queued, so commitEditor() sees it as soon as the write returns.
    storeFailed_ = true;
    // The error may arise inside the view's own handling (an editor
    // closing, a scroll): show the box once that is over.
    QMetaObject::invokeMethod(this, [this, message] { showError(message); }, Qt::QueuedConnection);
}

int DatasetGrid::currentRow() const
{
    return view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
}

void DatasetGrid::updateActions()
{
    // A model with no columns counts as having no dataset open. Every navigator action follows
    // that, the filter box's action included, and then the bookmark and filter ones are adjusted.
    const bool open = model_ && model_->columnCount() > 0;
    for (QAction* action : navigator_->actions())
        action->setEnabled(open);
    actGotoBookmark->setEnabled(open && hasBookmark());
    // A filter whose search failed leaves nothing open; it can still be
    // changed or cleared.
    const bool filtering = filterHandler_ && (open || !appliedFilter_.isEmpty());
    actFilter->setVisible(bool(filterHandler_));
    actFilter->setEnabled(filtering);
    filterBoxAction_->setEnabled(filtering);
}

void DatasetGrid::setFilterHandler(std::function<bool(const QString& text)> handler)
{
    filterHandler_ = std::move(handler);
    // Unchecking emits toggled, which hides the filter box through showFilterBox.
    if (!filterHandler_)
        actFilter->setChecked(false);
    updateActions();
}

void DatasetGrid::showFilterBox(bool shown)
{
    filterBoxAction_->setVisible(shown);
    if (shown) {
        filterBox_->setFocus();
    } else {
        filterPause_->stop();
        // Hiding the box also drops the filter in force, by searching with empty text.
        if (!appliedFilter_.isEmpty())
            applyFilter(QString());
    }
}

bool DatasetGrid::applyFilter(const QString& text)
{
    if (filterBox_->text() != text)
        filterBox_->setText(text);
    filterPause_->stop();
    if (!filterHandler_ || !model_)
        return false;
    // Filter text set from code shows the box too. The signal blocker keeps showFilterBox, with
    // its focus move, from running.
    if (!text.isEmpty() && !actFilter->isChecked()) {
        const QSignalBlocker quiet(actFilter);
        actFilter->setChecked(true);
        filterBoxAction_->setVisible(true);
    }
    const bool open = model_->columnCount() > 0;
    // Enter after the pause already searched: the rows shown are the answer.
    if (open && text == appliedFilter_)
        return true;
    // Edits go to the table before the rows are read again.
    if (open && !leaveRow())
        return false;
    // The text is stored before the search, so a failed search is still the filter in force and
    // updateActions keeps the filter controls usable.
    appliedFilter_ = text;
    const BusyCursor busy;
    const bool found = filterHandler_(text);
    // A successful search puts the cursor on its first row.
    if (found && model_->rowCount() > 0)
        moveTo(0);
    updateActions();
    return found;
}

void DatasetGrid::resetFilter()
{
    filterPause_->stop();
    // The applied filter is cleared before the box, so the box's textChanged sees no filter in
    // force and starts no search.
    appliedFilter_.clear();
    filterBox_->clear();
    updateActions();
}

bool DatasetGrid::setBookmark()
{
    const int row = currentRow();
    if (!model_ || row < 0)
        return false;
    const QVariantList key = model_->keyOf(row);
    // A row with no key could not be found again, so no bookmark is set.
    if (key.isEmpty())
        return false;
    bookmarkTable_ = model_->dataset().updateTable();
    bookmarkKey_ = key;
    updateActions();
    return true;
}

bool DatasetGrid::gotoBookmark()
{
    if (!model_ || !hasBookmark() || model_->columnCount() == 0 || !leaveRow())
        return false;
    int row = -1;
    // The key only means something in the table it came from, and the table names compare
    // case-insensitively.
    if (model_->dataset().updateTable().compare(bookmarkTable_, Qt::CaseInsensitive) == 0) {
        const BusyCursor busy;
        row = model_->findKey(bookmarkKey_);
        // If the row is not found while a filter is applied, the filter is cleared and the key
        // looked up once more in the full list.
        if (row < 0 && !appliedFilter_.isEmpty() && applyFilter(QString()))
            row = model_->findKey(bookmarkKey_);
    }
    if (row < 0) {
        if (reportNotice)
            reportNotice(tr("The bookmarked row is no longer in the list."));
        return false;
    }
    moveTo(row);
    return true;
}

void DatasetGrid::setEnterMovesToNextCell(bool on)
{
    view_->enterMovesToNextCell = on;
}

void DatasetGrid::showError(const QString& message)
{
    if (reportError)
        reportError(message);
}

int DatasetGrid::pageRows() const
{
    const int rowHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
    // This counts the whole rows that fit the viewport, at least one: 300 px at 25 px per row
    // gives 12.
    return std::max(1, view_->viewport()->height() / rowHeight);
}

void DatasetGrid::moveTo(int row)
{
    if (!model_ || model_->columnCount() == 0)
        return;
    // Rows past the fetched ones arrive first.
    while (row >= model_->rowCount() && model_->canFetchMore({}))
        model_->fetchMore({});
    row = std::clamp(row, 0, model_->rowCount() - 1);
    if (row < 0)
        return;
    // The current column is kept, or column 0 when there is no current cell.
    const int column = std::max(0, view_->currentIndex().column());
    const QModelIndex target = model_->index(row, column);
    view_->setCurrentIndex(target);
    view_->scrollTo(target);
}

void DatasetGrid::first()
{
    moveTo(0);
}

void DatasetGrid::priorPage()
{
    // Example: from row 5 with 12 rows a page, -7 is passed and moveTo clamps it to row 0.
    // nextPage from row 30 asks for row 42, fetching more rows if needed, and stops at the last
    // row.
    moveTo(std::max(0, currentRow()) - pageRows());
}

void DatasetGrid::prior()
{
    moveTo(std::max(0, currentRow() - 1));
}

void DatasetGrid::next()
{
    moveTo(currentRow() + 1);
}

void DatasetGrid::nextPage()
{
    moveTo(std::max(0, currentRow()) + pageRows());
}

void DatasetGrid::last()
{
    if (!model_)
        return;
    // One fetch and one announcement for all the rest.
    const BusyCursor busy;
    // All rows are fetched in one call instead of moveTo's step-by-step fetching.
    model_->fetchAllRows();
    moveTo(model_->rowCount() - 1);
}

int DatasetGrid::insertRow()
{
    // A pending row is settled first, and if that fails no row is inserted.
    if (!model_ || model_->columnCount() == 0 || !leaveRow())
        return -1;
    int row = -1;
    {
        const BusyCursor busy;
        row = model_->insertPendingRow();
    }
    if (row < 0)
        return -1;
    // Editing starts in firstTypedColumn_ when it is set. An unknown name gives -1, which falls
    // back to column 0.
    const int typedColumn = firstTypedColumn_.isEmpty() ? 0 : model_->dataset().fieldIndex(firstTypedColumn_);
    const QModelIndex target = model_->index(row, std::max(0, typedColumn));
    view_->setCurrentIndex(target);
    view_->scrollTo(target);
    view_->edit(target);
    return row;
}

bool DatasetGrid::deleteRow()
{
    const int row = currentRow();
    if (!model_ || row < 0)
        return false;
    // The editor is closed unsaved, so its value is not committed into a row that is about to go.
    view_->discardOpenEditor();
    if (!model_->deleteRow(row))
        return false;
    // The cursor stays at the same row position, or moves to the last row when the deleted row was
    // last.
    if (model_->rowCount() > 0)
        moveTo(std::min(row, model_->rowCount() - 1));
    return true;
}

void DatasetGrid::edit()
{
    if (view_->currentIndex().isValid())
        view_->edit(view_->currentIndex());
}

bool DatasetGrid::commitEditor()
{
    // The flag is cleared first so only a failure raised by this commit counts.
    storeFailed_ = false;
    view_->commitOpenEditor();
    return !storeFailed_;
}

bool DatasetGrid::post()
{
    // Returns false when the commit was refused or when the model refuses to post the pending row.
    return commitEditor() && (!model_ || model_->postPendingRow());
}

bool DatasetGrid::leaveRow()
{
    return commitEditor() && (!model_ || model_->settlePendingRow());
}

void DatasetGrid::cancel()
{
    view_->discardOpenEditor();
    // Drops both the open edit and a row inserted but not yet stored.
    if (model_)
        model_->discardPendingRow();
}

void DatasetGrid::refresh()
{
    if (!model_ || model_->columnCount() == 0)
        return;
    // An open edit is dropped, not stored, before the rows are read again.
    view_->discardOpenEditor();
    const int row = currentRow();
    const int column = std::max(0, view_->currentIndex().column());
    if (!model_->refresh())
        return;
    if (row >= 0 && model_->rowCount() > 0) {
        // Setting row 0 in the old column first gives moveTo a current column to keep when it
        // returns to the old row position.
        view_->setCurrentIndex(model_->index(0, column));
        moveTo(row);
    }
}

} // namespace mox
