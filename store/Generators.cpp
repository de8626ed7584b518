/*
 * Takes the next value from a named generator inside the caller's transaction, starting it first
 * if needed; the name is trimmed, upper-cased and quoted, so " gen_x" becomes "GEN_X" in quotes.
 */
#include "Generators.h"

#include "Query.h"
#include "SqlText.h"
#include "Transaction.h"

namespace mox {

qint64 GenId(Transaction& transaction, const QString& generator, int step)
{
    transaction.ensureStarted();
    Query q(transaction.database(), transaction);
    q.setSql(QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(QuoteIdentifier(generator.trimmed().toUpper())).arg(step));
    q.exec();
    q.next();
    return q.field(0).asInt64();
}

} // namespace mox
