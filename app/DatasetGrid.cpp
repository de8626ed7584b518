#include "DatasetGrid.h"

#include "DatasetModel.h"
#include "FbApi.h"
#include "MessageBox.h"

#include <QAction>
#include <QHeaderView>
#include <QMetaProperty>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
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
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

    void discardOpenEditor()
    {
        if (QWidget* editor = openEditor())
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
};

// Shows CHAR values without their blank padding while editing, stores only
// real changes, and turns a refused change into a message instead of an
// exception escaping into the view.
class DatasetGridDelegate : public QStyledItemDelegate {
public:
    explicit DatasetGridDelegate(DatasetGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    bool lastStoreFailed = false;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant value = index.data(Qt::EditRole);
        const QByteArray property = editor->metaObject()->userProperty().name();
        if (value.typeId() == QMetaType::QString && !property.isEmpty())
            editor->setProperty(property.constData(), value.toString().trimmed());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QByteArray property = editor->metaObject()->userProperty().name();
        if (property.isEmpty())
            return;
        const QVariant typed = editor->property(property.constData());
        const QVariant stored = index.data(Qt::EditRole);
        const bool unchanged = typed.typeId() == QMetaType::QString
            ? (stored.isNull() ? typed.toString().isEmpty() : typed.toString() == stored.toString().trimmed())
            : typed == stored;
        if (unchanged)
            return;
        auto* self = const_cast<DatasetGridDelegate*>(this);
        self->lastStoreFailed = false;
        try {
            model->setData(index, typed, Qt::EditRole);
        } catch (const DatabaseError& e) {
            self->lastStoreFailed = true;
            reportLater(e.message());
        } catch (const std::exception& e) {
            self->lastStoreFailed = true;
            reportLater(QString::fromUtf8(e.what()));
        }
    }

private:
    // The editor is closing inside the view's focus handling: show the box
    // once that is over.
    void reportLater(const QString& message) const
    {
        QPointer<DatasetGrid> grid(grid_);
        QMetaObject::invokeMethod(
            grid_, [grid, message] { if (grid) grid->showError(message); }, Qt::QueuedConnection);
    }

    DatasetGrid* grid_;
};

namespace {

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
    reportError = [](const QString& message) {
        ShowMessageBox(QString(), QStringLiteral("ERROR"), message, MsgButton::Ok, MsgIcon::Information,
                       MsgDefault::First);
    };

    navigator_->setObjectName(QStringLiteral("navigator"));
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
    connect(actDelete, &QAction::triggered, this, [this] { deleteRow(); });
    connect(actEdit, &QAction::triggered, this, &DatasetGrid::edit);
    connect(actPost, &QAction::triggered, this, [this] { post(); });
    connect(actCancel, &QAction::triggered, this, &DatasetGrid::cancel);
    connect(actRefresh, &QAction::triggered, this, &DatasetGrid::refresh);

    view_->setItemDelegate(new DatasetGridDelegate(this));
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setAlternatingRowColors(true);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 8);
    view_->horizontalHeader()->setHighlightSections(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(navigator_);
    layout->addWidget(view_, 1);
    updateActions();
}

QTableView* DatasetGrid::view() const
{
    return view_;
}

void DatasetGrid::setDatasetModel(DatasetModel* model)
{
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    view_->setModel(model);
    if (model_) {
        connect(model_, &QAbstractItemModel::modelReset, this, &DatasetGrid::updateActions);
        connect(model_, &QAbstractItemModel::rowsInserted, this, &DatasetGrid::updateActions);
        connect(model_, &QAbstractItemModel::rowsRemoved, this, &DatasetGrid::updateActions);
    }
    updateActions();
}

int DatasetGrid::currentRow() const
{
    return view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
}

void DatasetGrid::updateActions()
{
    const bool open = model_ && model_->columnCount() > 0;
    for (QAction* action : navigator_->actions())
        action->setEnabled(open);
}

void DatasetGrid::showError(const QString& message)
{
    if (reportError)
        reportError(message);
}

int DatasetGrid::pageRows() const
{
    const int rowHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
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
    while (model_->canFetchMore({}))
        model_->fetchMore({});
    moveTo(model_->rowCount() - 1);
}

int DatasetGrid::insertRow()
{
    if (!model_ || model_->columnCount() == 0 || !post())
        return -1;
    int row = -1;
    try {
        row = model_->appendRow();
    } catch (const DatabaseError& e) {
        showError(e.message());
        return -1;
    }
    // Typing starts in the address, the column a new subscriber needs first.
    const int emailColumn = model_->dataset().fieldIndex(QStringLiteral("EMAIL"));
    const QModelIndex target = model_->index(row, std::max(0, emailColumn));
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
    view_->discardOpenEditor();
    try {
        if (!model_->deleteRow(row))
            return false;
    } catch (const DatabaseError& e) {
        showError(e.message());
        return false;
    }
    if (model_->rowCount() > 0)
        moveTo(std::min(row, model_->rowCount() - 1));
    return true;
}

void DatasetGrid::edit()
{
    if (view_->currentIndex().isValid())
        view_->edit(view_->currentIndex());
}

bool DatasetGrid::post()
{
    auto* delegate = static_cast<DatasetGridDelegate*>(view_->itemDelegate());
    delegate->lastStoreFailed = false;
    view_->commitOpenEditor();
    return !delegate->lastStoreFailed;
}

void DatasetGrid::cancel()
{
    view_->discardOpenEditor();
}

void DatasetGrid::refresh()
{
    if (!model_ || model_->columnCount() == 0)
        return;
    view_->discardOpenEditor();
    const int row = currentRow();
    const int column = std::max(0, view_->currentIndex().column());
    try {
        model_->refresh();
    } catch (const DatabaseError& e) {
        showError(e.message());
        return;
    }
    if (row >= 0 && model_->rowCount() > 0) {
        view_->setCurrentIndex(model_->index(0, column));
        moveTo(row);
    }
}

} // namespace mox
