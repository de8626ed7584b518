/*
 * Draws each line from a rich-text document and reports its size, with two shortcuts. Sizes
 * already remembered in the model are returned as they are, and lines without markup or breaks are
 * measured by font metrics, with a height cached per font. load, measure, oneLineHeight and paint
 * share the one mutable document, so each of them reloads it before use.
 */
#include "LogLineDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>

namespace mox {

namespace {

constexpr int DocumentMargin = 1;

// The characters '<' and '&' mark tags or entities, and '\n' marks a break; any of them sends the
// line through the document. For example, "a &amp; b" draws narrower than its raw text.
bool plainOneLine(const QString& html)
{
    for (const QChar c : html)
        if (c == QLatin1Char('<') || c == QLatin1Char('&') || c == QLatin1Char('\n'))
            return false;
    return true;
}

} // namespace

// The markup of a line as a one-line document in the view's font; line
// breaks inside an entry (multi-line error texts) stay breaks.
void LogLineDelegate::load(const QStyleOptionViewItem& option, const QString& markup) const
{
    document_.setDefaultFont(option.font);
    document_.setDocumentMargin(DocumentMargin);
    QString html = markup;
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    document_.setHtml(html);
}

QSize LogLineDelegate::measure(const QStyleOptionViewItem& option, const QString& html) const
{
    // The width adds the document margin on both sides (2 × 1) so that it agrees with what the
    // document would give.
    if (plainOneLine(html))
        return QSize(option.fontMetrics.horizontalAdvance(html) + 2 * DocumentMargin, oneLineHeight(option));
    load(option, html);
    return QSize(static_cast<int>(document_.idealWidth()), static_cast<int>(document_.size().height()));
}

int LogLineDelegate::oneLineHeight(const QStyleOptionViewItem& option) const
{
    if (height_ < 0 || heightFont_ != option.font) {
        // "Xg" holds a capital and a descender, which gives a full line's height; it is measured
        // again only when the font changes.
        load(option, QStringLiteral("Xg"));
        height_ = static_cast<int>(document_.size().height());
        heightFont_ = option.font;
    }
    return height_;
}

void LogLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    load(item, index.data(HtmlRole).toString());

    // The item's background and selection, without its text.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    QAbstractTextDocumentLayout::PaintContext context;
    const bool selected = item.state & QStyle::State_Selected;
    // Selected lines take the highlighted-text colour so that they stay readable on the selection.
    context.palette.setColor(QPalette::Text, item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    painter->save();
    painter->translate(textRect.topLeft());
    // After the translation, the clip rectangle starts at the origin and keeps a long line inside
    // its item.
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
    const QSize size = measure(item, index.data(HtmlRole).toString());
    // Over any other model nothing is remembered, so the line is measured on every call.
    if (const auto* log = qobject_cast<const PassLogModel*>(index.model()))
        log->rememberSize(index.row(), size);
    return size;
}

} // namespace mox
