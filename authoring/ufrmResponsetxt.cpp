/*
 * Edits one follow-up message of an auto-responder: its settings fields, its attachments, and a
 * body kept both as plain text and as HTML, with the HTML editable in a visual editor or as raw
 * text. message_ holds the stored row. RowEditors binds title, subject and interval to it, while
 * the plain and HTML bodies are copied in and out by hand. Tab changes drive the HTML: leaving a
 * body page stores that page's edits into TXTHTML and saves quietly, and entering a page reloads
 * TXTHTML into it. OpenMessage must succeed before the window is shown; done stores everything
 * once, then closes the message.
 */
#include "ufrmResponsetxt.h"

#include "FocusNextControl.h"
#include "HtmlDocumentText.h"
#include "MailAccess.h"
#include "MergeFieldChoices.h"
#include "MessageBox.h"
#include "MessagePreview.h"
#include "MessagePreviewDialog.h"
#include "PlainTextFromHtml.h"
#include "ResponseDelay.h"
#include "ResponseTestMessage.h"
#include "RowEditors.h"
#include "VisualHtmlEditor.h"

#include "TdmFIB.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QDir>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace mox {

namespace {

// Font names offered in the font box; a font reported by the editor that is missing here is
// appended at run time.
const char* const kFonts[] = {"Arial",   "Arial Black",     "Comic Sans MS", "Courier New", "Georgia",
                              "Impact",  "Lucida Console",  "Tahoma",        "Times New Roman",
                              "Trebuchet MS", "Verdana"};

// Display name and lower-case hex value; the value is the combo item's data, which
// SyncFormatControls compares against in lower case.
const std::pair<const char*, const char*> kColours[] = {
    {"Black", "#000000"},  {"Dim grey", "#696969"}, {"Grey", "#808080"},    {"Silver", "#c0c0c0"},
    {"White", "#ffffff"},  {"Maroon", "#800000"},   {"Red", "#ff0000"},     {"Orange", "#ffa500"},
    {"Yellow", "#ffff00"}, {"Olive", "#808000"},    {"Green", "#008000"},   {"Lime", "#00ff00"},
    {"Teal", "#008080"},   {"Aqua", "#00ffff"},     {"Navy", "#000080"},    {"Blue", "#0000ff"},
    {"Purple", "#800080"}, {"Fuchsia", "#ff00ff"}};

QIcon swatch(const QString& colour)
{
    // A 14 by 14 square filled with the colour; the rectangle from 0 to 13 draws a one-pixel dark
    // grey border inside it.
    QPixmap pixmap(14, 14);
    pixmap.fill(QColor(colour));
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

QPushButton* pushButton(const char* name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so a focused button does not become the dialog's default and take Enter
    // presses meant for the fields.
    b->setAutoDefault(false);
    return b;
}

// A small picture button named by its tool tip.
QToolButton* toolButton(const char* name, const QString& text, const QString& tip)
{
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    return b;
}

QLabel* buddyLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// Keys that move about the list rather than act on the entry.
bool isNavigationKey(int key)
{
    // Any key not listed here, on a selected attachment, asks to delete it (see eventFilter).
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

// A link or picture address that would run script when followed.
bool isScriptAddress(const QString& address)
{
    // Whitespace and control characters are dropped and the rest lower-cased before the prefix
    // test. Example: " Java\tScript:x" becomes "javascript:x" and is refused.
    QString compact;
    for (const QChar c : address)
        if (!c.isSpace() && c.unicode() >= 0x20)
            compact.append(c.toLower());
    return compact.startsWith(QLatin1String("javascript:")) || compact.startsWith(QLatin1String("vbscript:"));
}

} // namespace

// mailClients starts at the real clients, and the callbacks below all have working defaults; each
// can be replaced after construction.
TfrmReponsetxt::TfrmReponsetxt(TdmFIB& dm, QWidget* parent)
    : TfrmDefaultModal(parent), mailClients(&RealMailClients()), dm_(dm), message_(dm)
{
    setObjectName(QStringLiteral("frmReponsetxt"));
    setWindowTitle(QStringLiteral("Email responder to send"));
    InputBox = [this](const QString& title, const QString& prompt) -> std::optional<QString> {
        bool ok = false;
        const QString typed = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, QString(), &ok);
        // A cancelled dialog gives nullopt, so callers can tell cancel from an empty entry.
        return ok ? std::optional<QString>(typed) : std::nullopt;
    };
    chooseOpenFile = [this](const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(this, title, QString(), filter);
    };
    chooseSaveFile = [this](const QString& title, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, QString(), filter);
    };
    openFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    showPreview = [](TdmFIB& dm, QWidget* parent, int responderId, const QString& title, const QString& subject,
                     const QString& html, const QString& plain) {
        showMessagePreview(dm, parent, responderId, MessageTexts{title, subject, html, plain});
    };
    // The editors work on message_'s row; the bindings are only made in OpenMessage.
    editors_ = new RowEditors(message_.row(), this);
    buildForm();
}

