// The window's costs: a render pass in the real (offscreen) window against
// the same pass headless and against PlainLoop, the plain per-pixel loop
// through the kernel (bench/plainloop) in the same binary and run (the goal
// for WindowPass/orthographic is at most 0.6 times it), the program's
// start-up to its first complete frame against a bare Qt window, and the
// slider handlers.
//
// Start-up is measured from outside, in a fresh process each time: the
// benchmark starts itself again with --startup-child=<glomeron|bare> and
// times the start of the process up to the child's word that its window's
// first frame is painted, every control in it. That takes in loading the
// libraries, as a user waits for them too; the child's own time from main()
// is reported beside it. The glomeron child opens the application and the
// window through the same calls as the program itself.
#include "app/startup.h"
#include "plainloop/plainloop.h"
#include "render/context.h"
#include "render/headlesshost.h"
#include "render/renderpass.h"
#include "window/form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char *const StartupChildOption = "--startup-child=";

// Notes when a window's first frame is complete and ends the event loop.
// The window itself is painted first, its controls after it in the same
// frame, so the frame is complete once that event has been handled.
class FirstFrame : public QObject
{
public:
    FirstFrame(QWidget *window, const QElapsedTimer &clock) : clock(clock) { window->installEventFilter(this); }
    qint64 nanoseconds = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            QTimer::singleShot(0, qApp, [this] {
                nanoseconds = clock.nsecsElapsed();
                std::printf("%lld\n", static_cast<long long>(nanoseconds));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    const QElapsedTimer &clock;
    bool seen = false;
};

int startupChild(int argc, char *argv[], const char *which)
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QApplication> app;
    std::unique_ptr<Form1> form;
    std::unique_ptr<QWidget> bare;
    QWidget *window;
    if (std::strcmp(which, "glomeron") == 0) {
        app = App::openApplication(argc, argv);
        form = std::make_unique<Form1>();
        window = form->form.widget();
        App::startWindow(*form, QString());
    } else {
        app = std::make_unique<QApplication>(argc, argv);
        bare = std::make_unique<QWidget>();
        bare->setWindowTitle(QStringLiteral("Glomeron"));
        bare->setFixedSize(535, 375);
        window = bare.get();
        bare->show();
    }
    FirstFrame firstFrame(window, clock);
    QApplication::exec();
    return firstFrame.nanoseconds > 0 ? 0 : 1;
}

void runStartup(benchmark::State &state, const char *which)
{
    double inMain = 0.0;
    for (auto _ : state) {
        QProcess child;
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(StartupChildOption) + QLatin1String(which)});
        if (!child.waitForReadyRead(30000)) {
            state.SkipWithError("the start-up child never painted its window");
            return;
        }
        const qint64 elapsed = clock.nsecsElapsed();
        inMain += child.readLine().trimmed().toDouble();
        child.waitForFinished(30000);
        state.SetIterationTime(double(elapsed) * 1e-9);
    }
    state.counters["inMain_ms"] = benchmark::Counter(inMain * 1e-6, benchmark::Counter::kAvgIterations);
}

void BM_Startup_glomeron(benchmark::State &state)
{
    runStartup(state, "glomeron");
}

void BM_Startup_bareWindow(benchmark::State &state)
{
    runStartup(state, "bare");
}

// A pass started by a click, as the user starts it, in a shown window.
void runWindowPass(benchmark::State &state, bool lens)
{
    Form1 form;
    form.optFocus[lens ? 0 : 1].setValue(true);
    form.Show();
    QCoreApplication::processEvents();
    auto *button = qobject_cast<QAbstractButton *>(form.Command3.widget());
    for (auto _ : state)
        button->click();
    state.SetItemsProcessed(state.iterations() * Pixels::ImageSize * Pixels::ImageSize);
}

void BM_WindowPass_orthographic(benchmark::State &state)
{
    runWindowPass(state, false);
}

void BM_WindowPass_lens(benchmark::State &state)
{
    runWindowPass(state, true);
}

void runHeadlessPass(benchmark::State &state, bool lens)
{
    Render::HeadlessHost host;
    host.lens = lens;
    Render::Context context;
    for (auto _ : state)
        benchmark::DoNotOptimize(Render::renderPass(Render::Settings(), host, context));
    state.SetItemsProcessed(state.iterations() * Pixels::ImageSize * Pixels::ImageSize);
}

void BM_HeadlessPass_orthographic(benchmark::State &state)
{
    runHeadlessPass(state, false);
}

void BM_HeadlessPass_lens(benchmark::State &state)
{
    runHeadlessPass(state, true);
}

// The plain loop over the window's start-up texture box, as the window's
// pass at the start-up settings reads it.
void runPlainLoop(benchmark::State &state, bool lens)
{
    const Pixels::Raster texture(Pixels::TextureBackground);
    Pixels::Raster image;
    for (auto _ : state) {
        Bench::plainLoop(Render::Settings(), lens, texture.data(), image.data());
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Pixels::ImageSize * Pixels::ImageSize);
}

void BM_PlainLoop_orthographic(benchmark::State &state)
{
    runPlainLoop(state, false);
}

void BM_PlainLoop_lens(benchmark::State &state)
{
    runPlainLoop(state, true);
}

// One Change handler per call: the slider moves between two positions.
template <typename Move>
void runChange(benchmark::State &state, Move move)
{
    Form1 form;
    form.Show();
    QCoreApplication::processEvents();
    std::int16_t step = 0;
    for (auto _ : state) {
        move(form, step);
        step ^= 1;
    }
}

void BM_Change_scrLatitude(benchmark::State &state)
{
    runChange(state, [](Form1 &f, std::int16_t step) { f.scrLatitude.setValue(std::int16_t(44 + step)); });
}

void BM_Change_scrFocalLength(benchmark::State &state)
{
    runChange(state, [](Form1 &f, std::int16_t step) { f.scrFocalLength.setValue(std::int16_t(40 + step)); });
}

void BM_Change_scrGamma(benchmark::State &state)
{
    runChange(state, [](Form1 &f, std::int16_t step) { f.scrGamma.setValue(std::int16_t(250 + step)); });
}

void BM_Change_scrRGB(benchmark::State &state)
{
    runChange(state, [](Form1 &f, std::int16_t step) { f.scrRGB[1].setValue(std::int16_t(128 + step)); });
}

} // namespace

BENCHMARK(BM_HeadlessPass_orthographic)->Name("HeadlessPass/orthographic")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPass_orthographic)->Name("WindowPass/orthographic")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessPass_lens)->Name("HeadlessPass/lens")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPass_lens)->Name("WindowPass/lens")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop_orthographic)->Name("PlainLoop/orthographic")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop_lens)->Name("PlainLoop/lens")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Startup_bareWindow)->Name("Startup/bareWindow")->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Startup_glomeron)->Name("Startup/glomeron")->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Change_scrLatitude)->Name("Change/scrLatitude")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Change_scrFocalLength)->Name("Change/scrFocalLength")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Change_scrGamma)->Name("Change/scrGamma")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Change_scrRGB)->Name("Change/scrRGB")->Unit(benchmark::kMicrosecond);

int main(int argc, char *argv[])
{
    // No display is needed: the offscreen platform unless told otherwise
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strncmp(argv[1], StartupChildOption, std::strlen(StartupChildOption)) == 0)
        return startupChild(argc, argv, argv[1] + std::strlen(StartupChildOption));

    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
