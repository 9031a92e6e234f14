// The pass's shortcuts against the kernel's own arithmetic, over every input
// they can meet: every float, or every double near each step of a table.
// Each test function runs as a ctest entry of its own (labelled
// "exhaustive"), spread over the machine's cores; each takes seconds to
// tens of seconds.
#include "kernel/graphics.h"
#include "pixels/raster.h"
#include "render/colourbytes.h"
#include "render/framepass.h"
#include "render/gammasteps.h"
#include "render/renderpass.h"
#include "render/sliderscale.h"
#include "render/spheregeometry.h"
#include "render/texturecolumns.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

// A mismatch found by one of the threads, described for the failure message.
using Mismatch = std::optional<QString>;

// Calls check(first, last) on blocks of [begin, end) from every core until
// all are done or one reports a mismatch; returns the first mismatch.
Mismatch acrossCores(std::uint64_t begin, std::uint64_t end, std::uint64_t blockSize,
                     const std::function<Mismatch(std::uint64_t, std::uint64_t)> &check)
{
    std::atomic<std::uint64_t> next{begin};
    std::atomic<bool> failed{false};
    std::mutex lock;
    Mismatch first;
    const auto work = [&] {
        while (!failed.load()) {
            const std::uint64_t from = next.fetch_add(blockSize);
            if (from >= end)
                return;
            Mismatch found = check(from, std::min(end, from + blockSize));
            if (found) {
                const std::lock_guard<std::mutex> guard(lock);
                if (!first)
                    first = std::move(found);
                failed.store(true);
            }
        }
    };
    const unsigned cores = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < cores; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
    return first;
}

float floatFromBits(std::uint64_t bits)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
}

QString hexOf(float value)
{
    return QStringLiteral("%1 (0x%2)").arg(double(value), 0, 'g', 9).arg(std::bit_cast<std::uint32_t>(value), 8, 16,
                                                                          QLatin1Char('0'));
}

QString hexOf(double value)
{
    return QStringLiteral("%1 (0x%2)").arg(value, 0, 'g', 17).arg(std::bit_cast<std::uint64_t>(value), 16, 16,
                                                                   QLatin1Char('0'));
}

// ColorToLong's byte for one channel, from the kernel itself.
std::int32_t kernelByte(float channel)
{
    return Graphics::ColorToLong(Graphics::MakeColor(channel, 0.0f, 0.0f));
}

// The gamma exponent of slider position g, as a pass makes it.
float gammaExponentOf(int g)
{
    return static_cast<float>(1.0 / Render::hundredths(static_cast<std::int16_t>(g)));
}

} // namespace

class TestExhaustive : public QObject
{
    Q_OBJECT

private slots:
    void sqrtMatchesPowForEveryDiscriminant();
    void channelByteMatchesColorToLongForEveryFloat();
    void textureColumnsMatchArcSinForEveryX();
    void gammaStepsMatchPowNearEveryStep();
    void oddSizesNeverFault();
};

void TestExhaustive::sqrtMatchesPowForEveryDiscriminant()
{
    // Intersect rounds D raised to the power 0.5 to float32; the pass rounds
    // the square root. Every finite float from +0 up to the largest
    const Mismatch mismatch = acrossCores(0, 0x7F800000u, 1u << 22, [](std::uint64_t from, std::uint64_t to) -> Mismatch {
        for (std::uint64_t bits = from; bits < to; ++bits) {
            const float discriminant = floatFromBits(bits);
            const float byPow = static_cast<float>(std::pow(double(discriminant), 0.5));
            const float bySqrt = Render::sphereRoot(discriminant);
            if (std::bit_cast<std::uint32_t>(byPow) != std::bit_cast<std::uint32_t>(bySqrt))
                return QStringLiteral("D = %1: pow gives %2, sqrt %3")
                    .arg(hexOf(discriminant), hexOf(byPow), hexOf(bySqrt));
        }
        return std::nullopt;
    });
    QVERIFY2(!mismatch, qPrintable(mismatch.value_or(QString())));
}

void TestExhaustive::channelByteMatchesColorToLongForEveryFloat()
{
    // Every bit pattern: negative, zero, subnormal, the whole of (0, 1),
    // above 1, infinities and NaNs
    const Mismatch mismatch = acrossCores(0, std::uint64_t(1) << 32, 1u << 22,
                                          [](std::uint64_t from, std::uint64_t to) -> Mismatch {
        for (std::uint64_t bits = from; bits < to; ++bits) {
            const float channel = floatFromBits(bits);
            const std::int32_t expected = kernelByte(channel);
            const std::int32_t actual = Render::channelByte(channel);
            if (actual != expected)
                return QStringLiteral("channel %1: ColorToLong gives %2, channelByte %3")
                    .arg(hexOf(channel))
                    .arg(expected)
                    .arg(actual);
        }
        return std::nullopt;
    });
    QVERIFY2(!mismatch, qPrintable(mismatch.value_or(QString())));
}

