#include "controls/filedialog.h"
#include "pictures/reading.h"
#include "support/modaldriver.h"
#include "windowpass.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestFileButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadTextureDuringAPass();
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

void TestFileButtons::loadTextureDuringAPass()
{
    // "load texture", clicked between two columns, holds the pass while
    // its dialog is open; the columns after it take the new texture
    const QString path = folder.filePath(QStringLiteral("texture.bmp"));
    QVERIFY(sampleTexture().convertToFormat(QImage::Format_RGB32).save(path, "BMP"));
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, path); });
    AtColumn trigger(*window, 60, [&] {
        driver.start();
        QTest::mouseClick(window->Command1.widget(), Qt::LeftButton);
    });
    clickStartRendering(*window);
    QVERIFY2(driver.finished(), qPrintable(driver.failure()));

    const QImage loaded = Pictures::loadPicture(path).picture;
    QVERIFY(!loaded.isNull());
    Render::HeadlessHost host;
    host.onYield = [&](int finished) {
        if (finished == trigger.drawnAtAction)
            host.textureBox = Pictures::composeTexture(loaded, Pixels::TextureBackground);
    };
    Render::renderPass(Render::Settings(), host);
    const QString difference = firstDifference(window->Picture1.image(), host.imageBox);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestFileButtons::saveSphereDuringAPass()
{
    // "save sphere" during a pass writes the image as far as it is drawn
    const QString path = folder.filePath(QStringLiteral("sphere.bmp"));
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, path); });
    AtColumn trigger(*window, 130, [&] {
        driver.start();
        QTest::mouseClick(window->Command2.widget(), Qt::LeftButton);
    });
    clickStartRendering(*window);
    QVERIFY2(driver.finished(), qPrintable(driver.failure()));

    Render::HeadlessHost partial;
    partial.onYield = [&](int finished) { partial.stop = finished == trigger.drawnAtAction; };
    Render::renderPass(Render::Settings(), partial);
    const QImage saved = Pictures::loadPicture(path).picture;
    QCOMPARE(saved.size(), QSize(256, 256));
    const QString difference = firstDifference(Pictures::rasterFromImage(saved), partial.imageBox);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_MAIN(TestFileButtons)
#include "tst_filebuttons.moc"
