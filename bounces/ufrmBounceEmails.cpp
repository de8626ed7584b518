/*
 * Builds the register window around a BounceRegister it owns. The grid shows the register's model.
 * FormCreate opens the register, then hides, orders and sizes the columns. Delete removes the
 * focused row through the register and moves the focus to a neighbouring row. done() clears the
 * current index and closes the register before the dialog ends. The long-text column gets a
 * delegate that shows the full report line in a read-only box and never writes it back.
 */
#include "ufrmBounceEmails.h"

#include "BounceRegister.h"
#include "MessageBox.h"
#include "SettingsLayout.h"

#include "Dataset.h"
#include "DatasetModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace mox {

namespace {

// The report line that named an address: shown in its cell, opened (by a
// double-click or F2) in a read-only text box with a vertical scroll bar.
class LongTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Opens only on the long-text column, since that is the only column the model flags as
    // editable.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* viewer = new QPlainTextEdit(parent);
        viewer->setReadOnly(true);
        viewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        viewer->setAccessibleName(QStringLiteral("Bounce Original Text"));
        return viewer;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The whole EditRole text is shown here, where the cell shows it on one line because word
        // wrap is off.
        static_cast<QPlainTextEdit*>(editor)->setPlainText(index.data(Qt::EditRole).toString());
    }

    // Left empty so that closing the viewer never writes to the model.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override
    {
        // Taller than the row, so that more than one line shows.
        QRect area = option.rect;
        // For example, with a font line height of 16 pixels, the box is at least 80 pixels high
        // even when the row is 24.
        area.setHeight(std::max(area.height(), option.fontMetrics.height() * 5));
        editor->setGeometry(area);
    }
};

} // namespace

// register_ is built first because buildForm binds the grid to its model; FormCreate comes last
// because it needs the grid.
TfrmBounceEmails::TfrmBounceEmails(TdmFIB& dm, QWidget* parent)
    : TfrmDefaultModal(parent), register_(std::make_unique<BounceRegister>(dm))
{
    setObjectName(QStringLiteral("frmBounceEmails"));
    setWindowTitle(QStringLiteral("Bounced Email List"));
    AddHeading(this, QStringLiteral("Bounced Email List"));
    buildForm();
    FormCreate();
}

TfrmBounceEmails::~TfrmBounceEmails()
{
    // The grid goes before the register whose model it shows.
    delete cxGridBounce;
}

void TfrmBounceEmails::buildForm()
{
    cxGridBounce = new QTableView;
    cxGridBounce->setObjectName(QStringLiteral("cxGridBounce"));
    cxGridBounce->setAccessibleName(QStringLiteral("Bounced email addresses"));
    cxGridBounce->setModel(&register_->model());
    cxGridBounce->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridBounce->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing searches the focused column; only the long text opens, to be
    // read.
    cxGridBounce->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    cxGridBounce->verticalHeader()->hide();
    cxGridBounce->horizontalHeader()->setStretchLastSection(true);
    cxGridBounce->setWordWrap(false);

    btnDelete = NewWindowButton("btnDelete", QStringLiteral("&Delete"));
    btnClose = NewWindowButton("btnClose", QStringLiteral("&Close (esc)"));
    connect(btnDelete, &QPushButton::clicked, this, &TfrmBounceEmails::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmBounceEmails::btnCloseClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    // The layout is set on pnlForm, the panel the base window provides.
    auto* body = new QVBoxLayout(pnlForm);
    body->setContentsMargins(12, 10, 12, 10);
    body->addWidget(cxGridBounce, 1);
    body->addLayout(buttons);
    resize(760, 460);
}

void TfrmBounceEmails::FormCreate()
{
    // On a read failure the message is shown and the column layout is skipped, leaving an empty
    // grid.
    try {
        register_->open();
    } catch (const std::exception& e) {
        ShowMessageBox(QString(), QStringLiteral("ERROR"), QString::fromUtf8(e.what()), MsgButton::Ok,
                       MsgIcon::Information, MsgDefault::First);
        return;
    }
    // The field list exists only once the dataset is open, so columns are arranged after open().
    layOutColumns();
    // Focusing the first row gives Delete a target without a click.
    if (register_->rowCount() > 0)
        cxGridBounce->setCurrentIndex(register_->model().index(0, 0));
}

void TfrmBounceEmails::layOutColumns()
{
    const Dataset& rows = register_->dataset();
    QHeaderView* header = cxGridBounce->horizontalHeader();
    const QStringList order{QStringLiteral("EMAIL"), QStringLiteral("BOUNCEMSG"), QStringLiteral("BOUNCEDATE"),
                            QStringLiteral("BOUNCERESULT")};
    // Hides every column not named in the order list, such as BOUNCEID, which the join uses but
    // the grid does not show.
    for (int column = 0; column < rows.fieldCount(); ++column)
        cxGridBounce->setColumnHidden(column, !order.contains(rows.fieldName(column)));
    // moveSection works on visual positions, and earlier moves shift them, so visualIndex is read
    // again for each field.
    for (int position = 0; position < order.size(); ++position) {
        const int column = rows.fieldIndex(order.at(position));
        if (column >= 0)
            header->moveSection(header->visualIndex(column), position);
    }
    const int longText = rows.fieldIndex(QStringLiteral("BOUNCERESULT"));
    if (longText >= 0)
        cxGridBounce->setItemDelegateForColumn(longText, new LongTextDelegate(cxGridBounce));
    cxGridBounce->setColumnWidth(rows.fieldIndex(QStringLiteral("EMAIL")), 220);
    cxGridBounce->setColumnWidth(rows.fieldIndex(QStringLiteral("BOUNCEMSG")), 180);
    cxGridBounce->setColumnWidth(rows.fieldIndex(QStringLiteral("BOUNCEDATE")), 140);
}

void TfrmBounceEmails::btnDeleteClick()
{
    if (ShowMessageBox(QString(), QString(), QStringLiteral("Remove selected email from Bounce list\rAre you sure"),
                       MsgButton::Yes | MsgButton::No, MsgIcon::Question, MsgDefault::No)
        != MsgResult::Yes)
        return;
    // The question comes first; with no current row, a Yes then does nothing.
    const QModelIndex current = cxGridBounce->currentIndex();
    if (!current.isValid())
        return;
    // The row number is kept so that the focus returns to the same place after the deletion.
    const int row = current.row();
    // A refusal leaves the row where it was, without a word.
    register_->remove(row);
    // For example, deleting row 4 of 5 leaves 4 rows and focuses row min(4,3)=3, the new last row.
    // Deleting row 2 focuses row 2, the row that followed it. After a refusal the same row is
    // focused again.
    if (register_->rowCount() > 0)
        cxGridBounce->setCurrentIndex(
            register_->model().index(std::min(row, register_->rowCount() - 1), std::max(0, current.column())));
}

void TfrmBounceEmails::btnCloseClick()
{
    close();
}

void TfrmBounceEmails::done(int result)
{
    // The view lets go of its current row before the dataset under it closes.
    cxGridBounce->setCurrentIndex({});
    register_->close();
    TfrmDefaultModal::done(result);
}

} // namespace mox
