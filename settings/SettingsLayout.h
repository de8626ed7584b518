#pragma once
// Look shared by the settings windows: the bold heading in the top strip,
// and a row of buttons at the foot of the body.
#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QLabel;

namespace mox {

class TfrmDefaultModal;

QLabel* AddHeading(TfrmDefaultModal* window, const QString& heading);

} // namespace mox
