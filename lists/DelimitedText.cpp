/*
 * Reads and writes delimited text row by row. DelimitedReader decodes the file in chunks into a
 * text buffer and walks it one character at a time through a quote-aware state machine, giving one
 * Row per record. It throws TabularError when a file can't be read, a quote is left open, or a
 * field or a record goes over its cap. DelimitedWriter quotes fields through delimitedRecord, ends
 * every record with CRLF and commits the file only in finish. guessDelimiter picks among
 * DelimiterChoices by how steadily each occurs per line outside quotes.
 */
#include "DelimitedText.h"

#include "TransferFormats.h"

#include <QFile>
#include <QSaveFile>

#include <array>

namespace mox {

namespace {

// Bytes read per fill, and also the size of the sample that guessFileDelimiter looks at.
constexpr qint64 ChunkBytes = 64 * 1024;

class DelimitedReader : public RowSource {
public:
    DelimitedReader(const QString& path, const DelimitedFormat& format, const DelimitedLimits& limits)
        : file_(path), decoder_(format.encoding), delimiter_(format.delimiter), limits_(limits),
          skipBom_(format.encoding == TextEncoding::Utf8)
    {
        if (!file_.open(QIODevice::ReadOnly))
            throw TabularError(
                QStringLiteral("The file %1 cannot be read: %2").arg(path, file_.errorString()).toStdString());
        size_ = file_.size();
    }

    bool next(Row& row) override;
    // Measured from the file position, so it counts bytes read ahead into the buffer. It is 1 only
    // after next has returned false, and 0 for an empty file before that.
    double progress() const override
    {
        if (ended_ || size_ <= 0)
            return ended_ ? 1.0 : 0.0;
        return std::min(1.0, static_cast<double>(file_.pos()) / static_cast<double>(size_));
    }

private:
    // The next character, or -1 at the end of the file.
    int get();
    void unget() { --pos_; }
    bool fill();
    void endField(Row& row, QString& field);

    QFile file_;
    TextDecoder decoder_;
    QChar delimiter_;
    DelimitedLimits limits_;
    bool skipBom_;
    qint64 size_ = 0;
    QString buffer_;
    // Index of the next unread character in buffer_; unget steps back one and is only valid right
    // after get returned a character.
    qsizetype pos_ = 0;
    bool atEnd_ = false;
    bool ended_ = false;
    qint64 line_ = 1;
};

bool DelimitedReader::fill()
{
    if (atEnd_)
        return false;
    // Characters already handed out are dropped, so the buffer holds about one chunk. get only
    // calls fill once pos_ has reached the end, so nothing unread is lost.
    buffer_.remove(0, pos_);
    pos_ = 0;
    // Loops while nothing is buffered, for instance when the first chunk held only the BOM, which
    // is then removed.
    while (buffer_.isEmpty()) {
        const QByteArray bytes = file_.read(ChunkBytes);
        if (bytes.isEmpty()) {
            // An empty read is an error only when the file reports one and isn't at its end;
            // otherwise it is the end of the file.
            if (file_.error() != QFileDevice::NoError && !file_.atEnd())
                throw TabularError(QStringLiteral("The file cannot be read to its end: %1")
                                       .arg(file_.errorString())
                                       .toStdString());
            buffer_ += decoder_.finish();
            atEnd_ = true;
            return !buffer_.isEmpty();
        }
        buffer_ += decoder_.decode(bytes.constData(), bytes.size());
        if (skipBom_ && !buffer_.isEmpty()) {
            if (buffer_.front() == QChar(0xFEFF))
                buffer_.remove(0, 1);
            skipBom_ = false;
        }
    }
    return true;
}

int DelimitedReader::get()
{
    if (pos_ >= buffer_.size() && !fill())
        return -1;
    return buffer_.at(pos_++).unicode();
}

void DelimitedReader::endField(Row& row, QString& field)
{
    // Checked before adding, so a record may hold exactly limits_.columns fields; with a cap of
    // 256 the 257th field throws.
    if (static_cast<int>(row.size()) >= limits_.columns)
        throw TabularError(QStringLiteral("The record on line %1 has more than %2 fields.")
                               .arg(line_)
                               .arg(limits_.columns)
                               .toStdString());
    // An empty field becomes a null Cell, so a,,b and a,"",b read the same.
    row.push_back(field.isEmpty() ? Cell() : Cell(field));
    field.clear();
}

bool DelimitedReader::next(Row& row)
{
    row.clear();
    // No character at the start means no record is left, so a file ending in a line break gets no
    // empty last row.
    int c = get();
    if (c < 0) {
        ended_ = true;
        return false;
    }
    // FieldStart means nothing has been read for this field yet. Quoted means inside quotes.
    // QuoteInQuoted means a quote was seen inside quotes, which either doubles or closes them.
    // Unquoted means plain text.
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted } state = State::FieldStart;
    const qint64 startLine = line_;
    QString field;
    const int delimiter = delimiter_.unicode();
    for (;; c = get()) {
        if (c < 0) {
            if (state == State::Quoted)
                throw TabularError(QStringLiteral("The file ends inside the quoted field that starts on line %1.")
                                       .arg(startLine)
                                       .toStdString());
            endField(row, field);
            return true;
        }
        const bool lineBreak = c == '\r' || c == '\n';
        if (state == State::Quoted) {
            if (c == '"') {
                state = State::QuoteInQuoted;
                continue;
            }
            // Line breaks inside quotes belong to the field as they stand.
            if (c == '\n')
                ++line_;
            field += QChar(c);
        } else if (c == delimiter) {
            endField(row, field);
            state = State::FieldStart;
            continue;
        } else if (lineBreak) {
            // CR LF counts as one break; a lone CR also ends the record and the character after it
            // is put back, so a CR b gives the rows [a] and [b].
            if (c == '\r') {
                const int after = get();
                if (after >= 0 && after != '\n')
                    unget();
            }
            ++line_;
            endField(row, field);
            return true;
        } else if (state == State::FieldStart && c == '"') {
            state = State::Quoted;
            continue;
        } else if (state == State::QuoteInQuoted && c == '"') {
            field += QLatin1Char('"');
            state = State::Quoted;
            continue;
        } else {
            // Text after a closing quote, or a quote inside an unquoted
            // field, is kept as it stands.
            field += QChar(c);
            state = State::Unquoted;
        }
        // Checked after each character, so a field of exactly fieldChars passes and one more
        // throws; the line reported is where the field has reached.
        if (field.size() > limits_.fieldChars)
            throw TabularError(QStringLiteral("The field on line %1 is longer than %2 characters.")
                                   .arg(line_)
                                   .arg(limits_.fieldChars)
                                   .toStdString());
    }
}

class DelimitedWriter : public RowSink {
public:
    DelimitedWriter(const QString& path, const DelimitedFormat& format) : file_(path), format_(format)
    {
        if (!file_.open(QIODevice::WriteOnly))
            throw TabularError(
                QStringLiteral("The file %1 cannot be written: %2").arg(path, file_.errorString()).toStdString());
        if (format_.encoding == TextEncoding::Utf8)
            write(QByteArray("\xEF\xBB\xBF", 3));
    }

