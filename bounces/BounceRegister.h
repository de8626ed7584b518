#pragma once
// The bounced-address register (TBLBOUNCEEMAIL) as its window lists it:
// every address with the phrase that recognised its bounce (empty when that
// phrase is gone), in address order, read in a transaction of its own.
// Nothing is written but the deletion of an address, committed at once;
// mail to that address goes out again from then on.
#include <QString>

#include <memory>

namespace mox {

class Dataset;
class DatasetModel;
class TdmFIB;
class Transaction;

class BounceRegister {
public:
    explicit BounceRegister(TdmFIB& dm);
    ~BounceRegister();
    BounceRegister(const BounceRegister&) = delete;
    BounceRegister& operator=(const BounceRegister&) = delete;

    // The register's statement: its rows with the text of their phrase.
    static QString selectSql();

    // Reads the register. Throws the database's error.
    void open();
    void close();

    // A read-only model of the rows. The long text column (BOUNCERESULT)
    // reports itself editable so that a view can open a read-only viewer on
    // it; the model never takes a change.
    DatasetModel& model() const { return *model_; }
    Dataset& dataset() const { return *fibBounce_; }
    int rowCount() const;
    QString email(int row) const;

    // Deletes the row's address from the register. False when there is no
    // such row or the database refused; the row then stays.
    bool remove(int row);

private:
    std::unique_ptr<Transaction> TransBounce_;
    std::unique_ptr<Dataset> fibBounce_;
    std::unique_ptr<DatasetModel> model_;
};

} // namespace mox