TfrmReponsetxt::~TfrmReponsetxt()
{
    // A window destroyed without being closed keeps what was typed in its
    // text boxes; the visual page is not asked, the view is going.
    if (!closing_) {
        // Plain text is stored only if modified, and raw HTML only if the raw page is the one
        // showing; done sets closing_, so this runs only when done never did.
        takePlainText();
        if (currentPage_ == RawHtmlPage && memRawHtml->document()->isModified())
            setHtml(WithLineEndsOf(message_.text(QStringLiteral("TXTHTML")), memRawHtml->toPlainText()));
    }
    // The message is closed on every path; after done it has already been closed once.
    message_.close();
}

void TfrmReponsetxt::buildForm()
{
    auto* ribbon = new QTabWidget;
    ribbon->setObjectName(QStringLiteral("ribbon"));
    ribbon->addTab(buildDetailsPage(), QStringLiteral("Follow-up details"));
    ribbon->addTab(buildFormattingPage(), QStringLiteral("Email formatting"));
    ribbon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The ribbon sits in the modal's top bar and keeps to its size hint (Maximum), leaving the
    // height to the body.
    topBarLayout()->addWidget(ribbon);

    auto* body = new QVBoxLayout(pnlForm);
    body->setContentsMargins(6, 6, 6, 6);
    body->addWidget(buildBody());
    resize(1000, 720);

    // Enter in any of these fields moves focus instead of closing the dialog.
    for (QWidget* field : {static_cast<QWidget*>(edtTitle), static_cast<QWidget*>(edtFollowWhen),
                           static_cast<QWidget*>(edtDelay), static_cast<QWidget*>(edtSubject),
                           static_cast<QWidget*>(cbFields)})
        InstallEnterMovesFocus(field);
}

QWidget* TfrmReponsetxt::buildDetailsPage()
{
    edtFollowUp = new QSpinBox;
    edtFollowUp->setObjectName(QStringLiteral("edtFollowUp"));
    // Read-only and unfocusable, with the widest int range so that any stored number displays.
    edtFollowUp->setRange(-2147483647, 2147483647);
    edtFollowUp->setReadOnly(true);
    edtFollowUp->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edtFollowUp->setFocusPolicy(Qt::NoFocus);
    edtTitle = new QLineEdit;
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    edtFollowWhen = new QSpinBox;
    edtFollowWhen->setObjectName(QStringLiteral("edtFollowWhen"));
    // Interval days run from 0, which the label calls immediate, up to 100000.
    edtFollowWhen->setRange(0, 100000);
    edtDelay = new QComboBox;
    edtDelay->setObjectName(QStringLiteral("edtDelay"));
    edtDelay->addItems(DelayTexts());
    edtSubject = new QLineEdit;
    edtSubject->setObjectName(QStringLiteral("edtSubject"));

    auto* settings = new QGroupBox(QStringLiteral("Responder settings"));
    auto* settingsForm = new QFormLayout(settings);
    settingsForm->addRow(buddyLabel(QStringLiteral("Follow up Seq No:"), edtFollowUp), edtFollowUp);
    settingsForm->addRow(buddyLabel(QStringLiteral("Follow up title: "), edtTitle), edtTitle);
    settingsForm->addRow(buddyLabel(QStringLiteral("Follow up Days (0) for immediate"), edtFollowWhen), edtFollowWhen);
    settingsForm->addRow(buddyLabel(QStringLiteral("Delay send until"), edtDelay), edtDelay);

    auto* options = new QGroupBox(QStringLiteral("Email options"));
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(buddyLabel(QStringLiteral("Subject for the email:"), edtSubject));
    optionsLayout->addWidget(edtSubject);
    optionsLayout->addStretch(1);

    btnAttachment = pushButton("btnAttachment", QStringLiteral("Add Attachment"));
    lstAttachments = new QListWidget;
    lstAttachments->setObjectName(QStringLiteral("lstAttachments"));
    lstAttachments->setAccessibleName(QStringLiteral("Attachments"));
    // The list is filtered by this window so key presses on it can delete attachments.
    lstAttachments->setMaximumHeight(90);
    lstAttachments->installEventFilter(this);
    auto* attachments = new QGroupBox(QStringLiteral("Attachments"));
    auto* attachmentsLayout = new QVBoxLayout(attachments);
    attachmentsLayout->addWidget(btnAttachment, 0, Qt::AlignLeft);
    attachmentsLayout->addWidget(lstAttachments);

    btnTestEmail = toolButton("btnTestEmail", QString(), QStringLiteral("Send a test of this message"));
    btnTestEmail->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    btnTestEmail->setIconSize(QSize(32, 32));
    auto* test = new QGroupBox(QStringLiteral("Send Test"));
    auto* testLayout = new QVBoxLayout(test);
    testLayout->addWidget(btnTestEmail, 0, Qt::AlignCenter);

    btnPreview = pushButton("btnPreview", QStringLiteral("Preview"));
    auto* preview = new QGroupBox(QStringLiteral("Preview"));
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->addWidget(btnPreview, 0, Qt::AlignCenter);

    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->addWidget(settings, 3);
    row->addWidget(options, 3);
    row->addWidget(attachments, 3);
    row->addWidget(test, 1);
    row->addWidget(preview, 1);

    connect(btnAttachment, &QPushButton::clicked, this, &TfrmReponsetxt::btnAttachmentClick);
    connect(btnTestEmail, &QToolButton::clicked, this, &TfrmReponsetxt::btnTestEmailClick);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmReponsetxt::btnPreviewClick);
    connect(lstAttachments, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Errors of the associated program are its own business.
        if (item && openFile)
            openFile(item->data(Qt::UserRole + 1).toString());
    });
    return page;
}

