/*
 * Exports a chosen user table to delimited text, an .xlsx workbook or an HTML table. Choosing a
 * table describes it into table_. Export then builds ExportSettings from the widgets, asks
 * chooseFile for a path under exportFolder(), and runs exportTable on dm_.dbFBAuto with a progress
 * callback. That callback pumps events and returns false once a cancel is asked. While running_ is
 * set, the controls are disabled and reject() only flags the cancel. lblResult reports rows
 * written, a cancel or a failure, and openFile receives the path only on success.
 */
#include "ufrmExportData.h"

#include "DelimiterChoice.h"
#include "MessageBox.h"
#include "ProgramFolder.h"
#include "TdmFIB.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace mox {

TfrmExportdata::TfrmExportdata(TdmFIB& dm, QWidget* parent) : TfrmDefaultModal(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmExportdata"));
    setWindowTitle(QStringLiteral("Export Data"));
    resize(460, 260);

    // A save dialog that proposes the given path and filter. QFileDialog's save dialog asks before
    // replacing an existing file.
    chooseFile = [this](const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export data"), proposed, filter);
    };
    openFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    lblTable = new QLabel(QStringLiteral("Select table to export:"));
    edtemlTable = new QComboBox;
    edtemlTable->setObjectName(QStringLiteral("edtemlTable"));
    lblTable->setBuddy(edtemlTable);

    lblFormat = new QLabel(QStringLiteral("Format:"));
    cbFormat = new QComboBox;
    cbFormat->setObjectName(QStringLiteral("cbFormat"));
    // Each item carries its ExportFormat as an int, which settings() casts back.
    cbFormat->addItem(QStringLiteral("Delimited text"), int(ExportFormat::Delimited));
    cbFormat->addItem(QStringLiteral("Excel workbook (.xlsx)"), int(ExportFormat::Workbook));
    cbFormat->addItem(QStringLiteral("HTML table"), int(ExportFormat::Html));
    lblFormat->setBuddy(cbFormat);

    lblDelimiter = new QLabel(QStringLiteral("Delimiter:"));
    cbDelimiter = NewDelimiterChoice();
    lblDelimiter->setBuddy(cbDelimiter);

    lblEncoding = new QLabel(QStringLiteral("Character set:"));
    cbEncoding = new QComboBox;
    cbEncoding->setObjectName(QStringLiteral("cbEncoding"));
    cbEncoding->addItem(QStringLiteral("Windows-1251 (ANSI)"), int(TextEncoding::Windows1251));
    cbEncoding->addItem(QStringLiteral("UTF-8"), int(TextEncoding::Utf8));
    lblEncoding->setBuddy(cbEncoding);

    chkNames = new QCheckBox(QStringLiteral("Column names in the first line"));
    chkNames->setObjectName(QStringLiteral("chkNames"));
    chkNames->setChecked(true);

    btnExport = new QPushButton(QStringLiteral("&Export"));
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnClose = new QPushButton(QStringLiteral("&Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnExport, btnClose})
        b->setAutoDefault(false);
    pbExport = new QProgressBar;
    pbExport->setObjectName(QStringLiteral("pbExport"));
    pbExport->setAccessibleName(QStringLiteral("Export progress"));
    // Shown only while an export runs.
    pbExport->setVisible(false);
    lblResult = new QLabel;
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    // Plain text, so a table name or path containing markup characters is shown as typed.
    lblResult->setTextFormat(Qt::PlainText);

    auto* grid = new QGridLayout;
    grid->addWidget(lblTable, 0, 0);
    grid->addWidget(edtemlTable, 0, 1);
    grid->addWidget(lblFormat, 1, 0);
    grid->addWidget(cbFormat, 1, 1);
    grid->addWidget(lblDelimiter, 2, 0);
    grid->addWidget(cbDelimiter, 2, 1);
    grid->addWidget(lblEncoding, 3, 0);
    grid->addWidget(cbEncoding, 3, 1);
    grid->addWidget(chkNames, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnExport);
    buttons->addWidget(btnClose);
    buttons->addStretch(1);
    auto* body = new QVBoxLayout(pnlForm);
    body->addLayout(grid);
    body->addLayout(buttons);
    body->addWidget(pbExport);
    body->addWidget(lblResult);
    body->addStretch(1);

    connect(edtemlTable, &QComboBox::currentIndexChanged, this, [this] { edtemlTablePropertiesChange(); });
    // Delimiter and encoding only apply to delimited text. The signal fires only on a change, so
    // at start, with Delimited at index 0, they stay enabled.
    connect(cbFormat, &QComboBox::currentIndexChanged, this, [this] {
        const bool text = cbFormat->currentData().toInt() == int(ExportFormat::Delimited);
        for (QWidget* w : std::initializer_list<QWidget*>{lblDelimiter, cbDelimiter, lblEncoding, cbEncoding})
            w->setEnabled(text);
    });
    connect(btnExport, &QPushButton::clicked, this, &TfrmExportdata::btnExportClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmExportdata::btnCloseClick);

    FormCreate();
}

TfrmExportdata::~TfrmExportdata() = default;

QString TfrmExportdata::exportFolder()
{
    return ProgramFolder() + QStringLiteral("Exports/");
}

void TfrmExportdata::FormCreate()
{
    // Without this block, the first addItem would move the index from -1 to 0 and call
    // edtemlTablePropertiesChange during setup.
    QSignalBlocker block(edtemlTable);
    try {
        // The blank first entry means no table is selected at start, so table_ stays empty and
        // Export does nothing.
        edtemlTable->addItem(QString());
        edtemlTable->addItems(userTableNames(dm_.TransRead));
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    // Creates the folder if it is missing; the result is not checked.
    QDir().mkpath(exportFolder());
}

void TfrmExportdata::showError(const QString& text)
{
    ShowMessageBox(QString(), QStringLiteral("ERROR"), text, MsgButton::Ok, MsgIcon::Error, MsgDefault::First);
}

void TfrmExportdata::edtemlTablePropertiesChange()
{
    // Cleared first, so a blank choice or a failed describe leaves no table and Export stays
    // inert.
    table_.reset();
    lblResult->clear();
    const QString name = edtemlTable->currentText().trimmed();
    if (name.isEmpty())
        return;
    try {
        table_ = describeTransferTable(dm_.TransRead, name);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

ExportSettings TfrmExportdata::settings() const
{
    ExportSettings s;
    s.format = static_cast<ExportFormat>(cbFormat->currentData().toInt());
    s.delimited.delimiter = cbDelimiter->currentData().toChar();
    s.delimited.encoding = static_cast<TextEncoding>(cbEncoding->currentData().toInt());
    s.columnNames = chkNames->isChecked();
    return s;
}

void TfrmExportdata::btnExportClick()
{
    // running_ also guards against re-entry, since processEvents inside the export keeps the
    // window live.
    if (!table_ || running_)
        return;
    ExportSettings s = settings();
    const QString extension = exportExtension(s);
    const QString filter = s.format == ExportFormat::Workbook ? QStringLiteral("Excel workbooks (*.xlsx)")
                           : s.format == ExportFormat::Html   ? QStringLiteral("HTML files (*.html *.htm)")
                                                              : QStringLiteral("Text files (*.csv *.txt)");
    QDir().mkpath(exportFolder());
    // The proposal is the export folder, the table name, a dot and the format's extension. With no
    // chooseFile set the path is empty and the export stops here.
    s.path = chooseFile ? chooseFile(exportFolder() + table_->name + QLatin1Char('.') + extension, filter) : QString();
    if (s.path.isEmpty())
        return;

    running_ = true;
    // Reset so a cancel left over from an earlier run cannot stop this one.
    cancelRequested_ = false;
    btnExport->setEnabled(false);
    btnClose->setEnabled(false);
    edtemlTable->setEnabled(false);
    pbExport->setVisible(true);
    pbExport->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qint64 written = -1;
    QString error;
    try {
        written = exportTable(dm_.dbFBAuto, *table_, s, [this](qint64 done, qint64 total) {
            // The total is capped at INT_MAX and raised to at least 1. For example, a total of 0
            // gives a maximum of 1, not a 0..0 range.
            pbExport->setMaximum(static_cast<int>(std::max<qint64>(1, std::min<qint64>(total, INT_MAX))));
            pbExport->setValue(static_cast<int>(std::min<qint64>(done, pbExport->maximum())));
            // Keeps the window painting and lets reject() set cancelRequested_; returning false
            // asks exportTable to stop.
            QCoreApplication::processEvents();
            return !cancelRequested_;
        });
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Reached whether or not exportTable threw, because the exception was caught above.
    QApplication::restoreOverrideCursor();
    running_ = false;
    btnExport->setEnabled(true);
    btnClose->setEnabled(true);
    edtemlTable->setEnabled(true);
    pbExport->setVisible(false);
    if (!error.isEmpty()) {
        lblResult->setText(QStringLiteral("Nothing was written."));
        showError(error);
        return;
    }
    // With no error, a negative count from exportTable is taken as a cancel.
    if (written < 0) {
        lblResult->setText(QStringLiteral("Export cancelled; nothing was written."));
        return;
    }
    // For example: "120 rows of CUSTOMERS written to" followed by the chosen path.
    lblResult->setText(QStringLiteral("%1 rows of %2 written to %3").arg(written).arg(table_->name, s.path));
    if (openFile)
        openFile(s.path);
}

void TfrmExportdata::btnCloseClick()
{
    close();
}

// While an export runs, the window stays open; the user must close it again once the export has
// stopped.
void TfrmExportdata::reject()
{
    // Escape or closing while writing cancels the export first.
    if (running_) {
        cancelRequested_ = true;
        return;
    }
    TfrmDefaultModal::reject();
}

} // namespace mox
