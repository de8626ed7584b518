/*
 * Builds the preview of one message. It reads the auto-responder's row, opens its list table, and
 * fetches either all rows or those of one address. The texts are merged with the first row
 * fetched. Each stop along the way throws MessagePreviewError with a sentence meant for the user.
 */
#include "MessagePreview.h"

#include "Dataset.h"
#include "ListTable.h"
#include "MergeRows.h"
#include "ResponderRows.h"
#include "SharedTransactions.h"
#include "TdmFIB.h"

namespace mox {

namespace {

[[noreturn]] void fail(const QString& sentence)
{
    throw MessagePreviewError(sentence.toStdString());
}

// The sequence message as the merge reads it: only its title is used.
RowView messageRow(const MessageTexts& texts)
{
    return RowView({QStringLiteral("TITLE")}, {texts.title});
}

// The pass merges a body only when it has more than blanks, and sends no
// part for one that has not.
QString mergedBody(const TMergeValues& values, const RowView& listRow, bool html, const QString& text)
{
    // A body of blanks gives a null string, which the dialog shows as its "no part" placeholder.
    if (text.trimmed().isEmpty())
        return QString();
    return MergeListRow(values, listRow, html, text);
}

} // namespace

MessagePreview previewMessage(TdmFIB& dm, qint64 responderId, const MessageTexts& texts, const QString& address)
{
    // Runs in a read-committed transaction of its own, not the shared read one.
    Transaction transaction(dm.dbFBAuto, TransactionKind::ReadCommittedNoWait);
    ReadScope scope(transaction);
    const std::optional<RowView> autoResponder = ReadAutoResponderRow(dm.dbFBAuto, transaction, responderId);
    if (!autoResponder)
        fail(QStringLiteral("Auto-responder record could not be located"));
    const QString tableName = autoResponder->text(QStringLiteral("TBLNAME"));
    if (tableName.isEmpty())
        fail(QStringLiteral("This auto-responder has no list table"));

    // Held in an optional so that it can be built inside the try and used after it; a
    // ListTableError becomes a MessagePreviewError with the same text.
    std::optional<ListTable> list;
    try {
        list.emplace(ListTable::open(transaction, tableName));
    } catch (const ListTableError& e) {
        fail(e.message());
    }
    Dataset rows(dm.dbFBAuto, transaction);
    const QString wanted = address.trimmed();
    if (wanted.isEmpty())
        list->prepareAllRows(rows);
    else
        list->prepareRowsOfAddress(rows, wanted);
    rows.open(1);
    // An address that matches no row and a list with no rows give different sentences.
    if (rows.rowCount() == 0) {
        if (!wanted.isEmpty())
            fail(QStringLiteral("No subscriber with this address"));
        fail(QStringLiteral("The list table %1 has no subscribers yet").arg(list->name()));
    }
    const RowView listRow = RowView::fromDataset(rows, 0);

    const TMergeValues values = SequenceMergeValues(*autoResponder, messageRow(texts));
    MessagePreview preview;
    // The subject is only trimmed, never merged.
    preview.subject = texts.subject.trimmed();
    preview.html = mergedBody(values, listRow, true, texts.html);
    preview.plain = mergedBody(values, listRow, false, texts.plain);
    preview.address = listRow.text(QStringLiteral("EMAIL"));
    preview.listTable = list->name();
    return preview;
}

} // namespace mox