QWidget* TfrmReponsetxt::buildFormattingPage()
{
    cbFields = new QComboBox;
    cbFields->setObjectName(QStringLiteral("cbFields"));
    btnInsert = pushButton("btnInsert", QStringLiteral("Insert"));
    auto* fields = new QGroupBox(QStringLiteral("Form fields"));
    auto* fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->addWidget(buddyLabel(QStringLiteral("Available table fields"), cbFields));
    fieldsLayout->addWidget(cbFields);
    fieldsLayout->addWidget(btnInsert, 0, Qt::AlignLeft);

    cbFontName = new QComboBox;
    cbFontName->setObjectName(QStringLiteral("cbFontName"));
    cbFontName->setAccessibleName(QStringLiteral("Font name"));
    cbFontName->setToolTip(QStringLiteral("Font name"));
    for (const char* font : kFonts)
        cbFontName->addItem(QLatin1String(font));
    // No font is shown until the editor reports one or the user picks one.
    cbFontName->setCurrentIndex(-1);
    cbColour = new QComboBox;
    cbColour->setObjectName(QStringLiteral("cbColour"));
    cbColour->setAccessibleName(QStringLiteral("Font colour"));
    cbColour->setToolTip(QStringLiteral("Font colour"));
    for (const auto& [name, value] : kColours)
        cbColour->addItem(swatch(QLatin1String(value)), QLatin1String(name), QLatin1String(value));
    cbColour->setCurrentIndex(-1);
    cbFontSize = new QComboBox;
    cbFontSize->setObjectName(QStringLiteral("cbFontSize"));
    cbFontSize->setAccessibleName(QStringLiteral("Font size"));
    cbFontSize->setToolTip(QStringLiteral("Font size"));
    // Sizes 1 to 7 are sent as the FontSize command's value.
    for (int size = 1; size <= 7; ++size)
        cbFontSize->addItem(QString::number(size));

    btnBold = toolButton("btnBold", QStringLiteral("B"), QStringLiteral("Toggle Bold"));
    btnItalic = toolButton("btnItalic", QStringLiteral("I"), QStringLiteral("Toggle Italic setting"));
    btnUnderline = toolButton("btnUnderline", QStringLiteral("U"), QStringLiteral("Toggle Underline"));
    btnLeft = toolButton("btnLeft", QStringLiteral("Left"), QStringLiteral("Left Justify"));
    btnRight = toolButton("btnRight", QStringLiteral("Right"), QStringLiteral("Right Justify"));
    btnFull = toolButton("btnFull", QStringLiteral("Full"), QStringLiteral("Full Justify"));
    btnCentre = toolButton("btnCentre", QStringLiteral("Centre"), QStringLiteral("Centre Justify"));
    btnUndo = toolButton("btnUndo", QStringLiteral("Undo"), QStringLiteral("Undo last command"));
    btnRedo = toolButton("btnRedo", QStringLiteral("Redo"), QStringLiteral("Redo last command"));
    btnImage = toolButton("btnImage", QStringLiteral("Image"), QStringLiteral("Insert Image"));
    btnLine = toolButton("btnLine", QStringLiteral("Line"), QStringLiteral("Insert Line"));
    btnLink = toolButton("btnLink", QStringLiteral("Link"), QStringLiteral("Insert Link"));
    QFont bold = btnBold->font();
    bold.setBold(true);
    btnBold->setFont(bold);
    QFont italic = btnItalic->font();
    italic.setItalic(true);
    btnItalic->setFont(italic);
    QFont underline = btnUnderline->font();
    underline.setUnderline(true);
    btnUnderline->setFont(underline);

    grpFormatting = new QGroupBox(QStringLiteral("Formatting"));
    grpFormatting->setObjectName(QStringLiteral("grpFormatting"));
    auto* formatting = new QGridLayout(grpFormatting);
    formatting->addWidget(cbFontName, 0, 0, 1, 3);
    formatting->addWidget(cbColour, 0, 3, 1, 3);
    formatting->addWidget(cbFontSize, 0, 6, 1, 1);
    int column = 0;
    for (QToolButton* b : {btnBold, btnItalic, btnUnderline, btnLeft, btnRight, btnFull, btnCentre, btnUndo, btnRedo,
                           btnImage, btnLine, btnLink})
        formatting->addWidget(b, 1, column++);
    // Formatting stays off until the HTML View page is entered.
    grpFormatting->setEnabled(false);

    btnImport = pushButton("btnImport", QStringLiteral("Import HTML File..."));
    btnExport = pushButton("btnExport", QStringLiteral("Export to HTML File..."));
    auto* file = new QGroupBox(QStringLiteral("HTML File"));
    auto* fileLayout = new QVBoxLayout(file);
    fileLayout->addWidget(btnImport);
    fileLayout->addWidget(btnExport);
    fileLayout->addStretch(1);

    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->addWidget(fields, 2);
    row->addWidget(grpFormatting, 5);
    row->addWidget(file, 1);

    connect(btnInsert, &QPushButton::clicked, this, &TfrmReponsetxt::btnInsertClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmReponsetxt::btnImportClick);
    connect(btnExport, &QPushButton::clicked, this, &TfrmReponsetxt::btnExportClick);
    const std::pair<QToolButton*, const char*> commands[] = {
        {btnBold, "Bold"},         {btnItalic, "Italic"},         {btnUnderline, "Underline"},
        {btnLeft, "JustifyLeft"},  {btnCentre, "JustifyCenter"},  {btnRight, "JustifyRight"},
        {btnFull, "JustifyFull"},  {btnUndo, "Undo"},             {btnRedo, "Redo"},
        {btnLine, "InsertHorizontalRule"}};
    // Each button sends its command name with no value; the name is copied into the lambda as a
    // QString.
    for (const auto& [b, name] : commands)
        connect(b, &QToolButton::clicked, this, [this, name = QString::fromLatin1(name)] { command(name); });
    connect(btnImage, &QToolButton::clicked, this,
            [this] { askAndCommand(QStringLiteral("InsertImage"), QStringLiteral("Image address")); });
    connect(btnLink, &QToolButton::clicked, this,
            [this] { askAndCommand(QStringLiteral("CreateLink"), QStringLiteral("Link address")); });
    // activated fires only on user choices, not when SyncFormatControls sets an index with signals
    // blocked.
    connect(cbFontName, &QComboBox::activated, this, [this](int) { fontNameChosen(); });
    connect(cbFontSize, &QComboBox::activated, this,
            [this](int) { command(QStringLiteral("FontSize"), cbFontSize->currentText()); });
    connect(cbColour, &QComboBox::activated, this,
            [this](int) { command(QStringLiteral("ForeColor"), cbColour->currentData().toString()); });
    return page;
}

