// The message reader: every accessor of IncomingMessage, and the search for
// the tracking line of bounce reports.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "BounceLine.h"
#include "IncomingMessage.h"

namespace mox::fuzz {
namespace {

// A text counts as one line only if it holds neither LF nor CR.
bool isOneLine(const QString& text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

} // namespace

void fuzzMessageReader(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    try {
        // The whole remaining input is parsed as one message; a MessageError from here or from any
        // accessor ends the run quietly.
        const IncomingMessage message(input.rest());
        fuzzCheck(isOneLine(message.subject()), "a subject is one line");
        (void)message.senderAddress().size();
        (void)message.senderName().size();
        if (message.date().isValid())
            (void)message.date().toString(Qt::ISODate);

        // Body lines plus the lines of every part give the count that the bounce search must match
        // exactly.
        qsizetype lineCount = message.bodyLines().size();
        for (const IncomingPart& part : message.parts()) {
            // Any upper-case letter in a part type differs from its lower-cased form and aborts.
            fuzzCheck(part.contentType == part.contentType.toLower(), "a part's type is in lower case");
            lineCount += part.lines.size();
        }
        const QStringList searched = message.bounceSearchLines();
        fuzzCheck(searched.size() == lineCount, "the bounce search covers every body and part line");
        for (const QString& line : searched) {
            fuzzCheck(isOneLine(line), "split lines hold no line break");
            // Every searched line goes through the address search, and whatever it returns, empty
            // included, must already be trimmed.
            const QString address = GetDestEmailFromLine(line);
            fuzzCheck(address == address.trimmed(), "a tracked address is trimmed");
        }
    } catch (const MessageError&) {
        // Not a mail message: the documented refusal.
    }
}

} // namespace mox::fuzz
