#include "LogLineDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>

namespace mox {

// The markup of a line as a one-line document in the view's font; line
// breaks inside an entry (multi-line error texts) stay breaks.
void LogLineDelegate::load(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    document_.setDefaultFont(option.font);
    document_.setDocumentMargin(1);
    QString html = index.data(HtmlRole).toString();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    document_.setHtml(html);
}

void LogLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    load(item, index);

    // The item's background and selection, without its text.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    QAbstractTextDocumentLayout::PaintContext context;
    const bool selected = item.state & QStyle::State_Selected;
    context.palette.setColor(QPalette::Text, item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    painter->save();
    painter->translate(textRect.topLeft());
    painter->setClipRect(textRect.translated(-textRect.topLeft()));
    document_.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize LogLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant known = index.data(Qt::SizeHintRole);
    if (known.isValid())
        return known.toSize();
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    load(item, index);
    const QSize size(static_cast<int>(document_.idealWidth()), static_cast<int>(document_.size().height()));
    if (const auto* log = qobject_cast<const PassLogModel*>(index.model()))
        log->rememberSize(index.row(), size);
    return size;
}

} // namespace mox
