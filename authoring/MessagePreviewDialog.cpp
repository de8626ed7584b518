/*
 * Shows the preview of a message in a modal window. The window builds its widgets once. Each
 * request (on opening, on Show or on Enter in the address field) then calls previewMessage. It
 * either fills the subject, the rendered HTML, the HTML source and the plain text, or shows the
 * reason above them. The HTML view overrides loadResource so that nothing outside the message is
 * read. showMessagePreview creates the window on the stack and runs it with exec().
 */
#include "MessagePreviewDialog.h"

#include "DefaultModal.h"
#include "MessagePreview.h"

#include "FbApi.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace mox {

namespace {

// Shows the merged HTML without reaching out: no remote or local picture
// or style sheet is read (a fetch would tell the sender the message was
// opened, and a local file is not what the recipient sees), and links are
// not followed. Pictures written into the message itself (data: addresses)
// still show.
class OfflineHtmlView : public QTextBrowser {
public:
    explicit OfflineHtmlView(QWidget* parent = nullptr) : QTextBrowser(parent)
    {
        // A clicked link only emits anchorClicked; the view neither navigates nor hands the link
        // to the system.
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }

    QVariant loadResource(int type, const QUrl& name) override
    {
        // Nothing (a null value) would let the document read local files
        // itself; it decodes data: addresses only when given nothing.
        if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
            return QVariant();
        // Style sheets get an empty string, and every other resource, pictures included, gets
        // empty bytes, so they show as missing.
        if (type == QTextDocument::StyleSheetResource)
            return QVariant(QString());
        return QVariant(QByteArray());
    }
};

QPlainTextEdit* readOnlyText(const char* objectName, const QString& accessibleName, const QString& whenEmpty)
{
    // Created without a parent; it is owned by the layout or tab it is placed in.
    auto* view = new QPlainTextEdit;
    view->setObjectName(QLatin1String(objectName));
    view->setAccessibleName(accessibleName);
    view->setReadOnly(true);
    view->setPlaceholderText(whenEmpty);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return view;
}

class TfrmMessagePreview : public TfrmDefaultModal {
public:
    TfrmMessagePreview(TdmFIB& dm, QWidget* parent, int responderId, const MessageTexts& texts)
        : TfrmDefaultModal(parent), dm_(dm), responderId_(responderId), texts_(texts)
    {
        setObjectName(QStringLiteral("frmMessagePreview"));
        setWindowTitle(QStringLiteral("Preview"));
        resize(1100, 720);

        lblRow = new QLabel;
        lblRow->setObjectName(QStringLiteral("lblRow"));
        // Plain text, so an address or table name is never read as markup.
        lblRow->setTextFormat(Qt::PlainText);
        lblRow->setContentsMargins(8, 6, 8, 6);
        QFont strong = lblRow->font();
        strong.setBold(true);
        lblRow->setFont(strong);
        topBarLayout()->addWidget(lblRow);

        auto* body = new QVBoxLayout(pnlForm);
        body->setContentsMargins(12, 10, 12, 10);

        auto* pick = new QHBoxLayout;
        auto* lblAddress = new QLabel(QStringLiteral("Subscriber &address:"));
        edtAddress = new QLineEdit;
        edtAddress->setObjectName(QStringLiteral("edtAddress"));
        edtAddress->setPlaceholderText(QStringLiteral("empty: the first row of the list"));
        edtAddress->setClearButtonEnabled(true);
        lblAddress->setBuddy(edtAddress);
        btnShow = new QPushButton(QStringLiteral("&Show"));
        btnShow->setObjectName(QStringLiteral("btnShow"));
        pick->addWidget(lblAddress);
        pick->addWidget(edtAddress, 1);
        pick->addWidget(btnShow);
        body->addLayout(pick);

        lblStatus = new QLabel;
        lblStatus->setObjectName(QStringLiteral("lblStatus"));
        lblStatus->setTextFormat(Qt::PlainText);
        lblStatus->setWordWrap(true);
        lblStatus->setStyleSheet(QStringLiteral("color: #b00020;"));
        lblStatus->hide();
        body->addWidget(lblStatus);

        auto* subjectRow = new QHBoxLayout;
        auto* lblSubject = new QLabel(QStringLiteral("S&ubject:"));
        edtSubject = new QLineEdit;
        edtSubject->setObjectName(QStringLiteral("edtSubject"));
        edtSubject->setReadOnly(true);
        lblSubject->setBuddy(edtSubject);
        subjectRow->addWidget(lblSubject);
        subjectRow->addWidget(edtSubject, 1);
        body->addLayout(subjectRow);

        const QString noHtml = QStringLiteral("The message goes out without an HTML part.");
        memHtml = new OfflineHtmlView;
        memHtml->setObjectName(QStringLiteral("memHtml"));
        memHtml->setAccessibleName(QStringLiteral("HTML message"));
        // The placeholder shows when the HTML is empty, which is how previewMessage reports a
        // blank body.
        memHtml->setPlaceholderText(noHtml);
        memHtmlSource = readOnlyText("memHtmlSource", QStringLiteral("HTML source"), noHtml);
        memHtmlSource->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        auto* htmlPages = new QTabWidget;
        htmlPages->setObjectName(QStringLiteral("pgHtml"));
        htmlPages->setAccessibleName(QStringLiteral("HTML views"));
        htmlPages->addTab(memHtml, QStringLiteral("&Message"));
        htmlPages->addTab(memHtmlSource, QStringLiteral("Sou&rce"));
        auto* htmlBox = new QGroupBox(QStringLiteral("HTML"));
        (new QVBoxLayout(htmlBox))->addWidget(htmlPages);

        memPlain = readOnlyText("memPlain", QStringLiteral("Plain text message"),
                                QStringLiteral("The message goes out without a plain-text part."));
        auto* plainBox = new QGroupBox(QStringLiteral("Plain text"));
        (new QVBoxLayout(plainBox))->addWidget(memPlain);

        auto* split = new QSplitter(Qt::Horizontal);
        split->setObjectName(QStringLiteral("splBodies"));
        split->addWidget(htmlBox);
        split->addWidget(plainBox);
        split->setStretchFactor(0, 1);
        split->setStretchFactor(1, 1);
        body->addWidget(split, 1);

        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        btnClose = new QPushButton(QStringLiteral("&Close"));
        btnClose->setObjectName(QStringLiteral("btnClose"));
        buttons->addWidget(btnClose);
        body->addLayout(buttons);

        // Show and Enter in the address field run the same request with the field's text.
        connect(btnShow, &QPushButton::clicked, this, [this] { showRow(edtAddress->text()); });
        connect(edtAddress, &QLineEdit::returnPressed, this, [this] { showRow(edtAddress->text()); });
        connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
        // No button is auto-default, so Enter in the address field does not also press Show or
        // Close.
        btnShow->setAutoDefault(false);
        btnClose->setAutoDefault(false);

        // The first row is shown before the window opens; on failure, the status line and "Nothing
        // to merge with" appear instead.
        showRow(QString());
        edtAddress->setFocus();
    }