QWidget* TfrmReponsetxt::buildBody()
{
    memPlain = new QPlainTextEdit;
    memPlain->setObjectName(QStringLiteral("memPlain"));
    memPlain->setAccessibleName(QStringLiteral("Plain text body"));
    btnPlainFromHtml = pushButton("btnPlainFromHtml", QStringLiteral("Make plain text from HTML"));
    auto* plainPage = new QWidget;
    auto* plainLayout = new QVBoxLayout(plainPage);
    plainLayout->setContentsMargins(0, 0, 0, 0);
    plainLayout->addWidget(memPlain, 1);
    plainLayout->addWidget(btnPlainFromHtml, 0, Qt::AlignLeft);

    htmlEditor = new VisualHtmlEditor;
    htmlEditor->setObjectName(QStringLiteral("htmlEditor"));
    // A mouse press in the editor refreshes the font, size and colour boxes from the caret.
    htmlEditor->onMousePress = [this] { SyncFormatControls(); };
    // Said at once, so that nobody goes on editing a page that is gone.
    connect(htmlEditor, &VisualHtmlEditor::documentLost, this, [this] {
        // The stored HTML is left as it was, so the user is told to reopen the page.
        inform(QStringLiteral("The HTML view stopped working. Its edits since the page was opened could not be "
                              "kept; the stored HTML is unchanged. Open the page again to go on editing."));
    });

    memRawHtml = new QPlainTextEdit;
    memRawHtml->setObjectName(QStringLiteral("memRawHtml"));
    memRawHtml->setAccessibleName(QStringLiteral("Raw HTML body"));
    memRawHtml->setLineWrapMode(QPlainTextEdit::NoWrap);

    pcBody = new QTabWidget;
    pcBody->setObjectName(QStringLiteral("pcBody"));
    pcBody->setTabPosition(QTabWidget::South);
    pcBody->addTab(plainPage, QStringLiteral("Plain Text"));
    pcBody->addTab(htmlEditor, QStringLiteral("HTML View"));
    pcBody->addTab(memRawHtml, QStringLiteral("Raw HTML"));
    // Starts on plain text, so no HTML page is live until the user switches.
    pcBody->setCurrentIndex(PlainTextPage);

    // Every tab switch stores the page left and loads the page entered.
    connect(pcBody, &QTabWidget::currentChanged, this, &TfrmReponsetxt::pageChanged);
    connect(btnPlainFromHtml, &QPushButton::clicked, this, &TfrmReponsetxt::btnPlainFromHtmlClick);
    return pcBody;
}

