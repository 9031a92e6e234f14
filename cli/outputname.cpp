// Output names: the format by extension and the frame number field.
#include "cli/outputname.h"

namespace Cli {

QString extensionOf(const QString &name)
{
    // Only the last path component is searched, so a dot in a directory, as in "out.d/globe",
    // gives no extension.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString last = name.mid(slash + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // A dot at the start, as in ".png", marks no extension; "a.b.png" gives "png" and "a." gives
    // an empty one.
    return dot > 0 ? last.mid(dot + 1) : QString();
}

std::optional<Pictures::ImageFormat> formatOfExtension(const QString &extension)
{
    // Compared in lower case, so "PNG" and "Jpeg" are known.
    const QString lower = extension.toLower();
    if (lower == QLatin1String("bmp"))
        return Pictures::ImageFormat::Bitmap;
    if (lower == QLatin1String("png"))
        return Pictures::ImageFormat::Png;
    if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg"))
        return Pictures::ImageFormat::Jpeg;
    return std::nullopt;
}

std::optional<Pictures::AnimationFormat> animationFormatOfExtension(const QString &extension)
{
    const QString lower = extension.toLower();
    if (lower == QLatin1String("gif"))
        return Pictures::AnimationFormat::Gif;
    if (lower == QLatin1String("webp"))
        return Pictures::AnimationFormat::WebP;
    return std::nullopt;
}

std::optional<Pictures::ImageFormat> formatOfName(const QString &name)
{
    const QString extension = extensionOf(name);
    // No extension means a bitmap; an unknown one gives nothing.
    return extension.isEmpty() ? std::optional(Pictures::ImageFormat::Bitmap) : formatOfExtension(extension);
}

std::optional<FramePattern> parseFramePattern(const QString &output, QString *problem)
{
    FramePattern pattern;
    bool haveField = false;
    QString text;
    // Literal characters collect in `text`; at the field that text becomes `before`, and what
    // follows the field becomes `after`.
    for (qsizetype i = 0; i < output.size(); ++i) {
        if (output[i] != QLatin1Char('%')) {
            text += output[i];
            continue;
        }

        // %% is a percent sign
        if (i + 1 < output.size() && output[i + 1] == QLatin1Char('%')) {
            text += QLatin1Char('%');
            ++i;
            continue;
        }

        // %d, or %0 and one digit 1 ... 9 and d
        int width = -1;
        qsizetype length = 0;
        // Width 0 means no padding and %0Nd pads to N digits; %5d and %0d are not fields.
        if (i + 1 < output.size() && output[i + 1] == QLatin1Char('d')) {
            width = 0;
            length = 2;
        } else if (i + 3 < output.size() && output[i + 1] == QLatin1Char('0') && output[i + 2] >= QLatin1Char('1')
                   && output[i + 2] <= QLatin1Char('9') && output[i + 3] == QLatin1Char('d')) {
            width = output[i + 2].unicode() - '0';
            length = 4;
        }
        if (width < 0) {
            // Shows at most six characters from the '%', stopping after the first letter:
            // "%03x.png" gives "%03x" and "%x.png" gives "%x".
            qsizetype end = i + 1;
            while (end < output.size() && end - i < 6 && !output[end - 1].isLetter())
                ++end;
            *problem = QStringLiteral("'%1' is not a number field").arg(output.mid(i, end - i));
            return std::nullopt;
        }
        if (haveField) {
            *problem = QStringLiteral("it holds more than one number field");
            return std::nullopt;
        }
        haveField = true;
        pattern.before = text;
        pattern.width = width;
        text.clear();
        // Skips the rest of the field; the loop's ++i steps past its last character.
        i += length - 1;
    }
    if (!haveField) {
        *problem = QStringLiteral("it holds no number field");
        return std::nullopt;
    }
    pattern.after = text;
    return pattern;
}

QString frameName(const FramePattern &pattern, int index)
{
    // Pads with zeros to the width: "globe-%03d.png" and index 7 give "globe-007.png"; a longer
    // number is not cut, so 1234 stays "1234".
    return pattern.before + QStringLiteral("%1").arg(index, pattern.width, 10, QLatin1Char('0')) + pattern.after;
}

} // namespace Cli
