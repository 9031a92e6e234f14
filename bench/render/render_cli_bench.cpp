// The whole glomeron-render process, started with fork and exec as a user's
// shell would: start, read a 256 x 256 texture, render, write the bitmap.
// The goal is a median under 60 ms of wall time; the "child_cpu_ms" counter
// gives the CPU time the process took, which a busy machine does not inflate.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace {

// Runs the program once; false if it could not start or did not succeed.
bool runOnce(const QByteArray &texture, const QByteArray &output)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const char *arguments[] = {GLOMERON_RENDER, "--texture", texture.constData(), output.constData(), nullptr};
        execv(GLOMERON_RENDER, const_cast<char *const *>(arguments));
        _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void processWithTexture(benchmark::State &state)
{
    QTemporaryDir dir;
    QImage texture(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x)
            texture.setPixel(x, y, qRgb(x, y, (x ^ y) & 0xFF));
    }
    const QByteArray texturePath = dir.filePath(QStringLiteral("texture.bmp")).toLocal8Bit();
    const QByteArray outputPath = dir.filePath(QStringLiteral("sphere.bmp")).toLocal8Bit();
    if (!dir.isValid() || !texture.save(QString::fromLocal8Bit(texturePath), "BMP")) {
        state.SkipWithError("cannot write the texture");
        return;
    }

    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    for (auto _ : state) {
        if (!runOnce(texturePath, outputPath)) {
            state.SkipWithError("glomeron-render failed");
            return;
        }
    }
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto milliseconds = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    const double cpu = milliseconds(after.ru_utime) - milliseconds(before.ru_utime) + milliseconds(after.ru_stime)
        - milliseconds(before.ru_stime);
    state.counters["child_cpu_ms"] = cpu / double(state.iterations());
}

} // namespace

BENCHMARK(processWithTexture)
    ->Name("RenderProcess/texture256/bmp")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