void TfrmReponsetxt::bindColumns()
{
    editors_->bindText(edtTitle, QStringLiteral("TITLE"));
    editors_->bindText(edtSubject, QStringLiteral("SUBJECT"));
    editors_->bindNumber(edtFollowWhen, QStringLiteral("FOLLOWWHEN"));
    // DELAY is written only for a real index that differs from the stored one, and only while the
    // message is open.
    connect(edtDelay, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && message_.isOpen() && message_.value(QStringLiteral("DELAY")).toInt() != index)
            message_.setValue(QStringLiteral("DELAY"), index);
    });
}

bool TfrmReponsetxt::OpenMessage(int responderId)
{
    ResponderId = responderId;
    // FollowUpNo must be set before this call; on failure nothing is bound and showEvent later
    // rejects the window.
    if (!message_.open(responderId, FollowUpNo))
        return false;
    bindColumns();
    editors_->load();
    {
        // Blocked so that showing the stored delay does not write it back through the handler
        // connected in bindColumns. A stored value outside the list leaves no item selected (-1).
        const QSignalBlocker blocker(edtDelay);
        const int delay = message_.value(QStringLiteral("DELAY")).toInt();
        edtDelay->setCurrentIndex(delay >= 0 && delay < edtDelay->count() ? delay : -1);
    }
    edtFollowUp->setValue(FollowUpNo);
    memPlain->setPlainText(message_.text(QStringLiteral("TXTPLAIN")));
    // Cleared so that loading the text does not count as an edit to store later.
    memPlain->document()->setModified(false);
    loadAttachmentList();
    fillMergeFields();
    return true;
}

void TfrmReponsetxt::showEvent(QShowEvent* event)
{
    TfrmDefaultModal::showEvent(event);
    // Only the first show checks the message.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    if (!message_.isOpen())
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
}

void TfrmReponsetxt::fillMergeFields()
{
    cbFields->clear();
    cbFields->addItems(MergeFieldChoices(dm_, ResponderId));
    // The first field is selected when there is one, so Insert works without a choice.
    cbFields->setCurrentIndex(cbFields->count() > 0 ? 0 : -1);
}

void TfrmReponsetxt::loadAttachmentList()
{
    lstAttachments->clear();
    QFileIconProvider icons;
    for (const MessageAttachment& attachment : message_.attachments()) {
        const QFileInfo info(attachment.fileName);
        // An existing file gets its own icon; a missing one gets the generic icon of an empty
        // QFileInfo.
        auto* item = new QListWidgetItem(icons.icon(info.exists() ? info : QFileInfo()), info.fileName());
        item->setToolTip(attachment.fileName);
        // UserRole holds the attachment id used for deletion; UserRole + 1 holds the path used for
        // opening.
        item->setData(Qt::UserRole, attachment.id);
        item->setData(Qt::UserRole + 1, attachment.fileName);
        lstAttachments->addItem(item);
    }
}

// ---- The body pages

void TfrmReponsetxt::pageChanged(int index)
{
    const int previous = currentPage_;
    // currentPage_ is updated before leavePage, so takeRawHtml's guard sees the new page and
    // stores the raw text when the raw page is left.
    currentPage_ = index;
    leavePage(previous);
    enterPage(index);
}

void TfrmReponsetxt::leavePage(int index)
{
    if (index == HtmlViewPage) {
        grpFormatting->setEnabled(false);
        // Visual edits are stored before the editor is stopped, then the row is saved.
        storeVisualEdits();
        htmlEditor->stopEditing();
        message_.saveQuietly();
    } else if (index == RawHtmlPage) {
        takeRawHtml();
        message_.saveQuietly();
    }
}

