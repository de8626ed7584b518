/*
 * Shows a FieldGridModel in a table whose delegate gives each column its own editor and writes
 * back only real changes, so opening and leaving a cell of a blank row leaves it blank. Enter is
 * handled in two places: by the delegate's event filter while a cell editor is open, and by
 * keyPressEvent otherwise; both move on to the next cell. addField and commitEdit flush any open
 * editor into the model before the rows change.
 */
#include "FieldGridView.h"

#include "FieldGridModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <QStyledItemDelegate>

namespace mox {

namespace {

// One editor per kind of cell; Enter ends the cell as Tab does.
class FieldGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        switch (index.column()) {
        case FieldGridModel::colFieldName: {
            auto* edit = new QLineEdit(parent);
            // The same cap the model applies, so the editor never holds more than will be stored.
            edit->setMaxLength(kMaxFieldName);
            // textEdited fires only on typing, not on the setText below, so this does not loop;
            // restoring the cursor keeps it where the user typed rather than at the end.
            QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
                const int cursor = edit->cursorPosition();
                edit->setText(text.toUpper());
                edit->setCursorPosition(cursor);
            });
            return edit;
        }
        case FieldGridModel::colFieldType: {
            auto* box = new QComboBox(parent);
            box->addItems(fieldTypeNames());
            return box;
        }
        case FieldGridModel::colFieldSize:
        case FieldGridModel::colFieldDecimal: {
            auto* spin = new QSpinBox(parent);
            spin->setRange(0, 32767);
            return spin;
        }
        default:
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const QString type = index.data(Qt::EditRole).toString();
            // An untyped row opens on Char; a findText result of -1 falls back to the first item.
            box->setCurrentIndex(std::max(0, box->findText(type.isEmpty() ? FieldTypes::Char : type)));
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            spin->setValue(index.data(Qt::EditRole).toInt());
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QVariant before = index.data(Qt::EditRole);
        QVariant typed;
        if (auto* box = qobject_cast<QComboBox*>(editor))
            typed = box->currentText();
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            typed = spin->value();
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            typed = edit->text();
        // Opening and leaving a cell of an untouched row changes nothing.
        if (!before.isValid() && (typed == QVariant(0) || typed == QVariant(QString())))
            return;
        // Equal values are not written, so an unchanged cell neither clears the blank flag nor
        // signals a change.
        if (typed != before)
            model->setData(index, typed, Qt::EditRole);
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Internal rows take the Disabled colours for text and background, which greys them.
        if (index.data(FieldGridModel::InternalRole).toBool()) {
            option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Disabled, QPalette::Text));
            option->backgroundBrush = option->palette.brush(QPalette::Disabled, QPalette::Window);
        }
    }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto* widget = static_cast<QWidget*>(editor);
                emit commitData(widget);
                // EditNextItem moves to the next cell and opens its editor; returning true keeps
                // the base filter from also handling the key.
                emit closeEditor(widget, QAbstractItemDelegate::EditNextItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }
};

} // namespace

FieldGridView::FieldGridView(FieldGridModel* model, QWidget* parent) : QTableView(parent), model_(model)
{
    setObjectName(QStringLiteral("cxGridFields"));
    setAccessibleName(QStringLiteral("Fields"));
    setModel(model);
    setItemDelegate(new FieldGridDelegate(this));
    // The Internal flag stays in the model for InternalRole and fieldRows but is never shown.
    setColumnHidden(FieldGridModel::colInternal, true);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setSortingEnabled(false);
    setTabKeyNavigation(true);
    // AnyKeyPressed lets typing on a selected cell start editing it.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(FieldGridModel::colFieldName, QHeaderView::Stretch);
    // The small columns fit their captions, so the whole grid fits the window.
    for (int column : {FieldGridModel::colFieldType, FieldGridModel::colFieldSize, FieldGridModel::colFieldDecimal,
                       FieldGridModel::colFieldIndex, FieldGridModel::colFieldUnique})
        horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
}

int FieldGridView::focusedRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

int FieldGridView::addField()
{
    // Stores the open editor first so its text is not lost when the row is appended and focus
    // moves.
    commitEdit();
    const int row = model_->appendEmptyRow();
    const QModelIndex first = model_->index(row, FieldGridModel::colFieldName);
    setCurrentIndex(first);
    scrollTo(first);
    // Opens the name editor straight away, so the new row can be typed into at once.
    edit(first);
    return row;
}

void FieldGridView::commitEdit()
{
    // indexWidget gives the editor open on the current cell, if any; with none, nothing happens.
    if (QWidget* editor = currentIndex().isValid() ? indexWidget(currentIndex()) : nullptr) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void FieldGridView::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on to the next cell, as Tab does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        const QModelIndex next = moveCursor(MoveNext, event->modifiers());
        // At the last cell MoveNext gives no valid index and the focus stays put; the key is
        // accepted either way.
        if (next.isValid())
            setCurrentIndex(next);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace mox
