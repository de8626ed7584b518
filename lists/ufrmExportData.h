#pragma once
// The export window: the user picks a table and a format (delimited text,
// a workbook or an HTML table); every row of the table is written to the
// file chosen (in the Exports folder unless the user goes elsewhere), which
// is then opened with the desktop's program for it. The writing itself is
// the GUI-free exportTable.
#include "DefaultModal.h"
#include "ListExport.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace mox {

class TdmFIB;

class TfrmExportdata : public TfrmDefaultModal {
    Q_OBJECT
public:
    explicit TfrmExportdata(TdmFIB& dm, QWidget* parent = nullptr);
    ~TfrmExportdata() override;

    // Asks where to write, proposing a path; "" when the user cancels. The
    // dialog asks before overwriting a file. Tests replace it.
    std::function<QString(const QString& proposed, const QString& filter)> chooseFile;
    // Opens the written file with the desktop's program for it. Tests
    // replace it.
    std::function<void(const QString& path)> openFile;

    QLabel* lblTable;
    QComboBox* edtemlTable;
    QLabel* lblFormat;
    QComboBox* cbFormat;
    QLabel* lblDelimiter;
    QComboBox* cbDelimiter;
    QLabel* lblEncoding;
    QComboBox* cbEncoding;
    QCheckBox* chkNames;
    QPushButton* btnExport;
    QPushButton* btnClose;
    QProgressBar* pbExport;
    QLabel* lblResult;

    // "Exports" under the program folder, with a trailing "/".
    static QString exportFolder();

    void edtemlTablePropertiesChange();
    void btnExportClick();
    void btnCloseClick();

protected:
    void reject() override;

private:
    void FormCreate();
    ExportSettings settings() const;
    void showError(const QString& text);

    TdmFIB& dm_;
    std::optional<TransferTable> table_;
    bool running_ = false;
    bool cancelRequested_ = false;
};

} // namespace mox
