#pragma once
// Text crosses the database connection as WIN1251 (Windows Cyrillic).
#include <QByteArray>
#include <QString>

namespace mox {

// A character that WIN1251 cannot hold becomes '?', so that a value written
// in another script is stored approximately instead of being refused.
QByteArray ToWin1251(const QString& text);
QString FromWin1251(const QByteArray& bytes);
QString FromWin1251(const char* data, int size);

} // namespace mox
