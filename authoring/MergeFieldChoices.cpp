/*
 * Builds the placeholders for the response editor. It reads the auto-responder's table name, asks
 * the column catalogue for that table's columns and wraps each one in brackets. The fixed
 * placeholders are appended after them and are returned even when reading fails.
 */
#include "MergeFieldChoices.h"

#include "ListCatalogue.h"
#include "Query.h"
#include "SharedTransactions.h"
#include "TdmFIB.h"

namespace mox {

QStringList FixedMergeTokens()
{
    return {QStringLiteral("[*Subscribe Text]"),        QStringLiteral("[*Unsubscribe Text]"),
            QStringLiteral("[*From Email]"),            QStringLiteral("[*Responder Title]"),
            QStringLiteral("[*Your Company Name]"),     QStringLiteral("[*Your Company Address1]"),
            QStringLiteral("[*Your Company Address2]"), QStringLiteral("[*Your Company Address3]"),
            QStringLiteral("[*Your Company Address4]"), QStringLiteral("[*Your Company Address5]"),
            QStringLiteral("[*Your Company Contact]"),  QStringLiteral("[*Your Company Telephone]"),
            QStringLiteral("[*Your Company Fax]"),      QStringLiteral("[*Your Company Email]")};
}

QStringList MergeFieldChoices(TdmFIB& dm, qint64 responderId)
{
    QStringList choices;
    try {
        QString table;
        {
            // This scope ends at the closing brace, before tableColumns is handed the same
            // transaction.
            ReadScope scope(dm.TransRead);
            Query q(dm.dbFBAuto, dm.TransRead);
            q.setSql(QStringLiteral("SELECT TBLNAME FROM TBLAUTORESPONSE WHERE ID = :ID"));
            q.setParam(QStringLiteral("ID"), responderId);
            q.exec();
            // No row, or a blank TBLNAME, leaves table empty, and the catalogue is not asked.
            if (q.next())
                table = q.field(0).asString().trimmed();
        }
        // The catalogue is asked with the name as a parameter: nothing of it
        // reaches a statement's text.
        if (!table.isEmpty())
            for (const CatalogueColumn& column : tableColumns(dm.TransRead, table))
                choices << QLatin1Char('[') + column.name + QLatin1Char(']');
    } catch (const std::exception&) {
        // The fixed placeholders are offered all the same.
    }
    // E.g. columns EMAIL and NAME give "[EMAIL]", "[NAME]", then the fixed ones.
    return choices + FixedMergeTokens();
}

} // namespace mox
