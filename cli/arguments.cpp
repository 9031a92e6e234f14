// Arguments as text, and text safe to print.
#include "cli/arguments.h"

#include "safefile/reasons.h"

#include <QStringDecoder>

namespace Cli {

namespace {

// A byte that is not UTF-8, written as escapeControlCharacters writes a
// control character.
QString escaped(unsigned byte)
{
    // Writes two lowercase hex digits padded with a zero, so byte 0x9 becomes \x09 and byte 0xFF
    // becomes \xff.
    return QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
}

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0.
qsizetype validSequence(const char *bytes, qsizetype available)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    qsizetype length = 0;
    // Any byte below 0x80 is a whole one-byte character.
    if (lead < 0x80)
        return 1;
    // Lead bytes 0x80 to 0xC1 and 0xF5 and above leave length at 0. They never start a valid
    // sequence, so the caller escapes them.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    // A sequence cut short by the end of the buffer counts as invalid, just like a bad lead byte.
    if (length == 0 || length > available)
        return 0;
    const QString decoded = QString::fromUtf8(bytes, length);
    // The round trip refuses bytes that the decoder only approximates. These include bad
    // continuation bytes, overlong forms and surrogates.
    return decoded.toUtf8() == QByteArray(bytes, length) && !decoded.contains(QChar::ReplacementCharacter)
        ? length
        : 0;
}

} // namespace

Arguments argumentsFromBytes(const QList<QByteArray> &arguments)
{
    Arguments result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray &bytes = arguments[i];
        // Stateless decoding treats each argument on its own, so a partial sequence at the end of
        // one argument cannot join the next.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        // A clean decode must still encode back to exactly the same bytes, or the argument is
        // refused.
        if (decoder.hasError() || text.toUtf8() != bytes) {
            result.problem = QStringLiteral(
                                 "argument %1, '%2', is not valid UTF-8: glomeron-render opens and writes files "
                                 "by names in UTF-8 and cannot reach this one; rename the file or give the "
                                 "name in UTF-8")
                                 .arg(i + 1)
                                 .arg(printableBytes(bytes));
            // On failure `texts` is emptied, so the caller receives either every argument or none.
            result.texts.clear();
            return result;
        }
        result.texts << text;
    }
    return result;
}

QString printable(const QString &text)
{
    return SafeFile::escapeControlCharacters(text);
}

QString printableBytes(const QByteArray &bytes)
{
    QString out;
    for (qsizetype i = 0; i < bytes.size();) {
        // Each valid sequence passes through `printable` and every other byte is escaped on its
        // own. For example, "a\xFFb" prints as a, then \xff, then b.
        const qsizetype length = validSequence(bytes.constData() + i, bytes.size() - i);
        if (length == 0) {
            out += escaped(static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        out += printable(QString::fromUtf8(bytes.constData() + i, length));
        i += length;
    }
    return out;
}

} // namespace Cli
