#pragma once
// The response editor's "Preview": the message merged with a real row of
// the auto-responder's list table, subject and both bodies, read-only.
#include <QString>

class QWidget;

namespace mox {

class TdmFIB;
struct MessageTexts;

void showMessagePreview(TdmFIB& dm, QWidget* parent, int responderId, const QString& subject, const QString& html,
                        const QString& plain);

// The same with the message's title as well, which "[*Responder Title]"
// stands for; the form above shows that placeholder as an empty title.
void showMessagePreview(TdmFIB& dm, QWidget* parent, int responderId, const MessageTexts& texts);

} // namespace mox
