// "load texture" and "save sphere" clicked in the window while a pass runs:
// the dialog holds the pass, a texture loaded colours only the columns still
// to come, and a save writes the image as far as it is drawn.
#include "controls/filedialog.h"
#include "pictures/reading.h"
#include "support/modaldriver.h"
#include "windowpass.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The image a whole pass at the start-up settings draws over this texture.
Pixels::Raster headlessImage(const Pixels::Raster &texture)
{
    Render::HeadlessHost host;
    host.textureBox = texture;
    Render::Context context;
    Render::renderPass(Render::Settings(), host, context);
    return host.imageBox;
}

bool columnsDiffer(const Pixels::Raster &a, const Pixels::Raster &b, int from, int to)
{
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < Pixels::ImageSize; ++y) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return true;
        }
    }
    return false;
}

} // namespace

class TestFileButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadTextureDuringAPass_data();
    void loadTextureDuringAPass();
    void saveSphereDuringAPass_data();
    void saveSphereDuringAPass();

private:
    std::unique_ptr<Form1> window;
    QTemporaryDir folder;
};

void TestFileButtons::initTestCase()
{
    QVERIFY(folder.isValid());
    Controls::FileDialog::setForceQtDialog(true);
}

void TestFileButtons::init()
{
    window = std::make_unique<Form1>();
    showAndSettle(*window);
}

void TestFileButtons::cleanup()
{
    window.reset();
}

void TestFileButtons::loadTextureDuringAPass_data()
{
    // The edge columns miss the sphere whatever the texture: split where
    // both sides show some of it
    QTest::addColumn<int>("column");
    QTest::newRow("a quarter in") << 64;
    QTest::newRow("halfway") << 128;
    QTest::newRow("three quarters in") << 192;
}

void TestFileButtons::loadTextureDuringAPass()
{
    // "load texture", clicked between two columns, holds the pass while
    // its dialog is open; the columns after it take the new texture
    QFETCH(int, column);
    const QString path = folder.filePath(QStringLiteral("texture %1.bmp").arg(column));
    QVERIFY(sampleTexture().convertToFormat(QImage::Format_RGB32).save(path, "BMP"));
    const Pixels::Raster oldTexture = window->Picture2.image();
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, path); });
    AtColumn trigger(*window, column, [&] {
        driver.start();
        QTest::mouseClick(window->Command1.widget(), Qt::LeftButton);
    });
    clickStartRendering(*window);
    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    const int split = trigger.drawnAtAction;
    QCOMPARE(split, column);

    // Either texture shows on both sides of the split, so the image tells
    // where the new one took over
    const QImage loaded = Pictures::loadPicture(path).picture;
    QVERIFY(!loaded.isNull());
    const Pixels::Raster newTexture = Pictures::composeTexture(loaded, Pixels::TextureBackground);
    QVERIFY(window->Picture2.image() == newTexture);
    const Pixels::Raster before = headlessImage(oldTexture);
    const Pixels::Raster after = headlessImage(newTexture);
    QVERIFY(columnsDiffer(before, after, 0, split));
    QVERIFY(columnsDiffer(before, after, split, Pixels::ImageSize));

    Render::HeadlessHost host;
    host.textureBox = oldTexture;
    host.onYield = [&](int finished) {
        if (finished == split)
            host.textureBox = newTexture;
    };
    Render::Context context;
    Render::renderPass(Render::Settings(), host, context);
    const QString difference = firstDifference(window->Picture1.image(), host.imageBox);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestFileButtons::saveSphereDuringAPass_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("after the first column") << 1;
    QTest::newRow("halfway") << 128;
    QTest::newRow("after the last column") << 256;
}

void TestFileButtons::saveSphereDuringAPass()
{
    // "save sphere" during a pass writes the image as far as it is drawn;
    // the columns not yet drawn keep the box's background
    QFETCH(int, column);
    const QString path = folder.filePath(QStringLiteral("sphere %1.bmp").arg(column));
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, path); });
    AtColumn trigger(*window, column, [&] {
        driver.start();
        QTest::mouseClick(window->Command2.widget(), Qt::LeftButton);
    });
    clickStartRendering(*window);
    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    const int split = trigger.drawnAtAction;
    QCOMPARE(split, column);

    // The pass went on to the end after the save
    const Pixels::Raster full = headlessImage(window->Picture2.image());
    const QString whole = firstDifference(window->Picture1.image(), full);
    QVERIFY2(whole.isEmpty(), qPrintable(whole));

    Render::HeadlessHost partial;
    partial.onYield = [&](int finished) { partial.stop = finished == split; };
    Render::Context context;
    Render::renderPass(Render::Settings(), partial, context);
    const Pixels::Raster background(Pixels::ImageBackground);
    QVERIFY(columnsDiffer(partial.imageBox, background, split - 1, split));
    QCOMPARE(columnsDiffer(partial.imageBox, background, split, Pixels::ImageSize), false);
    const QImage saved = Pictures::loadPicture(path).picture;
    QCOMPARE(saved.size(), QSize(256, 256));
    const QString difference = firstDifference(Pictures::rasterFromImage(saved), partial.imageBox);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_MAIN(TestFileButtons)
#include "tst_filebuttons.moc"
