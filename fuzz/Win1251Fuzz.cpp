// The WIN1251 conversion in both directions: stored bytes read back, and
// typed or received text written.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "Win1251.h"

namespace mox::fuzz {

void fuzzWin1251(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const QString read = FromWin1251(bytes);
    fuzzCheck(read.size() == bytes.size(), "each byte is one character");
    QByteArray expected = bytes;
    expected.replace('\x98', '?'); // the one byte WIN1251 leaves unused
    fuzzCheck(ToWin1251(read) == expected, "bytes read and written again are the same bytes");

    const QString typed = QString::fromUtf8(bytes);
    const QByteArray written = ToWin1251(typed);
    fuzzCheck(written.size() <= typed.size(), "writing never adds bytes");
    fuzzCheck(ToWin1251(FromWin1251(written)) == written, "written text reads back as itself");
}

} // namespace mox::fuzz
