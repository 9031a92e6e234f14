/*
 * Checks the two file commands when a click lands in the middle of a render pass. BoxHost drives
 * Render::renderPass over real picture boxes. After each column its onYield hook runs inside
 * doEvents, where a test starts the ModalDriver and calls Files::saveImageAs or
 * Files::openTexture. headlessImage renders reference images, and joined and columnsDiffer compare
 * them column by column. A save must hold the columns drawn so far over the background, and a load
 * must change only the columns still to come.
 */
#include "files/filecommands.h"
#include "controls/doevents.h"
#include "controls/filedialog.h"
#include "controls/form.h"
#include "controls/picturebox.h"
#include "pictures/texture.h"
#include "pictures/writing.h"
#include "render/headlesshost.h"
#include "render/renderpass.h"
#include "support/modaldriver.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// The render pass over two real picture boxes, with the start-up settings;
// `onYield` runs between columns, inside the event pump, as a click would.
class BoxHost final : public Render::Host
{
public:
    BoxHost(Controls::PictureBox &texture, Controls::PictureBox &image) : textureBox(texture), imageBox(image) {}

    std::function<void(int)> onYield;

    bool lensSelected() override { return false; }
    void setRenderEnabled(bool) override {}
    const Pixels::Raster &texture() override { return textureBox.image(); }
    Pixels::Raster &image() override { return imageBox.imageForDrawing(); }
    void doEvents(int column) override
    {
        // The column is marked drawn before the hook runs, so onYield gets the count of columns
        // finished: after column 0 it gets 1, after column 255 it gets 256.
        imageBox.markDrawn(QRect(column, 0, 1, Pixels::ImageSize));
        if (onYield)
            onYield(column + 1);
        // Pending events are handled after the hook, as between any two columns of a pass.
        Controls::DoEvents();
    }

private:
    Controls::PictureBox &textureBox;
    Controls::PictureBox &imageBox;
};

// The whole image a pass draws over the given texture box image.
Pixels::Raster headlessImage(const Pixels::Raster &texture)
{
    // Reference image: a full pass with the same start-up settings, with no boxes and no yields to
    // interrupt it.
    Render::HeadlessHost host;
    host.textureBox = texture;
    Render::renderPass(Render::Settings(), host);
    return host.imageBox;
}

// Columns [0, split) of `left` and [split, 256) of `right`.
Pixels::Raster joined(const Pixels::Raster &left, const Pixels::Raster &right, int split)
{
    // Starts from a copy of `right` and overwrites the columns below `split`, so a split of 0
    // gives `right` and a split of 256 gives `left`.
    Pixels::Raster result = right;
    for (int y = 0; y < Pixels::ImageSize; ++y) {
        for (int x = 0; x < split; ++x)
            result.setPixel(x, y, left.pixel(x, y));
    }
    return result;
}

// True as soon as one pixel in columns [from, to) differs; used to make sure each side of a split
// really changes, so an equality check cannot pass by accident.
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

// Red follows x and green follows 255 - y, so no two rows or columns of the texture match.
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
    Controls::Form form{QStringLiteral("pass"), 9000, 4500};
    Controls::PictureBox picture2{form, {120, 120, 3840, 3840}, Pixels::TextureBackground};
    Controls::PictureBox picture1{form, {4200, 120, 3840, 3840}, Pixels::ImageBackground};
};

void TestDuringPass::initTestCase()
{
    QVERIFY(folder.isValid());
    Controls::FileDialog::setForceQtDialog(true);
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
    Controls::PictureBox fresh(form, {4200, 120, 3840, 3840}, Pixels::ImageBackground);
    // One file per row, so a row never reads a bitmap left by another.
    const QString file = QDir(folder.path()).filePath(QStringLiteral("pass %1.bmp").arg(columns));
    Controls::FileDialog cdlg(form.widget());
    BoxHost host(picture2, fresh);
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, file); });
    // Runs after every column but saves only once, when exactly `columns` have finished; the
    // driver is started just before the command, so it answers the dialog the command opens.
    host.onYield = [&](int finished) {
        if (finished != columns)
            return;
        driver.start();
        Files::saveImageAs(cdlg, fresh, form.widget());
    };
    // The pass must still finish after the save nested inside it.
    QCOMPARE(Render::renderPass(Render::Settings(), host), Render::PassResult::Finished);

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    const Pixels::Raster full = headlessImage(picture2.image());
    const Pixels::Raster background(Pixels::ImageBackground);
    // The full image must differ from the background at both edge columns; otherwise the rows that
    // split after column 1 or 256 would compare equal whatever was saved.
    QVERIFY(columnsDiffer(full, background, 0, 1));
    QVERIFY(columnsDiffer(full, background, 255, 256));
    QImageReader reader(file, "BMP");
    const Pixels::Raster saved = Pictures::rasterFromImage(reader.read());
    QVERIFY(saved == joined(full, background, columns));
    // The box still ends with the whole image, so the save did not disturb the pass.
    QVERIFY(fresh.image() == full);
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
    Controls::PictureBox texture(form, {120, 120, 3840, 3840}, Pixels::TextureBackground);
    Controls::PictureBox image(form, {4200, 120, 3840, 3840}, Pixels::ImageBackground);
    // Kept before loading, to render what the columns already drawn were drawn from.
    const Pixels::Raster oldTexture = texture.image();
    Controls::FileDialog cdlg(form.widget());
    BoxHost host(texture, image);
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, file); });
    host.onYield = [&](int finished) {
        if (finished != columns)
            return;
        driver.start();
        Files::openTexture(cdlg, texture);
    };
    QCOMPARE(Render::renderPass(Render::Settings(), host), Render::PassResult::Finished);

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    const Pixels::Raster before = headlessImage(oldTexture);
    const Pixels::Raster after = headlessImage(texture.image());
    QVERIFY(columnsDiffer(before, after, 0, columns));
    QVERIFY(columnsDiffer(before, after, columns, 256));
    // Columns before the split come from the old texture and the rest from the new one, so the
    // load affects only the columns still to come.
    QVERIFY(image.image() == joined(before, after, columns));
}

QTEST_MAIN(TestDuringPass)
#include "tst_duringpass.moc"
