// What an output name says: the format its extension asks for, and for a
// sequence the number field that each frame's name fills in.
#pragma once

#include "pictures/animation.h"
#include "pictures/encoding.h"

#include <QString>

#include <optional>

namespace Cli {

// The extension of the name's last part, after its last dot, without the
// dot; empty for a name without one (a leading dot starts a hidden name, not
// an extension).
QString extensionOf(const QString &name);

// The format an extension names: bmp, png, jpg or jpeg in any case; nothing
// for any other.
std::optional<Pictures::ImageFormat> formatOfExtension(const QString &extension);

// The animated format an extension names: gif or webp in any case; nothing
// for any other.
std::optional<Pictures::AnimationFormat> animationFormatOfExtension(const QString &extension);

// The format a file name asks for: a bitmap for a name without an
// extension, as the window saves it; otherwise its extension's, if any.
std::optional<Pictures::ImageFormat> formatOfName(const QString &name);

// An output name with one number field, %d or %0Nd (N 1 ... 9); %% stands
// for a percent sign. The tool fills the field in itself, never through
// printf, so no other % sequence means anything.
struct FramePattern {
    QString before;   // the text before the field, %% already made %
    QString after;    // the text after it
    int width = 0;    // 0 for %d: no padding
};

// Reads OUTPUT as a frame pattern; on failure returns nothing and sets
// *problem to why.
std::optional<FramePattern> parseFramePattern(const QString &output, QString *problem);

// The name of frame `index` (0 or more): the number in decimal, padded with
// zeros to the field's width; wider numbers are written whole.
QString frameName(const FramePattern &pattern, int index);

} // namespace Cli
