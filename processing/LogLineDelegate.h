#pragma once
// Draws the lines of the pass log with their bold markup. Each item keeps the
// line's plain text as its text and the markup to draw under HtmlRole.
#include <QStyledItemDelegate>

namespace mox {

class LogLineDelegate : public QStyledItemDelegate {
public:
    static constexpr int HtmlRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace mox
