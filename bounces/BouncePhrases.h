#pragma once
// The bounce phrases (TBLBOUNCEMSG) as the phrase window edits them: one
// dataset in a transaction of its own, ordered by phrase, every save and
// every deletion committed at once, a new row keyed with a new record id the
// moment it is started.
//
// Two rules hold however a row goes: a phrase the bounced-address register
// refers to is never deleted (the refusal is told once, through `refused`),
// and a phrase saved empty does not stay: settleSavedPhrase() deletes it,
// through the same check.
#include <QString>

#include <functional>
#include <memory>

namespace mox {

class Dataset;
class DatasetModel;
class TdmFIB;
class Transaction;

// What a phrase in use answers a deletion with.
QString BounceMessageInUseText();

// True when a register row names the phrase of this id. Runs in the data
// module's shared read transaction; throws the database's error.
bool IsBounceMessageInUse(TdmFIB& dm, const QString& phraseId);

class BouncePhrases {
public:
    explicit BouncePhrases(TdmFIB& dm);
    ~BouncePhrases();
    BouncePhrases(const BouncePhrases&) = delete;
    BouncePhrases& operator=(const BouncePhrases&) = delete;

    // Reads the phrases. Throws the database's error.
    void open();
    void close();

    // The model a grid shows and edits; its errors come as its signal.
    DatasetModel& model() const { return *model_; }
    Dataset& dataset() const { return *fibBounce_; }

    // The phrase of a row, without its blank padding.
    QString phrase(int row) const;
    QString id(int row) const;
    int rowCount() const;

    // After every save: when the row saved last holds an empty phrase
    // (blanks only), deletes it. A refusal has been told through `refused`;
    // other errors are dropped. True when a row was deleted. Does nothing
    // when no save happened since the last call.
    bool settleSavedPhrase();

    enum class Removal { Deleted, Refused, Failed };
    struct RemovalResult {
        Removal outcome = Removal::Failed;
        QString error; // the database's message when Failed
    };
    // Deletes the row (a row not yet saved is only dropped).
    RemovalResult remove(int row);

    // Told the refusal text when the register keeps a phrase.
    std::function<void(const QString& message)> refused;

private:
    bool beforeDelete(Dataset& dataset, int row);

    TdmFIB& dm_;
    std::unique_ptr<Transaction> TransForm_;
    std::unique_ptr<Dataset> fibBounce_;
    std::unique_ptr<DatasetModel> model_;
    QString savedId_;       // the row posted last, until settled
    bool wasRefused_ = false; // the check kept the row in the current deletion
    QString lastError_;
};

} // namespace mox
