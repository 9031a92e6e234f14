#include "files/filecommands.h"
#include "platform/doevents.h"
#include "platform/filedialog.h"
#include "platform/form.h"
#include "platform/picturebox.h"
#include "platform/pictures.h"
#include "render/headlesshost.h"
#include "render/renderpass.h"
#include "modaldriver.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// The render pass over two real picture boxes, with the start-up settings;
// `onYield` runs between columns, inside the event pump, as a click would.
class BoxHost final : public Render::SettingsHost
{
public:
    BoxHost(Platform::PictureBox &texture, Platform::PictureBox &image) : texture(texture), image(image) {}

    std::function<void(int)> onYield;

    bool lensSelected() override { return false; }
    void setRenderEnabled(bool) override {}
    std::int32_t texturePoint(float u, float v) override { return texture.Point(u, v); }
    void imagePSet(float x, float y, std::int32_t color) override { image.PSet(x, y, color); }
    void doEvents() override
    {
        ++columns;
        if (onYield)
            onYield(columns);
        Platform::DoEvents();
    }

private:
    Platform::PictureBox &texture;
    Platform::PictureBox &image;
    int columns = 0;
};

// The whole image a pass draws over the given texture box image.
Render::Raster headlessImage(const QImage &texture)
{
    Render::HeadlessHost host;
    host.texture = Platform::rasterFromImage(texture);
    Render::renderPass(host);
    return host.image;
}

// Columns [0, split) of `left` and [split, 256) of `right`.
Render::Raster joined(const Render::Raster &left, const Render::Raster &right, int split)
{
    Render::Raster result = right;
    for (int y = 0; y < Render::ImageSize; ++y) {
        for (int x = 0; x < split; ++x)
            result.setPixel(x, y, left.pixel(x, y));
    }
    return result;
}

bool columnsDiffer(const Render::Raster &a, const Render::Raster &b, int from, int to)
{
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < Render::ImageSize; ++y) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return true;
        }
    }
    return false;
}

QImage pattern()
{
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x)
            image.setPixel(x, y, qRgb(x, 255 - y, (x * y) % 256));
    }
    return image;
}

} // namespace

class TestDuringPass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveWritesTheColumnsDrawnSoFar_data();
    void saveWritesTheColumnsDrawnSoFar();
    void loadColoursTheColumnsStillToCome_data();
    void loadColoursTheColumnsStillToCome();

private:
    QTemporaryDir folder;
    Platform::Form form{QStringLiteral("pass"), 9000, 4500};
    Platform::PictureBox picture2{form, {120, 120, 3840, 3840}, Render::TextureBackground};
    Platform::PictureBox picture1{form, {4200, 120, 3840, 3840}, Render::ImageBackground};
};

void TestDuringPass::initTestCase()
{
    QVERIFY(folder.isValid());
    Platform::FileDialog::setForceQtDialog(true);
    form.Show();
}

void TestDuringPass::saveWritesTheColumnsDrawnSoFar_data()
{
    QTest::addColumn<int>("columns");

    QTest::newRow("after the first column") << 1;
    QTest::newRow("halfway") << 128;
    QTest::newRow("after the last column") << 256;
}

void TestDuringPass::saveWritesTheColumnsDrawnSoFar()
{
    QFETCH(int, columns);

    // Start from an image box with nothing drawn.
    Platform::PictureBox fresh(form, {4200, 120, 3840, 3840}, Render::ImageBackground);
    const QString file = QDir(folder.path()).filePath(QStringLiteral("pass %1.bmp").arg(columns));
    Platform::FileDialog cdlg(form.widget());
    BoxHost host(picture2, fresh);
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, file); });
    host.onYield = [&](int finished) {
        if (finished != columns)
            return;
        driver.start();
        Files::Command2_Click(cdlg, fresh, form.widget());
    };
    QCOMPARE(Render::renderPass(host), Render::PassResult::Finished);

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    const Render::Raster full = headlessImage(picture2.image());
    const Render::Raster background(Render::ImageBackground);
    QVERIFY(columnsDiffer(full, background, 0, 1));
    QVERIFY(columnsDiffer(full, background, 255, 256));
    QImageReader reader(file, "BMP");
    const Render::Raster saved = Platform::rasterFromImage(reader.read());
    QVERIFY(saved == joined(full, background, columns));
    QVERIFY(Platform::rasterFromImage(fresh.image()) == full);
}

void TestDuringPass::loadColoursTheColumnsStillToCome_data()
{
    QTest::addColumn<int>("columns");

    // The edge columns miss the sphere whatever the texture: split where
    // both sides show some of it.
    QTest::newRow("a quarter in") << 64;
    QTest::newRow("halfway") << 128;
    QTest::newRow("three quarters in") << 192;
}

void TestDuringPass::loadColoursTheColumnsStillToCome()
{
    QFETCH(int, columns);

    const QString file = QDir(folder.path()).filePath(QStringLiteral("texture.bmp"));
    QVERIFY(pattern().save(file, "BMP"));
    Platform::PictureBox texture(form, {120, 120, 3840, 3840}, Render::TextureBackground);
    Platform::PictureBox image(form, {4200, 120, 3840, 3840}, Render::ImageBackground);
    const QImage oldTexture = texture.image();
    Platform::FileDialog cdlg(form.widget());
    BoxHost host(texture, image);
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, file); });
    host.onYield = [&](int finished) {
        if (finished != columns)
            return;
        driver.start();
        Files::Command1_Click(cdlg, texture);
    };
    QCOMPARE(Render::renderPass(host), Render::PassResult::Finished);

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    const Render::Raster before = headlessImage(oldTexture);
    const Render::Raster after = headlessImage(texture.image());
    QVERIFY(columnsDiffer(before, after, 0, columns));
    QVERIFY(columnsDiffer(before, after, columns, 256));
    QVERIFY(Platform::rasterFromImage(image.image()) == joined(before, after, columns));
}

QTEST_MAIN(TestDuringPass)
#include "tst_duringpass.moc"