    void writeHeader(const QStringList& names) override { writeRecord(names); }
    void writeRow(const Row& row) override
    {
        QStringList fields;
        fields.reserve(static_cast<qsizetype>(row.size()));
        for (const Cell& cell : row)
            fields.append(cellText(cell));
        writeRecord(fields);
    }
    void finish() override
    {
        // QSaveFile replaces the target only on commit, so nothing appears at path unless finish
        // succeeds.
        if (!file_.commit())
            throw TabularError(
                QStringLiteral("The file %1 cannot be written: %2").arg(file_.fileName(), file_.errorString())
                    .toStdString());
    }

private:
    void writeRecord(const QStringList& fields)
    {
        write(encodeText(delimitedRecord(fields, format_.delimiter) + QStringLiteral("\r\n"), format_.encoding));
    }
    void write(const QByteArray& bytes)
    {
        if (file_.write(bytes) != bytes.size())
            throw TabularError(
                QStringLiteral("The file %1 cannot be written: %2").arg(file_.fileName(), file_.errorString())
                    .toStdString());
    }

    QSaveFile file_;
    DelimitedFormat format_;
};

} // namespace

std::unique_ptr<RowSource> openDelimitedText(const QString& path, const DelimitedFormat& format,
                                             const DelimitedLimits& limits)
{
    return std::make_unique<DelimitedReader>(path, format, limits);
}

QChar guessDelimiter(const QString& sample)
{
    constexpr int MaxLines = 20;
    // Delimiter counts outside quotes, line by line.
    std::vector<std::array<int, 3>> counts(1, {0, 0, 0});
    bool quoted = false;
    for (QChar c : sample) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\n')) {
            // Stops once 20 lines are open; the last of these is dropped below, so at most 19 full
            // lines are compared.
            if (counts.size() >= MaxLines)
                break;
            counts.push_back({0, 0, 0});
        } else
            for (int d = 0; d < 3; ++d)
                if (c == DelimiterChoices[d])
                    ++counts.back()[d];
    }
    // The last line of a sample may be cut short; leave it out when there
    // are others.
    if (counts.size() > 1)
        counts.pop_back();
    // Only a delimiter found in the first line qualifies. The one whose first-line count recurs on
    // the most lines wins, a tie going to the higher count and then to the earlier choice. For
    // a;b,c / d;e;f / g;h the ';' count 1 recurs on 2 lines and ',' on 1, so ';' wins. With none
    // found, the first choice is returned.
    int best = 0;
    int bestLines = 0;
    int bestCount = 0;
    for (int d = 0; d < 3; ++d) {
        const int first = counts.front()[d];
        if (first == 0)
            continue;
        int same = 0;
        for (const auto& line : counts)
            same += line[d] == first ? 1 : 0;
        if (same > bestLines || (same == bestLines && first > bestCount)) {
            best = d;
            bestLines = same;
            bestCount = first;
        }
    }
    return DelimiterChoices[best];
}

QChar guessFileDelimiter(const QString& path, TextEncoding encoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TabularError(QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString()).toStdString());
    const QByteArray head = file.read(ChunkBytes);
    TextDecoder decoder(encoding);
    return guessDelimiter(decoder.decode(head.constData(), head.size()));
}

std::unique_ptr<RowSink> createDelimitedText(const QString& path, const DelimitedFormat& format)
{
    return std::make_unique<DelimitedWriter>(path, format);
}

QString delimitedRecord(const QStringList& fields, QChar delimiter)
{
    QString record;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += delimiter;
        const QString& f = fields[i];
        // A field holding the delimiter, a quote, CR or LF, or one that starts or ends with a
        // space, is quoted with its quotes doubled, so it reads back unchanged: with ',' the field
        // say "hi", ok is written as "say ""hi"", ok".
        const bool quote = f.contains(delimiter) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\r')) ||
                           f.contains(QLatin1Char('\n')) || f.startsWith(QLatin1Char(' ')) ||
                           f.endsWith(QLatin1Char(' '));
        if (quote) {
            QString doubled = f;
            doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            record += QLatin1Char('"') + doubled + QLatin1Char('"');
        } else {
            record += f;
        }
    }
    return record;
}

} // namespace mox
