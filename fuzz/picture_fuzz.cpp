// The texture loading path under libFuzzer: file bytes, the picture loader,
// the texture box's 256 x 256 image and the colour longs the render pass
// reads from it.
//
// Qt is not built with coverage, so libFuzzer sees only this program's code.
// What the decoder made of an input (refused, or the picture's format and
// size class) is counted in libFuzzer's extra counters, so that inputs that
// decode differently are kept in the corpus as different.
//
// Each input is loaded twice, once with every fresh allocation filled with
// 0x00 and once with 0xFF. The two textures must be equal: a texel that
// differs came from memory the decoder never wrote, which the program must
// never show or render.
//
// An uncompressed bitmap with a Windows information header may be read
// without Qt's reader; its texture must be the one Qt's reader gives, as
// the program decoded it before (into a zeroed picture of the header's size
// and format).
#include "pictures/reading.h"
#include "pictures/texture.h"
#include "pictures/writing.h"
#include "pixels/raster.h"
#include "support/qtbitmaps.h"

#include <sanitizer/allocator_interface.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int SizeClasses = 16;
constexpr int FormatCount = QImage::NImageFormats;

// One counter per refusal, and one per format, width class and height class.
__attribute__((used, section("__libfuzzer_extra_counters")))
std::uint8_t outcomes[1 + FormatCount * SizeClasses * SizeClasses];

// 0 for an empty side, else 1 + the position of its highest bit, at most 15.
int sizeClass(int length)
{
    int bits = 0;
    while (length > 0 && bits < SizeClasses - 1) {
        length >>= 1;
        ++bits;
    }
    return bits;
}

void countOutcome(const QImage &picture)
{
    if (picture.isNull()) {
        ++outcomes[0];
        return;
    }
    const int format = int(picture.format());
    ++outcomes[1 + (format * SizeClasses + sizeClass(picture.width())) * SizeClasses
               + sizeClass(picture.height())];
}

unsigned char fillByte = 0;

void fillAllocation(const volatile void *pointer, std::size_t size)
{
    std::memset(const_cast<void *>(pointer), fillByte, size);
}

// The sanitizer runtime installs a malloc hook only together with a free hook.
void ignoreFree(const volatile void *) {}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "picture_fuzz: %s\n", what);
    std::abort();
}

struct Result {
    bool loaded = false;
    QImage picture;
    std::unique_ptr<Pixels::Raster> texture;
};

Result load(const QByteArray &bytes, unsigned char fill)
{
    fillByte = fill;
    Result result;
    const Pictures::PictureLoad picture = Pictures::loadPicture(bytes);
    result.loaded = picture.ok();
    if (!result.loaded) {
        if (picture.error.isEmpty())
            fail("a refused picture came without a reason");
        return result;
    }
    result.picture = picture.picture;

    // Lay the picture over the texture box's background, and read every
    // texel as the render pass does.
    result.texture = std::make_unique<Pixels::Raster>(
        Pictures::composeTexture(picture.picture, Pixels::TextureBackground));
    for (int v = 0; v < Pixels::ImageSize; ++v) {
        for (int u = 0; u < Pixels::ImageSize; ++u) {
            const std::int32_t texel = result.texture->point(float(u), float(v));
            if (texel < 0 || texel > 0x00FFFFFF)
                fail("a texel is not a colour long");
        }
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (__sanitizer_install_malloc_and_free_hooks(fillAllocation, ignoreFree) == 0)
        fail("cannot install the allocation hook");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Result zeros = load(bytes, 0x00);
    const Result ones = load(bytes, 0xFF);
    countOutcome(zeros.picture);

    // Compare the two loads: anything that differs was never written.
    if (zeros.loaded != ones.loaded)
        fail("the same bytes loaded once and were refused once");
    if (!zeros.loaded)
        return 0;
    // Only what the box shows is compared: QImage's own comparison of two
    // palette pictures reads past a colour table that a pixel's index
    // overruns, and the picture beyond 256 x 256 is never shown.
    if (*zeros.texture != *ones.texture)
        fail("the texture holds memory the decoder never wrote");

    if (QtBitmaps::uncompressedWindowsBitmap(bytes)) {
        const QImage expected = QtBitmaps::qtPicture(bytes);
        if (expected.isNull())
            fail("a bitmap loaded that Qt's reader refuses");
        if (Pictures::composeTexture(expected, Pixels::TextureBackground) != *zeros.texture)
            fail("a bitmap's texture differs from Qt's reader's");
    }
    return 0;
}
