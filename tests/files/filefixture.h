// What the tests of the two file commands share: the window's two picture
// boxes and its dialog, pictures made on the spot, and checks of the files,
// of the line a failure writes and of the message box it shows.
#pragma once

#include "controls/filedialog.h"
#include "controls/form.h"
#include "controls/picturebox.h"
#include "files/filecommands.h"
#include "pictures/texture.h"
#include "support/filestate.h"
#include "support/modaldriver.h"
#include "support/stderrcapture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <functional>

constexpr std::int32_t ImageBackground = 0x00400000;
constexpr std::int32_t TextureBackground = 0x00404000;
constexpr qsizetype BitmapBytes = 196662; // 54 bytes of headers, 256 rows of 768

// The two picture boxes and the dialog, as the window holds them.
struct Window {
    Controls::Form form{QStringLiteral("files"), 9000, 4500};
    Controls::PictureBox picture2{form, {120, 120, 3840, 3840}, TextureBackground};
    Controls::PictureBox picture1{form, {4200, 120, 3840, 3840}, ImageBackground};
    Controls::FileDialog cdlg{form.widget()};

    Window() { form.Show(); }
};

using FileState::readAll;
using FileState::writeAll;
using FileState::entries;

// A small picture with a different colour in every pixel.
inline QImage pattern(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37 + seed) % 256, (y * 59 + seed) % 256, (x * y + 3 * seed) % 256));
    }
    return image;
}

// A 24-bit bitmap header claiming the given size, with no pixel data.
inline QByteArray bitmapHeader(qint32 width, qint32 height)
{
    QByteArray bytes(54, '\0');
    auto put32 = [&bytes](int offset, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
}

inline QByteArray bitmapBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// What a picture box of 256 x 256 shows of `picture` over `background`, for
// opaque pictures.
inline Pixels::Raster shown(const QImage &picture, std::int32_t background)
{
    Pixels::Raster expected(background);
    for (int y = 0; y < std::min(picture.height(), 256); ++y) {
        for (int x = 0; x < std::min(picture.width(), 256); ++x)
            expected.setPixel(x, y, Pictures::colorLongFromRgb(picture.pixel(x, y)));
    }
    return expected;
}

// Reads a file that must be a 256 x 256 bitmap, whatever its name says.
inline Pixels::Raster readBitmap(const QString &path)
{
    QImageReader reader(path, "BMP");
    reader.setDecideFormatFromContent(false);
    const QImage image = reader.read();
    if (image.size() != QSize(Pixels::ImageSize, Pixels::ImageSize))
        return Pixels::Raster(-1);
    return Pictures::rasterFromImage(image);
}

// One line naming the action and the file, with a reason after it.
inline void verifyOneFailureLine(const QString &text, const QString &action, const QString &path)
{
    QCOMPARE(text.count(QLatin1Char('\n')), 1);
    QVERIFY2(text.endsWith(QLatin1Char('\n')), qPrintable(text));
    const QString prefix = QStringLiteral("glomeron: cannot %1 \"%2\": ").arg(action, path);
    QVERIFY2(text.startsWith(prefix), qPrintable(text));
    QVERIFY2(text.size() > prefix.size() + 1, qPrintable(text));
}


// What a failure's message box showed.
struct FailureBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
};

// A ModalDriver step that records the message box and presses its OK.
inline std::function<void(QWidget *)> recordFailureBox(QList<FailureBox> &boxes)
{
    return [&boxes](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        boxes.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->textFormat()});
        QVERIFY(box->button(QMessageBox::Ok));
        box->button(QMessageBox::Ok)->click();
    };
}

// One warning box with one OK button that names the file and says why:
// "Could not <verb> “<path>”: <reason>." with `reason` in it.
inline void verifyFailureBox(const QList<FailureBox> &boxes, const QString &verb, const QString &path,
                             const QString &reason)
{
    QCOMPARE(boxes.size(), 1);
    const FailureBox &box = boxes.first();
    QCOMPARE(box.title, QStringLiteral("Glomeron"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.format, Qt::PlainText);
    const QString prefix = QStringLiteral("Could not %1 \u201C%2\u201D: ").arg(verb, path);
    QVERIFY2(box.text.startsWith(prefix), qPrintable(box.text));
    QVERIFY2(box.text.endsWith(QLatin1Char('.')), qPrintable(box.text));
    QVERIFY2(box.text.contains(reason), qPrintable(box.text));
    QVERIFY2(!box.text.contains(QLatin1Char('\n')), qPrintable(box.text));
}

// Saves the window's image over `file`, which is there, answering Yes to
// the question, where the save must fail for `reason`: one box and one line
// on standard error say so, naming the file.
inline void verifyFailedSaveOver(Window &window, const QString &file, const QString &reason)
{
    QList<FailureBox> boxes;
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, file); })
        .onMessageBox([](QWidget *modal) { ModalDriver::press(modal, QMessageBox::Yes); })
        .onMessageBox(recordFailureBox(boxes));
    StderrCapture errors;
    driver.start();
    Files::saveImageAs(window.cdlg, window.picture1, window.form.widget());
    const QString text = errors.text();

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    verifyFailureBox(boxes, QStringLiteral("save"), file, reason);
    QCOMPARE(text, QStringLiteral("glomeron: cannot save the image to \"%1\": %2\n").arg(file, reason));
}
