#include "ListClosing.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "Transaction.h"

namespace mox {

void closeListDataset(Dataset& dataset, DatasetModel& model)
{
    try {
        dataset.close();
    } catch (...) {
        // Closing drops the rows either way; the transaction below decides.
    }
    model.reset();
    Transaction& transaction = dataset.transaction();
    if (transaction.active()) {
        try {
            transaction.commit();
        } catch (...) {
            transaction.rollbackQuietly();
        }
    }
}

} // namespace mox
