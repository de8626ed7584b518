/*
 * Holds one fuzz input as bytes plus a read position that takeLine advances, and reports a broken
 * invariant by printing it and aborting.
 */
#include "FuzzInput.h"

#include <cstdio>
#include <cstdlib>

namespace mox::fuzz {

FuzzInput::FuzzInput(const uint8_t* data, size_t size)
    : bytes_(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
{
}

QByteArray FuzzInput::takeLine()
{
    if (atEnd())
        return {};
    const qsizetype end = bytes_.indexOf('\n', at_);
    const qsizetype stop = end < 0 ? bytes_.size() : end;
    QByteArray line = bytes_.mid(at_, stop - at_);
    // Steps past the LF; with no LF left, at_ lands one past the end, so atEnd becomes true.
    at_ = stop + 1;
    return line;
}

void fuzzCheck(bool holds, const char* invariant)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", invariant);
    std::abort();
}

} // namespace mox::fuzz
