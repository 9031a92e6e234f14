// Writing an animated GIF frame by frame into memory.
#include "gifanimation.h"

#include <array>
#include <new>
#include <vector>

namespace Pictures {

namespace {

// GIF's largest canvas side: a 16-bit field.
constexpr int LargestGifSide = 65535;

// giflib's output function: appends to the QByteArray the file was opened
// with. Returns the bytes taken, 0 when memory runs out, which giflib
// reports as a failed write.
int appendBytes(GifFileType *gif, const GifByteType *data, int length)
{
    try {
        static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return length;
}

// The loop count as the NETSCAPE2.0 application extension stores it: a
// sub-block of 1, then the count, least significant byte first.
bool putLoopCount(GifFileType *gif, int loopCount)
{
    static const char application[] = "NETSCAPE2.0";
    const std::array<GifByteType, 3> loop{1, GifByteType(loopCount & 0xFF), GifByteType(loopCount >> 8)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
        && EGifPutExtensionBlock(gif, sizeof application - 1, application) == GIF_OK
        && EGifPutExtensionBlock(gif, int(loop.size()), loop.data()) == GIF_OK
        && EGifPutExtensionTrailer(gif) == GIF_OK;
}

// A palette's colours padded to a power of two (at least 2), as GIF's
// colour tables must be.
std::vector<GifColorType> colorTable(const std::vector<std::uint32_t> &palette)
{
    std::size_t size = 2;
    while (size < palette.size())
        size *= 2;
    std::vector<GifColorType> table(size, GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i)
        table[i] = {GifByteType(palette[i] >> 16), GifByteType(palette[i] >> 8 & 0xFF), GifByteType(palette[i] & 0xFF)};
    return table;
}

} // namespace

GifAnimation::GifAnimation(const AnimationOptions &options)
    : AnimationEncoder(AnimationFormat::Gif, options, LargestGifSide)
{
    if (!errorString().isEmpty())
        return;
    int code = 0;
    gif = EGifOpen(&bytes, appendBytes, &code);
    if (!gif) {
        gifFailed("start", code);
        return;
    }

    // GIF89a, a canvas of the frames' size with no global colour table
    // (every frame brings its own), then the loop count
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, options.width, options.height, 8, 0, nullptr) != GIF_OK)
        gifFailed("write the screen descriptor of", gif->Error);
    else if (!putLoopCount(gif, options.loopCount))
        gifFailed("write the loop count of", gif->Error);
}

GifAnimation::~GifAnimation()
{
    if (gif)
        EGifCloseFile(gif, nullptr);
}

bool GifAnimation::encodeFrame(const FrameView &frame)
{
    IndexedFrame indexed = quantizer.indexed(frame);

    // Every frame covers the whole canvas, and is cleared to the background
    // before the next, so a transparent pixel never shows the frame before
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = frameDelay(AnimationFormat::Gif, options.fps);
    control.TransparentColor = indexed.transparentIndex;
    std::array<GifByteType, 4> extension{};
    EGifGCBToExtension(&control, extension.data());
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(extension.size()), extension.data()) != GIF_OK)
        return gifFailed("write a frame's delay into", gif->Error);

    std::vector<GifColorType> table = colorTable(indexed.palette);
    ColorMapObject *colorMap = GifMakeMapObject(int(table.size()), table.data());
    if (!colorMap)
        return fail(QStringLiteral("out of memory for a GIF colour table"));
    const int described = EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, false, colorMap);
    GifFreeMapObject(colorMap);
    if (described != GIF_OK)
        return gifFailed("write a frame's descriptor into", gif->Error);

    for (int y = 0; y < frame.height; ++y) {
        GifPixelType *row = indexed.indices.data() + std::size_t(y) * std::size_t(frame.width);
        if (EGifPutLine(gif, row, frame.width) != GIF_OK)
            return gifFailed("write a frame's pixels into", gif->Error);
    }
    return true;
}

QByteArray GifAnimation::assemble()
{
    int code = 0;
    const int closed = EGifCloseFile(gif, &code);
    gif = nullptr;
    if (closed != GIF_OK) {
        gifFailed("finish", code);
        return QByteArray();
    }
    return std::move(bytes);
}

bool GifAnimation::gifFailed(const char *step, int code)
{
    const char *reason = GifErrorString(code);
    return fail(QStringLiteral("could not %1 the GIF file: %2")
                    .arg(QString::fromLatin1(step), reason ? QString::fromUtf8(reason) : QStringLiteral("unknown error")));
}

} // namespace Pictures