void TfrmReponsetxt::enterPage(int index)
{
    if (index == HtmlViewPage) {
        grpFormatting->setEnabled(true);
        // Both pages reload from TXTHTML, so each sees what the other page stored.
        htmlEditor->load(message_.text(QStringLiteral("TXTHTML")));
    } else if (index == RawHtmlPage) {
        memRawHtml->setPlainText(message_.text(QStringLiteral("TXTHTML")));
        // Cleared so that leaving without typing does not rewrite TXTHTML.
        memRawHtml->document()->setModified(false);
    }
}

void TfrmReponsetxt::storeVisualEdits()
{
    // Only a document the editor reports as changed is stored.
    if (const std::optional<QString> edited = htmlEditor->changedDocument())
        setHtml(*edited);
}

void TfrmReponsetxt::setHtml(const QString& html)
{
    // Empty HTML is stored as null; anything else passes through HtmlForStorage first.
    message_.setValue(QStringLiteral("TXTHTML"), html.isEmpty() ? QVariant() : QVariant(HtmlForStorage(html)));
}

void TfrmReponsetxt::takePlainText()
{
    // Unmodified text is never written, so an untouched field keeps its stored value.
    if (!memPlain->document()->isModified())
        return;
    const QString text = memPlain->toPlainText();
    // Empty text is stored as null, like empty HTML.
    message_.setValue(QStringLiteral("TXTPLAIN"), text.isEmpty() ? QVariant() : QVariant(text));
    memPlain->document()->setModified(false);
}

void TfrmReponsetxt::takeRawHtml()
{
    // Skipped while the raw page is current; saveMessage and the destructor handle that case
    // themselves.
    if (currentPage_ == RawHtmlPage || !memRawHtml->document()->isModified())
        return;
    // The new text is passed through WithLineEndsOf together with the stored HTML before it is
    // stored.
    setHtml(WithLineEndsOf(message_.text(QStringLiteral("TXTHTML")), memRawHtml->toPlainText()));
    memRawHtml->document()->setModified(false);
}

void TfrmReponsetxt::saveMessage()
{
    takePlainText();
    // Each body page stores its own edits here, because a tab switch has not happened.
    if (currentPage_ == HtmlViewPage)
        storeVisualEdits();
    if (currentPage_ == RawHtmlPage && memRawHtml->document()->isModified()) {
        setHtml(WithLineEndsOf(message_.text(QStringLiteral("TXTHTML")), memRawHtml->toPlainText()));
        memRawHtml->document()->setModified(false);
    }
    // Saved even if nothing changed, because RowEditors and the DELAY handler write to the row
    // directly.
    message_.saveQuietly();
}

QString TfrmReponsetxt::currentHtml()
{
    // Order: changed visual document, then modified raw text, then the stored HTML; nothing is
    // stored by this call.
    if (currentPage_ == HtmlViewPage)
        if (const std::optional<QString> edited = htmlEditor->changedDocument())
            return *edited;
    if (currentPage_ == RawHtmlPage && memRawHtml->document()->isModified())
        return WithLineEndsOf(message_.text(QStringLiteral("TXTHTML")), memRawHtml->toPlainText());
    return message_.text(QStringLiteral("TXTHTML"));
}

void TfrmReponsetxt::done(int result)
{
    // A second call, such as a close() from inside a handler, returns at once.
    if (closing_)
        return;
    closing_ = true;
    // The plain page first, so that a visible HTML page stores its content.
    pcBody->setCurrentIndex(PlainTextPage);
    saveMessage();
    message_.close();
    TfrmDefaultModal::done(result);
}

// ---- Formatting

void TfrmReponsetxt::command(const QString& name, const QString& value)
{
    // Formatting commands reach the editor only while the HTML View page is showing.
    if (currentPage_ != HtmlViewPage)
        return;
    htmlEditor->execCommand(name, value);
}

void TfrmReponsetxt::askAndCommand(const QString& name, const QString& prompt)
{
    // Also needs the editor to be ready and an InputBox callback; otherwise no prompt appears.
    if (currentPage_ != HtmlViewPage || !htmlEditor->isReady() || !InputBox)
        return;
    const std::optional<QString> address = InputBox(windowTitle(), prompt);
    // Cancel or a blank answer does nothing; the address is trimmed before use.
    if (!address || address->trimmed().isEmpty())
        return;
    // A script address in the message would run in readers that allow it.
    if (isScriptAddress(*address)) {
        inform(QStringLiteral("A script cannot be used as an address in a message"));
        return;
    }
    htmlEditor->execCommand(name, address->trimmed());
}

void TfrmReponsetxt::fontNameChosen()
{
    // The current size is sent again after the font name.
    command(QStringLiteral("FontName"), cbFontName->currentText());
    command(QStringLiteral("FontSize"), cbFontSize->currentText());
}

