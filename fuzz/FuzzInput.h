#pragma once
// Reading one fuzz input as the several texts a parser takes: leading lines
// for the short settings (label, separator, values), then the rest as the
// text itself. Line-based, so that seed files stay readable and editable.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace mox::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size);

    // The bytes up to the next LF (without it); empty once the input is used up.
    QByteArray takeLine();
    QString takeTextLine() { return QString::fromUtf8(takeLine()); }
    // Everything not taken yet.
    QByteArray rest() const { return bytes_.mid(at_); }
    bool atEnd() const { return at_ >= bytes_.size(); }

private:
    QByteArray bytes_;
    qsizetype at_ = 0;
};

// A broken invariant: says which and aborts, so that libFuzzer keeps the
// input and the replay test fails.
void fuzzCheck(bool holds, const char* invariant);

} // namespace mox::fuzz