void TestExhaustive::textureColumnsMatchArcSinForEveryX()
{
    const Render::TextureColumns &columns = Render::textureColumns();
    QVERIFY(columns.usable());

    // Every float strictly between -1 and 1, negative ones first: the bits
    // of -0.99999994 down to -0 (walked from the top), then +0 up to
    // 0.99999994. u and its pixel the way a traced ray finds them
    const std::uint64_t belowOne = std::bit_cast<std::uint32_t>(1.0f);
    const Mismatch mismatch = acrossCores(0, 2 * belowOne, 1u << 21, [&](std::uint64_t from, std::uint64_t to) -> Mismatch {
        for (std::uint64_t k = from; k < to; ++k) {
            const float x = k < belowOne ? floatFromBits(0x80000000u | (belowOne - 1 - k)) : floatFromBits(k - belowOne);
            const std::int32_t expected = Pixels::pixelIndex(Render::textureU(x));
            const std::int32_t actual = columns.column(x);
            if (actual != expected)
                return QStringLiteral("x = %1: ArcSin gives column %2, the steps %3").arg(hexOf(x)).arg(expected).arg(actual);
        }
        return std::nullopt;
    });
    QVERIFY2(!mismatch, qPrintable(mismatch.value_or(QString())));
}

void TestExhaustive::gammaStepsMatchPowNearEveryStep()
{
    // Every gamma position but 100 (whose exponent 1 takes no pow): 2000
    // doubles either side of each of the 255 steps, and 200,000 channel
    // values of the kind a pass forms, light * texel * s * power, with the
    // random generator seeded from the gamma position
    constexpr std::int64_t Reach = 2000;
    constexpr int RandomValues = 200000;
    constexpr std::uint64_t FirstGamma = std::uint64_t(Render::Sliders::Gamma.minimum);
    constexpr std::uint64_t LastGamma = std::uint64_t(Render::Sliders::Gamma.maximum);
    std::atomic<int> unusable{0};
    const Mismatch mismatch = acrossCores(FirstGamma, LastGamma + 1, 1, [&](std::uint64_t gamma, std::uint64_t) -> Mismatch {
        if (gamma == 100)
            return std::nullopt;
        const float exponent = gammaExponentOf(int(gamma));
        const Render::GammaSteps steps(exponent);
        if (!steps.usable())
            unusable.fetch_add(1);
        const auto compare = [&](double value) -> Mismatch {
            const std::int32_t expected = kernelByte(static_cast<float>(std::pow(value, double(exponent))));
            const std::int32_t actual = steps.byte(value);
            if (actual == expected)
                return std::nullopt;
            return QStringLiteral("gamma %1, value %2: pow gives %3, the steps %4")
                .arg(gamma)
                .arg(hexOf(value))
                .arg(expected)
                .arg(actual);
        };

        for (int k = 1; k <= 255; ++k) {
            const std::int64_t step = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(steps.step(k)));
            for (std::int64_t offset = -Reach; offset <= Reach; ++offset) {
                const double value = std::bit_cast<double>(static_cast<std::uint64_t>(std::max<std::int64_t>(0, step + offset)));
                if (Mismatch found = compare(value))
                    return found;
            }
        }

        std::mt19937_64 random(gamma);
        std::uniform_int_distribution<int> byte(0, 255);
        std::uniform_int_distribution<int> powerValue(0, 1000);
        std::uniform_real_distribution<float> shade(0.0f, 1.0f);
        for (int i = 0; i < RandomValues; ++i) {
            const double light = double(Render::ChannelQuotients[std::size_t(byte(random))]);
            const double texel = double(Render::ChannelQuotients[std::size_t(byte(random))]);
            const double power = double(static_cast<float>(double(static_cast<float>(powerValue(random))) / 100.0));
            const double value = light * texel * double(shade(random)) * power;
            if (Mismatch found = compare(value))
                return QStringLiteral("%1 (seed %2, draw %3)").arg(*found).arg(gamma).arg(i);
        }
        return std::nullopt;
    });
    QVERIFY2(!mismatch, qPrintable(mismatch.value_or(QString())));

    // And the pass does use them: every gamma's steps fit the table
    QCOMPARE(unusable.load(), 0);
}

// At every odd size the middle row's end rays graze the sphere, where ArcSin
// would divide by zero; no pass may fault, orthographic or through a lens at
// either end of the focal-length slider, and the grazing rays hit.
void TestExhaustive::oddSizesNeverFault()
{
    const std::int16_t lenses[2] = {Render::Sliders::FocalLength.minimum, Render::Sliders::FocalLength.maximum};
    for (int side = 17; side <= 301; side += 2) {
        Render::FrameOptions options;
        options.width = side;
        options.height = side;
        options.transparent = true;
        options.threads = 2;
        const Pixels::Picture box(side, side, 0x00FFFFFF);
        const Render::Frame flat = Render::renderFrame(Render::Settings{}, false, box, options);
        const std::size_t middle = std::size_t(side / 2) * std::size_t(side);
        QVERIFY2(flat.alpha[middle] == 255 && flat.alpha[middle + std::size_t(side - 1)] == 255,
                 qPrintable(QStringLiteral("size %1").arg(side)));
        for (const std::int16_t focalLength : lenses) {
            Render::SliderPositions positions;
            positions.focalLength = focalLength;
            Render::renderFrame(Render::settingsFor(positions), true, box, options);
        }
    }
}

QTEST_APPLESS_MAIN(TestExhaustive)
#include "tst_exhaustive.moc"
