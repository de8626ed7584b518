/*
 * Imports rows from a delimited text file or an .xlsx sheet into a chosen user table. Choosing the
 * table describes it into table_ and rebuilds the mapping. Choosing a file sets up its sheet list
 * or its encoding and delimiter, and reloadPreview then reads the first rows and records the
 * file's column names and labels. rebuildMapping offers one combo box per table column, seeded by
 * matchColumns; the generated key column gets a note instead. Import passes the mapping and an
 * observer that logs lines, moves the bar and checks for a cancel to importRows. loading_ holds
 * back reloads while widgets are filled from code.
 */
#include "ufrmImportData.h"

#include "DelimiterChoice.h"
#include "MessageBox.h"
#include "TransferFormats.h"
#include "TdmFIB.h"
#include "Workbook.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mox {

namespace {

// Item 0 of every mapping box, with data -1, so -1 in a ColumnMapping means the column is not
// filled.
const QString NotImported = QStringLiteral("(not imported)");

// Shown in place of a combo box for the key column: the generator's name when the key comes from a
// generator, otherwise a generic note.
QString keyNote(const TransferTable& table)
{
    return table.keySource == KeySource::Generator ? QStringLiteral("(next value of %1)").arg(table.generator)
                                                   : QStringLiteral("(new identifier)");
}

} // namespace

