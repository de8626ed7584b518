#pragma once
// The response editor's "Preview": the message merged with a real row of
// the auto-responder's list table, subject and both bodies, read-only.
#include <QString>

class QWidget;

namespace mox {

class TdmFIB;

void showMessagePreview(TdmFIB& dm, QWidget* parent, int responderId, const QString& subject, const QString& html,
                        const QString& plain);

} // namespace mox