void TfrmReponsetxt::SyncFormatControls()
{
    // The caret format arrives in a callback; if the window is gone by then, the guard makes it do
    // nothing.
    QPointer<TfrmReponsetxt> self(this);
    htmlEditor->readCaretFormat([self](const CaretFormat& format) {
        if (!self)
            return;
        // Showing a value issues no command: only user choices do.
        if (!format.fontName.isEmpty()) {
            const QSignalBlocker blocker(self->cbFontName);
            // A font not in the list is matched case-insensitively, then appended and selected.
            int index = self->cbFontName->findText(format.fontName, Qt::MatchFixedString);
            if (index < 0) {
                self->cbFontName->addItem(format.fontName);
                index = self->cbFontName->count() - 1;
            }
            self->cbFontName->setCurrentIndex(index);
        }
        if (!format.fontSize.isEmpty()) {
            const QSignalBlocker blocker(self->cbFontSize);
            // A size outside 1 to 7 leaves the box as it was.
            const int index = self->cbFontSize->findText(format.fontSize);
            if (index >= 0)
                self->cbFontSize->setCurrentIndex(index);
        }
        if (!format.colour.isEmpty()) {
            const QSignalBlocker blocker(self->cbColour);
            // Colours are matched by lower-cased value; an unknown colour is added with its own
            // text as name.
            int index = self->cbColour->findData(format.colour.toLower());
            if (index < 0) {
                self->cbColour->addItem(swatch(format.colour), format.colour, format.colour.toLower());
                index = self->cbColour->count() - 1;
            }
            self->cbColour->setCurrentIndex(index);
        }
    });
}

// ---- Merge fields

void TfrmReponsetxt::btnInsertClick()
{
    const QString token = cbFields->currentText();
    // Needs a chosen field and an open message. On the Raw HTML page the click does nothing.
    if (token.isEmpty() || !message_.isOpen())
        return;
    if (currentPage_ == PlainTextPage) {
        // Before the caret, the token, after the caret; the caret after it.
        memPlain->textCursor().insertText(token);
        // Marked modified so that takePlainText stores the token at once.
        memPlain->document()->setModified(true);
        takePlainText();
    } else if (currentPage_ == HtmlViewPage) {
        // In the visual editor the token goes in as text at the caret.
        htmlEditor->insertText(token);
    }
}

// ---- Attachments

void TfrmReponsetxt::btnAttachmentClick()
{
    // Needs an open message and a file chooser callback.
    if (!message_.isOpen() || !chooseOpenFile)
        return;
    const QString chosen = chooseOpenFile(QStringLiteral("Select attachment file"), QStringLiteral("All Files (*)"));
    if (chosen.isEmpty())
        return;
    // The absolute path in native separators is both checked and stored; a non-empty problem text
    // stops the add and is shown.
    const QString path = QFileInfo(chosen).absoluteFilePath();
    const QString problem = message_.attachmentProblem(QDir::toNativeSeparators(path));
    if (!problem.isEmpty()) {
        inform(problem);
        return;
    }
    message_.addAttachment(QDir::toNativeSeparators(path));
    // The list is rebuilt from message_, so it shows what was stored.
    loadAttachmentList();
}

bool TfrmReponsetxt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstAttachments && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a selected current item is affected; navigation keys pass through to the list.
        if (!isNavigationKey(key->key()) && lstAttachments->currentItem()
            && lstAttachments->currentItem()->isSelected()) {
            deleteSelectedAttachment();
            // The key is consumed whether or not the deletion is confirmed.
            return true;
        }
    }
    return TfrmDefaultModal::eventFilter(watched, event);
}

void TfrmReponsetxt::deleteSelectedAttachment()
{
    QListWidgetItem* item = lstAttachments->currentItem();
    if (!item)
        return;
    // No is the default button, so Enter does not delete.
    if (ShowMessageBox(QString(), QString(),
                       QStringLiteral("Are you sure that you wish to delete the selected\rattachment from the "
                                      "response emai "),
                       MsgButton::Yes | MsgButton::No, MsgIcon::Question, MsgDefault::No)
        != MsgResult::Yes)
        return;
    try {
        // The id comes from UserRole as a string; on failure the list is left unchanged.
        message_.deleteAttachment(item->data(Qt::UserRole).toString());
    } catch (const std::exception& e) {
        inform(QString::fromUtf8(e.what()));
        return;
    }
    loadAttachmentList();
}

// ---- HTML files

