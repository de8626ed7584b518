#pragma once
#include <QString>

namespace mox {

class Transaction;

// Increases the generator by step and returns its new value.
qint64 GenId(Transaction& transaction, const QString& generator, int step = 1);

} // namespace mox
