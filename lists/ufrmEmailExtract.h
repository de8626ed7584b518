#pragma once
// The field-extraction rules of one auto-responder: which list column a
// subscribe message's subject, sender, date, text or labelled body line
// fills, and the responder's field / data delimiter. Rules are stored one by
// one as they are posted or deleted; the delimiter is handed back to the
// caller, which saves it with the auto-responder's record.
#include "DefaultModal.h"

#include <QStringList>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace mox {

class Dataset;
class DatasetGrid;
class DatasetModel;
class TdmFIB;
class Transaction;

class TfrmEmailExtract : public TfrmDefaultModal {
    Q_OBJECT
public:
    // tableName is the responder's list table, whose columns the rules may
    // fill; delimiter is the responder's present delimiter.
    TfrmEmailExtract(TdmFIB& dm, const QString& tableName, const QString& delimiter, QWidget* parent = nullptr);
    ~TfrmEmailExtract() override;

    // The four tokens that stand for a part of the message itself.
    static QStringList emailTokens();

    // Opens the rules of the responder. Throws DatabaseError.
    void OpenForResponder(int responderId);
    int ResponderId = 0;

    // The delimiter as edited, once the window has closed.
    QString delimiter() const { return delimiter_; }
    // The columns offered for "Place text in Field".
    const QStringList& fieldNames() const { return fieldNames_; }

    QLabel* lblFldSep;
    QLineEdit* edtFldSep;
    DatasetGrid* cxGridExtract;
    QPushButton* btnNew;
    QPushButton* btnSave;
    QPushButton* btnDelete;
    QPushButton* btnClose;

    std::unique_ptr<Transaction> fibTransaction;
    std::unique_ptr<Dataset> fibAutoExtract;

    void btnNewClick();
    void btnSaveClick();
    void btnDeleteClick();
    void btnCloseClick();

    // Every way of closing: the rule being edited is posted, the delimiter
    // taken; errors are swallowed and the window closes all the same.
    void done(int result) override;

private:
    void fibAutoExtractAfterInsert(Dataset& rules);
    void layOutGrid();

    DatasetModel* model_;
    QStringList fieldNames_;
    QString delimiter_;
    bool closing_ = false;
};

} // namespace mox
