// Reading the structure of the picture formats written as text, before Qt
// decodes them. Read as bytes: a text copy of a large file would double its
// memory.
#include "textformats.h"

#include <QByteArrayView>
#include <QList>

#include <algorithm>

namespace Pictures::Formats {

namespace {

QString cutShort(const char *format)
{
    return QStringLiteral("the %1 is cut short: the file ends before its picture does").arg(QLatin1String(format));
}

// Measured with Qt 6.4: an XPM of three million colours at four characters
// a pixel takes 64 bytes a colour while it is decoded; counted with room.
constexpr qint64 XpmBytesPerColour = 80;

// Beyond this a number is only "too large": no picture Qt reads is that
// wide, and the product of three such numbers cannot overflow.
constexpr qint64 LargeNumber = qint64(1) << 24;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Walks the numbers of a netpbm file written as text, as Qt's reader reads
// them: white space and comments ('#' to the end of the line) come before a
// number, and the one character after a number's digits ends it (a '#'
// there starts a comment).
class NetpbmText
{
public:
    explicit NetpbmText(const QByteArray &bytes) : bytes(bytes), offset(3) {}

    enum class Next { Value, End, Other };

    // Skips to the next number; End when the file ends first, Other when
    // something else stands there.
    Next skipToValue()
    {
        for (;;) {
            if (offset >= bytes.size())
                return Next::End;
            const char c = bytes[offset];
            if (isDigit(c))
                return Next::Value;
            if (c == '#')
                skipComment();
            else if (isSpace(c))
                ++offset;
            else
                return Next::Other;
        }
    }

    // Reads the number (of at most `digits` digits) the walk stands on;
    // *atEnd says whether the file ends right after its digits, so that it
    // may have lost some.
    qint64 readValue(qsizetype digits, bool *atEnd)
    {
        qint64 value = 0;
        for (qsizetype read = 0; read < digits && offset < bytes.size() && isDigit(bytes[offset]); ++read, ++offset)
            value = std::min(LargeNumber, value * 10 + (bytes[offset] - '0'));
        *atEnd = offset >= bytes.size();
        if (*atEnd || digits == 1)
            return value;
        if (bytes[offset] == '#')
            skipComment();
        else
            ++offset;
        return value;
    }

    // A number of the header; -1 when there is none.
    qint64 headerValue()
    {
        if (skipToValue() != Next::Value)
            return -1;
        bool atEnd = false;
        return readValue(bytes.size(), &atEnd);
    }

private:
    void skipComment()
    {
        const qsizetype newline = bytes.indexOf('\n', offset);
        offset = newline < 0 ? bytes.size() : newline + 1;
    }

    const QByteArray &bytes;
    qsizetype offset;
};

} // namespace

QString checkXbm(const QByteArray &bytes)
{
    // The array closes, and holds a byte for every eight pixels of every row
    const qsizetype open = bytes.indexOf('{');
    if (open < 0)
        return cutShort("XBM");
    qint64 width = -1;
    qint64 height = -1;
    for (const QByteArray &line : bytes.left(open).split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 3 || words[0] != "#define")
            continue;
        if (words[1].endsWith("_width"))
            width = words[2].toLongLong();
        else if (words[1].endsWith("_height"))
            height = words[2].toLongLong();
    }
    const qsizetype close = bytes.indexOf('}', open);
    if (width < 0 || height < 0 || close < 0)
        return cutShort("XBM");
    const QByteArrayView values = QByteArrayView(bytes).sliced(open, close - open);
    const qint64 present = values.count(QByteArrayView("0x")) + values.count(QByteArrayView("0X"));
    return present < (width + 7) / 8 * height ? cutShort("XBM") : QString();
}

QString checkPlainNetpbm(const QByteArray &bytes)
{
    // "P1", "P2" or "P3" and one white-space character, as Qt's reader takes
    // them; then the width, the height and (but in a PBM) the largest value
    if (bytes.size() < 3 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '3' || !isSpace(bytes[2]))
        return QString();
    const char kind = bytes[1];
    const char *name = kind == '1' ? "PBM" : kind == '2' ? "PGM" : "PPM";
    NetpbmText text(bytes);
    const qint64 width = text.headerValue();
    const qint64 height = text.headerValue();
    const qint64 largest = kind == '1' ? 1 : text.headerValue();
    if (width <= 0 || height <= 0 || largest <= 0)
        return QString();

    // Then a value for every pixel, three for every pixel of a PPM. A PBM's
    // values are single digits, which need nothing between them; any other
    // value that runs into the end of the file may have lost digits
    const qint64 needed = width * height * (kind == '3' ? 3 : 1);
    const qsizetype digits = kind == '1' ? 1 : bytes.size();
    for (qint64 count = 0; count < needed; ++count) {
        const NetpbmText::Next next = text.skipToValue();
        if (next == NetpbmText::Next::End)
            return cutShort(name);
        if (next == NetpbmText::Next::Other)
            return QStringLiteral("the %1 is damaged: it holds something other than numbers").arg(QLatin1String(name));
        bool atEnd = false;
        text.readValue(digits, &atEnd);
        if (atEnd && kind != '1')
            return cutShort(name);
    }
    return QString();
}

qint64 xpmColourTableBytes(const QByteArray &bytes)
{
    // The number of colours the values line declares ("width height colours
    // characters-per-pixel")
    const qsizetype open = bytes.indexOf('{');
    const qsizetype quote = open < 0 ? -1 : bytes.indexOf('"', open);
    const qsizetype end = quote < 0 ? -1 : bytes.indexOf('"', quote + 1);
    if (end < 0)
        return 0;
    const QList<QByteArray> values = bytes.mid(quote + 1, end - quote - 1).simplified().split(' ');
    return values.size() >= 3 ? std::max<qint64>(0, values[2].toLongLong()) * XpmBytesPerColour : 0;
}

} // namespace Pictures::Formats
