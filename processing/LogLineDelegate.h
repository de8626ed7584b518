#pragma once
// Draws the lines of the pass log with their bold markup. Each item keeps the
// line's plain text as its text and the markup to draw under HtmlRole. Over
// a PassLogModel a line is measured once: its size is remembered in the
// model, so laying out a long log costs no re-measuring.
#include "PassLogModel.h"

#include <QFont>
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
    void load(const QStyleOptionViewItem& option, const QString& html) const;
    QSize measure(const QStyleOptionViewItem& option, const QString& html) const;
    // Most lines hold no markup and no line break: they are measured with
    // the font's metrics, several times faster than through a document.
    int oneLineHeight(const QStyleOptionViewItem& option) const;

    // One document reused for every line: building one per line is a good
    // part of the cost of measuring it.
    mutable QTextDocument document_;
    mutable QFont heightFont_;
    mutable int height_ = -1;
};

} // namespace mox
