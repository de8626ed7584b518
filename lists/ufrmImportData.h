#pragma once
// The import window: the user picks a table and a file (delimited text or
// a workbook), checks the first rows and how the file's columns match the
// table's, and imports. Rows not imported are listed one line each in the
// results box, with the statistics at the end. The import itself is the
// GUI-free importRows.
#include "DefaultModal.h"
#include "ListImport.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace mox {

class TdmFIB;

class TfrmImportData : public TfrmDefaultModal {
    Q_OBJECT
public:
    explicit TfrmImportData(TdmFIB& dm, QWidget* parent = nullptr);
    ~TfrmImportData() override;

    // Asks for the file to import; "" when the user cancels. Tests replace it.
    std::function<QString()> chooseFile;

    QLabel* lblTable;
    QComboBox* edtemlTable;
    QLabel* lblFile;
    QLineEdit* edtFile;
    QPushButton* btnBrowse;
    QLabel* lblDelimiter;
    QComboBox* cbDelimiter;
    QLabel* lblEncoding;
    QComboBox* cbEncoding; // what a file that is not UTF-8 is read as
    QLabel* lblDetected;
    QLabel* lblSheet;
    QComboBox* cbSheet;
    QCheckBox* chkNames;
    QCheckBox* chkSkipRegisters;
    QTableWidget* cxPreview;
    QTableWidget* cxMapping; // one row per table column; the source in a drop-down
    QPushButton* btnImport;
    QPushButton* btnClose;
    QProgressBar* pbImport;
    QPushButton* btnCancel;
    QPlainTextEdit* cxResults;

    // Takes the file, detects its encoding and guesses its delimiter, and
    // shows the preview and the proposed mapping.
    void setSourceFile(const QString& path);
    // The source column (-1: none) chosen for each table column.
    ColumnMapping mapping() const;
    // Picks the source column for the table column (by names as listed).
    void mapColumn(const QString& tableColumn, int sourceColumn);

    void edtemlTablePropertiesChange();
    void btnBrowseClick();
    // "&Import" (the handler keeps the name the window always had).
    void btnExportClick();
    void btnCloseClick();

    static constexpr int PreviewRows = 10;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void reject() override;

private:
    void FormCreate();
    ImportSourceSettings sourceSettings() const;
    // Reads the first rows again after any change of the source settings.
    void reloadPreview();
    void rebuildMapping();
    void setRunning(bool running);
    void showError(const QString& text);

    TdmFIB& dm_;
    std::optional<TransferTable> table_;
    QStringList sourceLabels_;
    QStringList sourceNames_;
    bool loading_ = false;
    bool running_ = false;
    bool cancelRequested_ = false;
};

} // namespace mox