void TfrmReponsetxt::btnImportClick()
{
    if (!message_.isOpen())
        return;
    // The raw page first: the visual page's edits are stored before the
    // file replaces them.
    pcBody->setCurrentIndex(RawHtmlPage);
    if (!chooseOpenFile)
        return;
    const QString path = chooseOpenFile(QStringLiteral("Select HTML File to use"),
                                        QStringLiteral("HTML Files (*.html *.htm);;All Files (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    // An unreadable file is reported with Qt's error text and changes nothing.
    if (!file.open(QIODevice::ReadOnly)) {
        inform(file.errorString());
        return;
    }
    // The file bytes pass through DecodeHtmlFile and then ImportedHtmlText before being stored.
    const QString text = ImportedHtmlText(DecodeHtmlFile(file.readAll()));
    setHtml(text);
    message_.saveQuietly();
    // The raw box is reloaded from the stored text and marked unmodified, so leaving the page does
    // not store it again.
    memRawHtml->setPlainText(message_.text(QStringLiteral("TXTHTML")));
    memRawHtml->document()->setModified(false);
}

void TfrmReponsetxt::btnExportClick()
{
    if (!message_.isOpen() || !chooseSaveFile)
        return;
    // Stored first so the file matches the message.
    saveMessage();
    const QString path = chooseSaveFile(QStringLiteral("Export to HTML File"),
                                        QStringLiteral("HTML Files (*.html *.htm);;All Files (*)"));
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only when commit succeeds; any
    // failing step shows the file's error text.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(HtmlFileBytes(currentHtml())) < 0 || !file.commit()) {
        inform(file.errorString());
        return;
    }
}

// ---- Preview, plain text from HTML, test message

void TfrmReponsetxt::btnPreviewClick()
{
    if (!message_.isOpen() || !showPreview)
        return;
    // Plain text is stored first, since the preview reads TXTPLAIN from message_; the HTML comes
    // from currentHtml without being stored.
    takePlainText();
    try {
        showPreview(dm_, this, ResponderId, edtTitle->text(), edtSubject->text(), currentHtml(),
                    message_.text(QStringLiteral("TXTPLAIN")));
    } catch (const std::exception& e) {
        inform(QString::fromUtf8(e.what()));
    }
}

void TfrmReponsetxt::btnPlainFromHtmlClick()
{
    if (!message_.isOpen())
        return;
    // The plain text is derived from the HTML currently shown, even if not yet stored.
    const QString plain = plainTextFromHtml(currentHtml());
    // Through the cursor, so that Undo brings the earlier text back.
    QTextCursor cursor = memPlain->textCursor();
    // The whole document is replaced, not only the selection.
    cursor.select(QTextCursor::Document);
    cursor.insertText(plain);
    memPlain->document()->setModified(true);
    // Marked modified so takePlainText stores the result at once.
    takePlainText();
}

void TfrmReponsetxt::btnTestEmailClick()
{
    if (!message_.isOpen() || !InputBox)
        return;
    const std::optional<QString> typed = InputBox(QStringLiteral("Send email to"), QStringLiteral("Enter email"));
    // Cancel and a blank address both just beep.
    const QString address = typed ? typed->trimmed() : QString();
    if (address.isEmpty()) {
        QApplication::beep();
        return;
    }
    // Stored first, since the test reads subject and bodies from message_.
    saveMessage();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool sent = false;
    QString error;
    bool beforeSending = false;
    try {
        sent = SendResponseTestMessage(dm_, *mailClients, ResponderId, FollowUpNo,
                                       ResponseTestContent{edtSubject->text(), message_.text(QStringLiteral("TXTHTML")),
                                                           message_.text(QStringLiteral("TXTPLAIN"))},
                                       address);
        // false without an exception is taken to mean no SMTP settings; the user is told and the
        // window is closed.
        if (!sent) {
            QApplication::restoreOverrideCursor();
            inform(QStringLiteral("No SMTP settings for Auto-Responder - skiping"));
            close();
            return;
        }
    } catch (const ResponseTestError& e) {
        error = e.message();
        // Only a ResponseTestError with the BeforeSending stage gets the ERROR instruction; any
        // other exception is treated as before sending.
        beforeSending = e.stage() == ResponseTestError::Stage::BeforeSending;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        beforeSending = true;
    }
    QApplication::restoreOverrideCursor();
    // A failure shows its text, with the error icon when it happened before sending; success names
    // the address.
    if (!error.isEmpty() || !sent)
        inform(error, beforeSending ? QStringLiteral("ERROR") : QString());
    else
        inform(QStringLiteral("Email sent to ") + address);
}

void TfrmReponsetxt::inform(const QString& text, const QString& instruction)
{
    // An empty instruction gives the information icon; any instruction gives the error icon.
    ShowMessageBox(QString(), instruction, text, MsgButton::Ok,
                   instruction.isEmpty() ? MsgIcon::Information : MsgIcon::Error, MsgDefault::First);
}

} // namespace mox
