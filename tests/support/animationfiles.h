// Animated WebP and GIF files read back through their libraries' own
// decoders (libwebpdemux's animation decoder, giflib's DGifSlurp), for the
// tests and the benchmarks: the canvas, the loop count, and each frame's
// pixels and delay as the file stores them.
#pragma once

#include <QByteArray>

#include <gif_lib.h>
#include <webp/demux.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

struct DecodedFrame {
    // Red, green, blue and opacity of each pixel, row by row.
    std::vector<std::uint8_t> rgba;

    // The file's delay: milliseconds for WebP, hundredths for GIF.
    int delay = 0;

    // GIF only: the image's place on the canvas, its disposal method, its
    // transparent index (-1 for none), its palette's size and its indices.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int disposal = -1;
    int transparentIndex = -1;
    int colorCount = 0;
    std::vector<std::uint8_t> indices;
};

struct DecodedAnimation {
    int width = 0;
    int height = 0;

    // The stored loop count, -1 when the file holds none.
    int loopCount = -1;
    std::vector<DecodedFrame> frames;
};

// Every frame as the animation decoder composes it.
inline std::optional<DecodedAnimation> decodeWebP(const QByteArray &file)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return std::nullopt;
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPData data{reinterpret_cast<const std::uint8_t *>(file.constData()), std::size_t(file.size())};
    WebPAnimDecoder *decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder)
        return std::nullopt;
    WebPAnimInfo info;
    std::optional<DecodedAnimation> animation;
    if (WebPAnimDecoderGetInfo(decoder, &info)) {
        animation.emplace();
        animation->width = int(info.canvas_width);
        animation->height = int(info.canvas_height);
        animation->loopCount = int(info.loop_count);
        const std::size_t bytes = std::size_t(info.canvas_width) * info.canvas_height * 4;
        int previous = 0;
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            std::uint8_t *pixels = nullptr;
            int timestamp = 0;
            if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp)) {
                animation.reset();
                break;
            }
            DecodedFrame frame;
            frame.rgba.assign(pixels, pixels + bytes);
            frame.delay = timestamp - previous;
            frame.width = animation->width;
            frame.height = animation->height;
            previous = timestamp;
            animation->frames.push_back(std::move(frame));
        }
    }
    WebPAnimDecoderDelete(decoder);
    return animation;
}

namespace AnimationFilesDetail {

struct Reader {
    const QByteArray *file;
    qsizetype at = 0;
};

inline int readGif(GifFileType *gif, GifByteType *out, int length)
{
    auto *reader = static_cast<Reader *>(gif->UserData);
    const int available = int(qMin<qsizetype>(length, reader->file->size() - reader->at));
    std::memcpy(out, reader->file->constData() + reader->at, std::size_t(available));
    reader->at += available;
    return available;
}

// The loop count of a NETSCAPE2.0 application extension among these
// blocks, -1 without one.
inline int loopCountOf(const ExtensionBlock *blocks, int count)
{
    for (int i = 0; i + 1 < count; ++i) {
        const ExtensionBlock &name = blocks[i];
        const ExtensionBlock &data = blocks[i + 1];
        if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11
            && std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.Function == CONTINUE_EXT_FUNC_CODE
            && data.ByteCount == 3 && data.Bytes[0] == 1)
            return data.Bytes[1] | data.Bytes[2] << 8;
    }
    return -1;
}

} // namespace AnimationFilesDetail

// Every image of the file with its own colours; a pixel of the transparent
// index has opacity 0 (and the palette's colour).
inline std::optional<DecodedAnimation> decodeGif(const QByteArray &file)
{
    AnimationFilesDetail::Reader reader{&file};
    int error = 0;
    GifFileType *gif = DGifOpen(&reader, AnimationFilesDetail::readGif, &error);
    if (!gif)
        return std::nullopt;
    std::optional<DecodedAnimation> animation;
    if (DGifSlurp(gif) == GIF_OK) {
        animation.emplace();
        animation->width = gif->SWidth;
        animation->height = gif->SHeight;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage &image = gif->SavedImages[i];
            if (animation->loopCount < 0)
                animation->loopCount = AnimationFilesDetail::loopCountOf(image.ExtensionBlocks, image.ExtensionBlockCount);
            DecodedFrame frame;
            GraphicsControlBlock control{};
            if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
                frame.delay = control.DelayTime;
                frame.disposal = control.DisposalMode;
                frame.transparentIndex = control.TransparentColor;
            }
            frame.left = image.ImageDesc.Left;
            frame.top = image.ImageDesc.Top;
            frame.width = image.ImageDesc.Width;
            frame.height = image.ImageDesc.Height;
            const ColorMapObject *colors = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            frame.colorCount = colors ? colors->ColorCount : 0;
            const std::size_t count = std::size_t(frame.width) * std::size_t(frame.height);
            frame.indices.assign(image.RasterBits, image.RasterBits + count);
            for (const std::uint8_t index : frame.indices) {
                const GifColorType color = index < frame.colorCount ? colors->Colors[index] : GifColorType{0, 0, 0};
                frame.rgba.insert(frame.rgba.end(), {color.Red, color.Green, color.Blue,
                                                     std::uint8_t(index == frame.transparentIndex ? 0 : 255)});
            }
            animation->frames.push_back(std::move(frame));
        }
    }
    DGifCloseFile(gif, &error);
    return animation;
}