TfrmImportData::TfrmImportData(TdmFIB& dm, QWidget* parent) : TfrmDefaultModal(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmImportData"));
    setWindowTitle(QStringLiteral("Import Data"));
    resize(760, 640);

    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Select file to import"), QString(),
                                            QStringLiteral("Delimited text and workbooks (*.csv *.txt *.tab *.xlsx);;"
                                                           "All Files (*)"));
    };

    lblTable = new QLabel(QStringLiteral("Select table to import to:"));
    edtemlTable = new QComboBox;
    edtemlTable->setObjectName(QStringLiteral("edtemlTable"));
    lblTable->setBuddy(edtemlTable);

    lblFile = new QLabel(QStringLiteral("File to import:"));
    edtFile = new QLineEdit;
    edtFile->setObjectName(QStringLiteral("edtFile"));
    // Read-only, so the path changes only through Browse or setSourceFile.
    edtFile->setReadOnly(true);
    lblFile->setBuddy(edtFile);
    btnBrowse = new QPushButton(QStringLiteral("&Browse..."));
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));

    lblDelimiter = new QLabel(QStringLiteral("Delimiter:"));
    cbDelimiter = NewDelimiterChoice();
    lblDelimiter->setBuddy(cbDelimiter);

    // Only a fallback: detectFileEncoding decides, and this choice is used when the text is not
    // UTF-8.
    lblEncoding = new QLabel(QStringLiteral("Text that is not UTF-8 is:"));
    cbEncoding = new QComboBox;
    cbEncoding->setObjectName(QStringLiteral("cbEncoding"));
    cbEncoding->addItem(QStringLiteral("Windows-1251 (Cyrillic)"), int(TextEncoding::Windows1251));
    cbEncoding->addItem(QStringLiteral("Latin-1 (Western European)"), int(TextEncoding::Latin1));
    lblEncoding->setBuddy(cbEncoding);
    lblDetected = new QLabel;
    lblDetected->setObjectName(QStringLiteral("lblDetected"));

    lblSheet = new QLabel(QStringLiteral("Sheet:"));
    cbSheet = new QComboBox;
    cbSheet->setObjectName(QStringLiteral("cbSheet"));
    lblSheet->setBuddy(cbSheet);

    chkNames = new QCheckBox(QStringLiteral("First line holds the column names"));
    chkNames->setObjectName(QStringLiteral("chkNames"));
    chkNames->setChecked(true);
    chkSkipRegisters =
        new QCheckBox(QStringLiteral("Skip addresses in the bounced register and the removal register"));
    chkSkipRegisters->setObjectName(QStringLiteral("chkSkipRegisters"));

    cxPreview = new QTableWidget;
    cxPreview->setObjectName(QStringLiteral("cxPreview"));
    cxPreview->setAccessibleName(QStringLiteral("Preview of the first rows"));
    cxPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Two columns: the table column's name, and a combo box set as the cell widget.
    cxMapping = new QTableWidget(0, 2);
    cxMapping->setObjectName(QStringLiteral("cxMapping"));
    cxMapping->setAccessibleName(QStringLiteral("Table columns and the file columns that fill them"));
    cxMapping->setHorizontalHeaderLabels({QStringLiteral("Table column"), QStringLiteral("File column")});
    cxMapping->horizontalHeader()->setStretchLastSection(true);
    cxMapping->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxMapping->verticalHeader()->setVisible(false);

    btnImport = new QPushButton(QStringLiteral("&Import"));
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnClose = new QPushButton(QStringLiteral("&Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    pbImport = new QProgressBar;
    pbImport->setObjectName(QStringLiteral("pbImport"));
    pbImport->setAccessibleName(QStringLiteral("Import progress"));
    // The observer's fraction from 0 to 1 is scaled by 1000. For example, 0.25 sets 250.
    pbImport->setRange(0, 1000);
    pbImport->setFormat(QStringLiteral("Importing..."));
    pbImport->setVisible(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setVisible(false);
    // With autoDefault off, Enter does not press Import or any other button.
    for (QPushButton* b : {btnBrowse, btnImport, btnClose, btnCancel})
        b->setAutoDefault(false);

    cxResults = new QPlainTextEdit;
    cxResults->setObjectName(QStringLiteral("cxResults"));
    cxResults->setAccessibleName(QStringLiteral("Import results"));
    cxResults->setReadOnly(true);
    cxResults->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* grid = new QGridLayout;
    grid->addWidget(lblTable, 0, 0);
    grid->addWidget(edtemlTable, 0, 1, 1, 3);
    grid->addWidget(lblFile, 1, 0);
    grid->addWidget(edtFile, 1, 1, 1, 2);
    grid->addWidget(btnBrowse, 1, 3);
    grid->addWidget(lblDelimiter, 2, 0);
    grid->addWidget(cbDelimiter, 2, 1);
    grid->addWidget(lblSheet, 2, 2);
    grid->addWidget(cbSheet, 2, 3);
    grid->addWidget(lblEncoding, 3, 0);
    grid->addWidget(cbEncoding, 3, 1);
    grid->addWidget(lblDetected, 3, 2, 1, 2);
    grid->addWidget(chkNames, 4, 0, 1, 4);
    grid->addWidget(chkSkipRegisters, 5, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);
    buttons->addWidget(pbImport, 1);
    buttons->addWidget(btnCancel);
    buttons->addStretch(0);

    auto* tables = new QHBoxLayout;
    tables->addWidget(cxPreview, 3);
    tables->addWidget(cxMapping, 2);

    auto* body = new QVBoxLayout(pnlForm);
    body->addLayout(grid);
    body->addLayout(tables, 3);
    body->addLayout(buttons);
    body->addWidget(cxResults, 2);

    connect(edtemlTable, &QComboBox::currentIndexChanged, this, [this] { edtemlTablePropertiesChange(); });
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmImportData::btnBrowseClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmImportData::btnExportClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmImportData::btnCloseClick);
    // The progress callback reads this flag and returns false to stop importRows.
    connect(btnCancel, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
    // Any change to how the file is read re-reads the preview. While setSourceFile fills these
    // boxes, loading_ keeps that to a single reload at the end.
    for (QComboBox* box : {cbDelimiter, cbEncoding, cbSheet})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { reloadPreview(); });
    connect(chkNames, &QCheckBox::toggled, this, [this] { reloadPreview(); });

    FormCreate();
}

TfrmImportData::~TfrmImportData() = default;

void TfrmImportData::FormCreate()
{
    // Adding the blank entry fires currentIndexChanged, and loading_ makes
    // edtemlTablePropertiesChange ignore it. setCurrentIndex(0) changes nothing, so table_ starts
    // empty.
    loading_ = true;
    try {
        edtemlTable->addItem(QString());
        edtemlTable->addItems(userTableNames(dm_.TransRead));
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    edtemlTable->setCurrentIndex(0);
    loading_ = false;
    // The sheet controls wait for a workbook, and the register check waits for a list table.
    lblSheet->setEnabled(false);
    cbSheet->setEnabled(false);
    chkSkipRegisters->setEnabled(false);
}

void TfrmImportData::showError(const QString& text)
{
    ShowMessageBox(QString(), QStringLiteral("ERROR"), text, MsgButton::Ok, MsgIcon::Error, MsgDefault::First);
}

void TfrmImportData::edtemlTablePropertiesChange()
{
    if (loading_)
        return;
    table_.reset();
    const QString name = edtemlTable->currentText().trimmed();
    if (!name.isEmpty()) {
        try {
            table_ = describeTransferTable(dm_.TransRead, name);
        } catch (const std::exception& e) {
            showError(QString::fromUtf8(e.what()));
        }
    }
    // The register option is enabled, and checked, only for a list table. The check is reset each
    // time the table changes.
    const bool list = table_ && table_->listTable;
    chkSkipRegisters->setEnabled(list);
    chkSkipRegisters->setChecked(list);
    // The mapping is rebuilt against the file columns already read, so a file chosen earlier is
    // kept.
    rebuildMapping();
}

void TfrmImportData::btnBrowseClick()
{
    // An empty path, from a cancelled dialog or an unset chooseFile, changes nothing.
    const QString path = chooseFile ? chooseFile() : QString();
    if (!path.isEmpty())
        setSourceFile(path);
}

void TfrmImportData::setSourceFile(const QString& path)
{
    // Without loading_, clearing and refilling cbSheet and setting cbDelimiter would each trigger
    // a preview reload.
    loading_ = true;
    edtFile->setText(path);
    const bool workbook = sourceFormatOfFile(path) == SourceFormat::Workbook;
    for (QWidget* w : std::initializer_list<QWidget*>{lblDelimiter, cbDelimiter, lblEncoding, cbEncoding})
        w->setEnabled(!workbook);
    lblSheet->setEnabled(workbook);
    cbSheet->setEnabled(workbook);
    cbSheet->clear();
    try {
        if (workbook) {
            cbSheet->addItems(workbookSheetNames(path));
        } else {
            const auto fallback = static_cast<TextEncoding>(cbEncoding->currentData().toInt());
            const DetectedEncoding detected = detectFileEncoding(path, fallback);
            const QChar guess = guessFileDelimiter(path, detected.encoding);
            // If the guess is not among the choices, findData gives -1 and the box is left with no
            // selection.
            cbDelimiter->setCurrentIndex(cbDelimiter->findData(QVariant(guess)));
        }
    } catch (const TabularError& e) {
        showError(QString::fromUtf8(e.what()));
    }
    loading_ = false;
    reloadPreview();
}

ImportSourceSettings TfrmImportData::sourceSettings() const
{
    ImportSourceSettings settings;
    settings.path = edtFile->text();
    settings.format = sourceFormatOfFile(settings.path);
    // With no sheets, currentIndex is -1, which is clamped to sheet 0.
    settings.sheet = std::max(0, cbSheet->currentIndex());
    settings.firstLineNames = chkNames->isChecked();
    if (settings.format == SourceFormat::Delimited) {
        const auto fallback = static_cast<TextEncoding>(cbEncoding->currentData().toInt());
        settings.delimited.delimiter = cbDelimiter->currentData().toChar();
        // The encoding is detected from the file again on each call, with the chosen fallback.
        settings.delimited.encoding = detectFileEncoding(settings.path, fallback).encoding;
    }
    return settings;
}

void TfrmImportData::reloadPreview()
{
    if (loading_)
        return;
    // Everything is cleared first, so a file that fails to read leaves an empty preview and
    // mapping boxes offering only "(not imported)".
    cxPreview->clear();
    cxPreview->setRowCount(0);
    cxPreview->setColumnCount(0);
    lblDetected->clear();
    sourceNames_.clear();
    sourceLabels_.clear();
    if (!edtFile->text().isEmpty()) {
        try {
            const ImportSourceSettings settings = sourceSettings();
            if (settings.format == SourceFormat::Delimited) {
                const auto fallback = static_cast<TextEncoding>(cbEncoding->currentData().toInt());
                const DetectedEncoding detected = detectFileEncoding(settings.path, fallback);
                lblDetected->setText(QStringLiteral("Read as %1%2")
                                         .arg(encodingName(detected.encoding),
                                              detected.byteOrderMark ? QStringLiteral(" (byte order mark)")
                                                                     : QString()));
            }
            ImportSource source = openImportSource(settings);
            // Only the first PreviewRows rows are read for display.
            const std::vector<Row> rows = readPreviewRows(*source.rows, PreviewRows);
            sourceNames_ = source.names;
            // The number of labels sets how many file columns the mapping boxes offer.
            sourceLabels_ = sourceColumnLabels(source.names, rows);
            cxPreview->setColumnCount(static_cast<int>(sourceLabels_.size()));
            cxPreview->setHorizontalHeaderLabels(sourceLabels_);
            cxPreview->setRowCount(static_cast<int>(rows.size()));
            // Rows may differ in length; each row fills only its own cells.
            for (int r = 0; r < static_cast<int>(rows.size()); ++r)
                for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
                    cxPreview->setItem(r, c, new QTableWidgetItem(cellText(rows[r][c])));
        } catch (const TabularError& e) {
            // Read errors go to the results pane, not to a message box.
            cxResults->appendPlainText(QString::fromUtf8(e.what()));
        }
    }
    rebuildMapping();
}

void TfrmImportData::rebuildMapping()
{
    cxMapping->setRowCount(0);
    if (!table_)
        return;
    // proposed[c] is a file column index, or -1. The box index is proposed[c] + 1 because item 0
    // is NotImported; for example, file column 2 selects box index 3.
    const ColumnMapping proposed =
        matchColumns(*table_, sourceNames_, static_cast<int>(sourceLabels_.size()));
    // The key column gets no combo box, so mapping() leaves it at -1.
    const int key = table_->generatedKeyColumn();
    cxMapping->setRowCount(static_cast<int>(table_->columns.size()));
    for (int c = 0; c < table_->columns.size(); ++c) {
        auto* name = new QTableWidgetItem(table_->columns[c].name);
        cxMapping->setItem(c, 0, name);
        if (c == key) {
            cxMapping->setItem(c, 1, new QTableWidgetItem(keyNote(*table_)));
            continue;
        }
        auto* box = new QComboBox;
        box->setAccessibleName(QStringLiteral("File column for %1").arg(table_->columns[c].name));
        box->addItem(NotImported, -1);
        for (int s = 0; s < sourceLabels_.size(); ++s)
            box->addItem(sourceLabels_[s], s);
        box->setCurrentIndex(proposed[c] + 1);
        cxMapping->setCellWidget(c, 1, box);
    }
    cxMapping->resizeColumnToContents(0);
}

ColumnMapping TfrmImportData::mapping() const
{
    // Every entry starts at -1; the key column and any row without a box keep it.
    ColumnMapping result(table_ ? table_->columns.size() : 0, -1);
    for (int c = 0; c < static_cast<int>(result.size()); ++c)
        if (auto* box = qobject_cast<QComboBox*>(cxMapping->cellWidget(c, 1)))
            result[c] = box->currentData().toInt();
    return result;
}

void TfrmImportData::mapColumn(const QString& tableColumn, int sourceColumn)
{
    if (!table_)
        return;
    const int row = table_->columnIndex(tableColumn);
    // An unknown table column, or a file column not in the box, leaves the box without a selection
    // (findData gives -1) or does nothing.
    if (auto* box = qobject_cast<QComboBox*>(cxMapping->cellWidget(row, 1)))
        box->setCurrentIndex(box->findData(sourceColumn));
}

void TfrmImportData::setRunning(bool running)
{
    running_ = running;
    // This loop enables every listed control when an import ends; the else branch below then
    // narrows them back to what the file kind and table allow.
    for (QWidget* w : std::initializer_list<QWidget*>{edtemlTable, btnBrowse, btnImport, btnClose, cxMapping,
                                                      chkNames, chkSkipRegisters, cbDelimiter, cbEncoding, cbSheet})
        w->setEnabled(!running);
    pbImport->setVisible(running);
    btnCancel->setVisible(running);
    if (running) {
        pbImport->setValue(0);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
        // The source settings follow the file kind again.
        const bool workbook = sourceFormatOfFile(edtFile->text()) == SourceFormat::Workbook;
        cbSheet->setEnabled(workbook);
        cbDelimiter->setEnabled(!workbook);
        cbEncoding->setEnabled(!workbook);
        // The sheet and register controls are reset from the current file kind and table.
        chkSkipRegisters->setEnabled(table_ && table_->listTable);
    }
}

void TfrmImportData::btnExportClick()
{
    // The results pane is cleared even when nothing is imported.
    cxResults->clear();
    if (!table_ || running_)
        return;
    if (edtFile->text().isEmpty()) {
        ShowMessageBox(QString(), QStringLiteral("No file chosen"), QStringLiteral("Choose the file to import first."),
                       MsgButton::Ok, MsgIcon::Information, MsgDefault::First);
        return;
    }
    ImportOptions options;
    // Applied only for a list table, whatever the checkbox shows.
    options.skipRegisters = table_->listTable && chkSkipRegisters->isChecked();
    ImportObserver observer;
    observer.report = [this](const QString& line) { cxResults->appendPlainText(line); };
    observer.progress = [this](const ImportStatistics& s, double done) {
        pbImport->setValue(static_cast<int>(done * 1000));
        pbImport->setFormat(QStringLiteral("Importing... %1 rows read").arg(s.rowsRead));
        QCoreApplication::processEvents();
        return !cancelRequested_;
    };
    // The mapping is read before setRunning disables the grid.
    const ColumnMapping chosen = mapping();
    cancelRequested_ = false;
    setRunning(true);
    std::optional<ImportStatistics> statistics;
    QString error;
    try {
        // The source is reopened from the current settings; the rows read for the preview are not
        // reused.
        ImportSource source = openImportSource(sourceSettings());
        statistics = importRows(dm_.dbFBAuto, *table_, source, chosen, options, observer);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    setRunning(false);
    // statistics stays empty when an exception was caught, and its text is shown.
    if (!statistics) {
        showError(error);
        return;
    }
    const QStringList summary = statistics->summary();
    cxResults->appendPlainText(QString());
    for (const QString& line : summary)
        cxResults->appendPlainText(line);
    // The first summary line becomes the message title, and the rest are joined with '\r' as its
    // text.
    ShowMessageBox(QString(), summary.first(), summary.mid(1).join(QLatin1Char('\r')), MsgButton::Ok,
                   MsgIcon::Information, MsgDefault::First);
}

void TfrmImportData::btnCloseClick()
{
    close();
}

bool TfrmImportData::FormKeyDown(QKeyEvent* event)
{
    // Escape during an import only flags the cancel and consumes the key; otherwise the base
    // handling applies.
    if (running_ && event->key() == Qt::Key_Escape) {
        cancelRequested_ = true;
        return true;
    }
    return TfrmDefaultModal::FormKeyDown(event);
}

void TfrmImportData::reject()
{
    // Closing while importing cancels first; the window closes afterwards.
    if (running_) {
        // The window stays open; it can be closed once importRows has returned.
        cancelRequested_ = true;
        return;
    }
    TfrmDefaultModal::reject();
}

} // namespace mox
