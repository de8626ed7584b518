#pragma once
// A real embedded database made by the first-run creation in a temporary
// program folder, for tests of everything that stands on the data store.
#include "TdmFIB.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace mox::test {

struct RecordedDialog {
    QString instruction;
    QString content;
};

// One statement in the module's TransWrite, committed.
void ExecCommitted(TdmFIB& dm, const QString& sql);
// First column of the first row of a query in TransRead, or an invalid
// QVariant when there is no row.
QVariant Scalar(TdmFIB& dm, const QString& sql);

class TestDatabase {
public:
    // Creates and connects the data module; answers Yes to the question.
    TestDatabase();
    ~TestDatabase();

    TdmFIB& dm() { return *dm_; }
    QString programFolder() const { return folder_.path() + QStringLiteral("/"); }
    // Runs one statement in TransWrite and commits.
    void exec(const QString& sql) { ExecCommitted(*dm_, sql); }
    QVariant scalar(const QString& sql) { return Scalar(*dm_, sql); }

    QList<RecordedDialog> informed;

private:
    QTemporaryDir folder_;
    std::unique_ptr<TdmFIB> dm_;
};

} // namespace mox::test
