#pragma once
// Draws the lines of the pass log with their bold markup. Each item keeps the
// line's plain text as its text and the markup to draw under HtmlRole. Over
// a PassLogModel a line is measured once: its size is remembered in the
// model, so laying out a long log costs no re-measuring.
#include "PassLogModel.h"

#include <QStyledItemDelegate>
#include <QTextDocument>

namespace mox {

class LogLineDelegate : public QStyledItemDelegate {
public:
    static constexpr int HtmlRole = PassLogModel::HtmlRole;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // One document reused for every line: building one per line is most of
    // the cost of measuring it.
    void load(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    mutable QTextDocument document_;
};

} // namespace mox
