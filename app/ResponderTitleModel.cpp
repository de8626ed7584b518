/*
 * A sort proxy that keeps only the source column the dataset reports as TITLE. It sorts that
 * column without regard to case and re-sorts as the source changes.
 */
#include "ResponderTitleModel.h"

#include "Dataset.h"

namespace mox {

ResponderTitleModel::ResponderTitleModel(const Dataset& responders, QObject* parent)
    : QSortFilterProxyModel(parent), responders_(responders)
{
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
}

bool ResponderTitleModel::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const
{
    return sourceColumn == responders_.fieldIndex(QStringLiteral("TITLE"));
}

} // namespace mox
