#pragma once
// The response text editor ("Email responder to send"): one message of an
// auto-responder - title, interval, delay, subject, an HTML body edited
// visually or as raw markup, a plain-text body, attachments - with the
// placeholders of the merge, HTML file import and export, a preview and a
// test message. The message row exists from the moment the editor opens on
// its number; edits are saved on leaving an HTML page, on import, on the
// test message and on closing. There is no cancel.
#include "DefaultModal.h"
#include "ResponseMessage.h"

#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace mox {

class MailClientFactory;
class RowEditors;
class TdmFIB;
class VisualHtmlEditor;

class TfrmReponsetxt : public TfrmDefaultModal {
    Q_OBJECT
public:
    explicit TfrmReponsetxt(TdmFIB& dm, QWidget* parent = nullptr);
    ~TfrmReponsetxt() override;

    // Set before OpenMessage.
    int FollowUpNo = 0;
    int ResponderId = 0;

    // Opens the message of auto-responder responderId numbered FollowUpNo,
    // creating it when there is none. False when it can be neither read nor
    // created: the window is then not to be shown.
    bool OpenMessage(int responderId);
    bool isMessageOpen() const { return message_.isOpen(); }

    // The body pages, in tab order.
    enum Page { PlainTextPage = 0, HtmlViewPage = 1, RawHtmlPage = 2 };

    void btnInsertClick();
    void btnAttachmentClick();
    void btnTestEmailClick();
    void btnImportClick();
    void btnExportClick();
    void btnPreviewClick();
    void btnPlainFromHtmlClick();
    // Shows the formatting at the caret in the selectors without issuing a
    // command.
    void SyncFormatControls();

    // What the window asks the user and opens; replaceable for tests.
    std::function<std::optional<QString>(const QString& title, const QString& prompt)> InputBox;
    std::function<QString(const QString& title, const QString& filter)> chooseOpenFile;
    std::function<QString(const QString& title, const QString& filter)> chooseSaveFile;
    std::function<void(const QString& path)> openFile;
    std::function<void(TdmFIB&, QWidget*, int responderId, const QString& title, const QString& subject,
                       const QString& html, const QString& plain)>
        showPreview;
    // The mail servers the test message goes through.
    MailClientFactory* mailClients;

    ResponseMessage& message() { return message_; }

    // Follow-up details
    QSpinBox* edtFollowUp;
    QLineEdit* edtTitle;
    QSpinBox* edtFollowWhen;
    QComboBox* edtDelay;
    QLineEdit* edtSubject;
    QPushButton* btnAttachment;
    QListWidget* lstAttachments;
    QToolButton* btnTestEmail;
    QPushButton* btnPreview;
    // Email formatting
    QComboBox* cbFields;
    QPushButton* btnInsert;
    QGroupBox* grpFormatting;
    QComboBox* cbFontName;
    QComboBox* cbColour;
    QComboBox* cbFontSize;
    QToolButton* btnBold;
    QToolButton* btnItalic;
    QToolButton* btnUnderline;
    QToolButton* btnLeft;
    QToolButton* btnRight;
    QToolButton* btnFull;
    QToolButton* btnCentre;
    QToolButton* btnUndo;
    QToolButton* btnRedo;
    QToolButton* btnImage;
    QToolButton* btnLine;
    QToolButton* btnLink;
    QPushButton* btnImport;
    QPushButton* btnExport;
    // The body
    QTabWidget* pcBody;
    QPlainTextEdit* memPlain;
    QPushButton* btnPlainFromHtml;
    VisualHtmlEditor* htmlEditor;
    QPlainTextEdit* memRawHtml;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    QWidget* buildDetailsPage();
    QWidget* buildFormattingPage();
    QWidget* buildBody();
    void bindColumns();
    void loadAttachmentList();
    void fillMergeFields();

    void pageChanged(int index);
    void leavePage(int index);
    void enterPage(int index);
    // The visual page's edits into TXTHTML, when there are any.
    void storeVisualEdits();
    // The text boxes' edits into the row (not saved).
    void takePlainText();
    void takeRawHtml();
    void setHtml(const QString& html);
    // Everything in hand stored and saved quietly.
    void saveMessage();
    // The HTML body as the user sees it now.
    QString currentHtml();

    void command(const QString& name, const QString& value = QString());
    void askAndCommand(const QString& name, const QString& prompt);
    void fontNameChosen();
    void deleteSelectedAttachment();
    void inform(const QString& text, const QString& instruction = QString());

    TdmFIB& dm_;
    ResponseMessage message_;
    RowEditors* editors_;
    int currentPage_ = PlainTextPage;
    bool shownOnce_ = false;
    bool closing_ = false;
};

} // namespace mox
