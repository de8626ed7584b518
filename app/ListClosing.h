#pragma once
// Closing a list of the main window: the dataset closes, its model shows
// nothing, and the list's transaction ends, committed or, when the commit
// fails, rolled back, so that it does not stay open between lists.
namespace mox {

class Dataset;
class DatasetModel;

void closeListDataset(Dataset& dataset, DatasetModel& model);

} // namespace mox