    QLabel* lblRow;
    QLineEdit* edtAddress;
    QPushButton* btnShow;
    QLabel* lblStatus;
    QLineEdit* edtSubject;
    QTextBrowser* memHtml;
    QPlainTextEdit* memHtmlSource;
    QPlainTextEdit* memPlain;
    QPushButton* btnClose;

private:
    // Shows the message for the row of this address (the first row when
    // empty). When there is no such row, the last message shown stays, and
    // the reason is shown above it.
    void showRow(const QString& address)
    {
        // The MessagePreviewError handler must stay before the std::exception one, since it
        // derives from std::runtime_error and would otherwise be caught there.
        try {
            display(previewMessage(dm_, responderId_, texts_, address));
            // Hidden only after a successful display, so an earlier problem goes away.
            lblStatus->hide();
        } catch (const MessagePreviewError& e) {
            showProblem(e.message());
        } catch (const DatabaseError& e) {
            showProblem(e.message());
        } catch (const std::exception& e) {
            showProblem(QString::fromUtf8(e.what()));
        }
    }

    void display(const MessagePreview& preview)
    {
        lblRow->setText(QStringLiteral("Merged with the row of %1 in %2").arg(preview.address, preview.listTable));
        edtSubject->setText(preview.subject);
        // Scrolls a long subject back to its start.
        edtSubject->setCursorPosition(0);
        // The same string goes to the rendered view and to the source tab; an empty one shows both
        // placeholders.
        memHtml->setHtml(preview.html);
        memHtmlSource->setPlainText(preview.html);
        memPlain->setPlainText(preview.plain);
    }

    void showProblem(const QString& problem)
    {
        lblStatus->setText(problem);
        lblStatus->show();
        // A row label from an earlier success is kept, since that message is still on show.
        if (lblRow->text().isEmpty())
            lblRow->setText(QStringLiteral("Nothing to merge with"));
    }

    // Held by reference, so dm must outlive the window.
    TdmFIB& dm_;
    int responderId_;
    // A copy taken when the window opens; later changes to the caller's texts do not reach this
    // preview.
    MessageTexts texts_;
};

} // namespace

void showMessagePreview(TdmFIB& dm, QWidget* parent, int responderId, const MessageTexts& texts)
{
    TfrmMessagePreview window(dm, parent, responderId, texts);
    // Blocks until the window is closed; the window is destroyed on return.
    window.exec();
}

void showMessagePreview(TdmFIB& dm, QWidget* parent, int responderId, const QString& subject, const QString& html,
                        const QString& plain)
{
    // title stays empty, so the merge gets an empty TITLE for the sequence message.
    MessageTexts texts;
    texts.subject = subject;
    texts.html = html;
    texts.plain = plain;
    showMessagePreview(dm, parent, responderId, texts);
}

} // namespace mox
