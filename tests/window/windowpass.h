// What the window tests of the render pass share: a set of slider positions
// applied to the window and to a headless host, the comparison of the two
// images, and a trigger that acts between two columns of a running pass.
#pragma once

#include "pictures/texture.h"
#include "render/sliderscale.h"
#include "render/headlesshost.h"
#include "window/form1.h"

#include <QAbstractButton>
#include <QTest>
#include <QTimer>

#include <functional>

// Slider positions and choices, all at their start values by default.
struct PassSettings {
    int focalLength = Render::Sliders::FocalLength.start;
    bool lens = false;
    int latitude = Render::Sliders::Latitude.start;
    int longitude = Render::Sliders::Longitude.start;
    int red = Render::Sliders::LightChannel.start;
    int green = Render::Sliders::LightChannel.start;
    int blue = Render::Sliders::LightChannel.start;
    int intensity = Render::Sliders::Power.start;
    int gamma = Render::Sliders::Gamma.start;
    int phong = Render::Sliders::Phong.start;
    bool textured = false;
};
Q_DECLARE_METATYPE(PassSettings)

// A picture smaller than the box, partly translucent, with red never 0 and
// so never the image box's dark blue.
inline QImage sampleTexture()
{
    QImage picture(200, 180, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(40 + x, (x * y) % 256, 255 - y, x < 20 ? 128 : 255));
    return picture;
}

inline void applySettings(Form1 &window, const PassSettings &s)
{
    window.scrFocalLength.setValue(std::int16_t(s.focalLength));
    window.optFocus[s.lens ? 0 : 1].setValue(true);
    window.scrLatitude.setValue(std::int16_t(s.latitude));
    window.scrLongitude.setValue(std::int16_t(s.longitude));
    window.scrRGB[0].setValue(std::int16_t(s.red));
    window.scrRGB[1].setValue(std::int16_t(s.green));
    window.scrRGB[2].setValue(std::int16_t(s.blue));
    window.scrIntensity.setValue(std::int16_t(s.intensity));
    window.scrGamma.setValue(std::int16_t(s.gamma));
    window.scrPhongCo.setValue(std::int16_t(s.phong));
    if (s.textured)
        window.Picture2.setPicture(sampleTexture());
}

// The texture box's pixels for the sample picture.
inline Pixels::Raster sampleTextureRaster()
{
    return Pictures::composeTexture(sampleTexture(), Pixels::TextureBackground);
}

// The same settings as a headless pass takes them for the slider positions;
// the projection and the texture go to the host.
inline Render::Settings applySettings(Render::HeadlessHost &host, const PassSettings &s)
{
    Render::SliderPositions positions;
    positions.power = std::int16_t(s.intensity);
    positions.gamma = std::int16_t(s.gamma);
    positions.phong = std::int16_t(s.phong);
    positions.latitude = std::int16_t(s.latitude);
    positions.longitude = std::int16_t(s.longitude);
    positions.focalLength = std::int16_t(s.focalLength);
    positions.lightColor = Render::lightColorOf(s.red, s.green, s.blue);
    host.lens = s.lens;
    if (s.textured)
        host.textureBox = sampleTextureRaster();
    return Render::settingsFor(positions);
}

// Empty when the window's image equals the raster pixel for pixel, else the
// first difference.
inline QString firstDifference(const Pixels::Raster &image, const Pixels::Raster &raster)
{
    for (int x = 0; x < Pixels::ImageSize; ++x)
        for (int y = 0; y < Pixels::ImageSize; ++y) {
            const std::int32_t shown = image.pixel(x, y);
            if (shown != raster.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): window %3, headless %4")
                    .arg(x)
                    .arg(y)
                    .arg(shown, 6, 16, QLatin1Char('0'))
                    .arg(raster.pixel(x, y), 6, 16, QLatin1Char('0'));
        }
    return {};
}

// Columns of the image box drawn so far. Columns are drawn in order, and
// row 0 is always a miss, black, while the undrawn box is dark blue.
inline int columnsDrawn(const Form1 &window)
{
    int column = 0;
    while (column < Pixels::ImageSize && window.Picture1.Point(float(column), 0.0f) == 0)
        ++column;
    return column;
}

// Acts once, at the first yield of a pass at which at least `column` columns
// are drawn, and notes how many were drawn then. The yield after the last
// column counts too: "start rendering" is disabled until the pass returns.
class AtColumn : public QObject
{
public:
    AtColumn(const Form1 &window, int column, std::function<void()> action)
    {
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, [this, &window, column, action] {
            const int drawn = columnsDrawn(window);
            if (drawn < column || window.Command3.Enabled())
                return;
            ticker.stop();
            drawnAtAction = drawn;
            action();
        });
        ticker.start();
    }

    int drawnAtAction = -1;

private:
    QTimer ticker;
};

// Clicks "start rendering" as the user would, and returns when the pass has.
inline void clickStartRendering(Form1 &window)
{
    QTest::mouseClick(window.Command3.widget(), Qt::LeftButton);
}

inline void showAndSettle(Form1 &window)
{
    window.Show();
    if (!QTest::qWaitForWindowExposed(window.form.widget()))
        qFatal("the window was never shown");
    QCoreApplication::processEvents();
}
