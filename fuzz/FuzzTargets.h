#pragma once
// The fuzz targets: one entry function per parser that reads what a stranger
// controls (mail, server replies, typed templates, stored text, imported files). Each takes
// one input as libFuzzer hands it over and aborts on a broken invariant; the
// libFuzzer programs and the replay test call the same functions.
#include <cstddef>
#include <cstdint>

namespace mox::fuzz {

using FuzzBody = void (*)(const uint8_t* data, size_t size);

void fuzzMessageReader(const uint8_t* data, size_t size);
void fuzzMessageRules(const uint8_t* data, size_t size);
void fuzzMergeFields(const uint8_t* data, size_t size);
void fuzzHtmlToPlain(const uint8_t* data, size_t size);
void fuzzPop3Replies(const uint8_t* data, size_t size);
void fuzzSmtpReplies(const uint8_t* data, size_t size);
void fuzzWin1251(const uint8_t* data, size_t size);
void fuzzWorkbook(const uint8_t* data, size_t size);
void fuzzDelimitedText(const uint8_t* data, size_t size);

struct FuzzTarget {
    const char* name; // folder name under fuzz/corpus and fuzz/regressions
    FuzzBody body;
};

inline constexpr FuzzTarget AllFuzzTargets[] = {
    {"message_reader", fuzzMessageReader},
    {"message_rules", fuzzMessageRules},
    {"merge_fields", fuzzMergeFields},
    {"html_to_plain", fuzzHtmlToPlain},
    {"pop3_replies", fuzzPop3Replies},
    {"smtp_replies", fuzzSmtpReplies},
    {"win1251", fuzzWin1251},
    {"workbook", fuzzWorkbook},
    {"delimited_text", fuzzDelimitedText},
};

} // namespace mox::fuzz
