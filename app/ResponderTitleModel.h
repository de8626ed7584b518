#pragma once
// The auto-responder grid's view of the list: the title column only,
// sorted by title without regard to case.
#include <QSortFilterProxyModel>

namespace mox {

class Dataset;

class ResponderTitleModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    ResponderTitleModel(const Dataset& responders, QObject* parent = nullptr);

protected:
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;

private:
    const Dataset& responders_;
};

} // namespace mox
