// Reading picture files safely: any format the installed Qt reads, under a
// memory limit, refusing pictures whose data is cut short or would hand back
// memory the decoder never wrote.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace Pictures {

// The most memory one load may take by default, in megabytes: the file, the
// decoded picture, the decoder's own buffers and the caller's conversion of
// the picture together.
constexpr int PictureAllocationLimitMB = 128;

// What the caller does with the picture once it is loaded, which the limit
// counts with the load: the memory of that conversion is part of the load.
enum class PictureUse {
    // Laid over a texture box (composeTexture): only its top-left
    // textureSide x textureSide pixels are read, converted one row at a time.
    TextureCorner,
    // Resampled whole (premultipliedPicture): converted to four bytes a
    // pixel, in place when it has four bytes a pixel already.
    WholePremultiplied,
};

// The most memory a world map's load may take, in megabytes: a
// 21600 x 10800 map at four bytes a pixel and its file.
constexpr int WorldMapAllocationLimitMB = 1024;

struct PictureLimit {
    qint64 bytes = qint64(PictureAllocationLimitMB) * 1024 * 1024;
    PictureUse use = PictureUse::TextureCorner;
    // A picture whose load at full size would take more than `shrinkAbove`
    // bytes (0: none) is decoded smaller where its decoder scales exactly:
    // a JPEG at M/8 of its size (M = 1 ... 7; libjpeg scales while it
    // decodes), for the smallest M at which M x width and M x height are
    // whole multiples of 8 and the picture is still at least `smallestSize`
    // in both directions. Any other picture, or one no such M fits, is
    // decoded whole. The limit counts the load at the size decoded.
    qint64 shrinkAbove = 0;
    QSize smallestSize = {};
    // The side of the texture box a TextureCorner picture is laid over.
    int textureSide = 256;
};

// The limit for a --texture laid over an S x S box: the larger of the
// default and what an S x S picture of four bytes a pixel takes, so that a
// texture saved at size S loads again at size S.
PictureLimit textureLimit(int side);

struct PictureLoad {
    QImage picture;   // null when the load failed
    QString error;    // why, in plain words, for a message naming the file; empty on success
    bool ok() const { return !picture.isNull(); }
};

// Reads any picture format the installed Qt reads, when the load fits in
// the limit, counted before decoding from the headers as the decoders
// allocate: the picture at its format's bytes per pixel (eight for a 16-bit
// PNG), the coefficients of a progressive JPEG, the colour table of an XPM,
// and the conversion `limit.use` says the caller makes. Texts, colour
// profiles and Exif data (PNG chunks, JPEG segments) are dropped before Qt
// reads the file, so they take no memory and the picture carries none; the
// pixels are those Qt decodes from the whole file.
// A picture whose data ends early is refused in every format, as is a bitmap
// whose pixel data overlaps its header (Qt would hand back rows of
// uninitialised memory or grey or black in place of the missing data);
// pixels a run-length bitmap skips come back transparent. Only regular files
// are read, so a pipe or a device cannot block the caller.
PictureLoad loadPicture(const QString &path, const PictureLimit &limit = {});
PictureLoad loadPicture(const QByteArray &bytes, const PictureLimit &limit = {});

// loadPicture for each of `paths` under the same limit, all at the same
// time, each on a thread of its own: the loads in the order of the paths.
// Loaded one after another, the second picture is read while the first is
// held, so reading them together asks no more memory of the machine.
std::vector<PictureLoad> loadPictures(const QStringList &paths, const PictureLimit &limit);

} // namespace Pictures
