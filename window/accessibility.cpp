// What a screen reader is told of the window beyond the controls' names:
// each slider's value as its caption shows it, the captions as the sliders'
// labels, what the picture boxes show, and the end of a render pass.
#include "window/form1.h"

#include "render/sliderscale.h"

namespace {

const QString RenderedDescription = QStringLiteral("rendered sphere, 256 by 256");
const QString RenderingDescription = QStringLiteral("rendering sphere, 256 by 256");
const QString TextureDescription = QStringLiteral("texture");

// The words of a caption after its name: "1.50" of "Power: 1.50", "N, 0'" of
// "Lighting Angle: N, 0'".
QString valueWords(const QString &caption)
{
    const qsizetype colon = caption.indexOf(QLatin1String(": "));
    return colon < 0 ? caption : caption.mid(colon + 2);
}

double hundredths(std::int16_t position)
{
    return position / 100.0;
}

// Degrees and colour channels: the position is the number.
double whole(std::int16_t position)
{
    return position;
}

} // namespace

void Form1::describeForScreenReaders()
{
    const auto spoken = [](Controls::ScrollBar &bar, auto caption, double (*number)(std::int16_t),
                           QWidget *captionControl) {
        bar.setSpokenValue([caption] { return valueWords(caption()); }, number, captionControl);
    };
    spoken(scrIntensity, [this] { return Label3.Caption(); }, hundredths, Label3.widget());
    spoken(scrGamma, [this] { return Label4.Caption(); }, hundredths, Label4.widget());
    spoken(scrPhongCo, [this] { return Label5.Caption(); }, hundredths, Label5.widget());
    spoken(scrLatitude, [this] { return Label1[0].Caption(); }, whole, Label1[0].widget());
    spoken(scrLongitude, [this] { return Label1[1].Caption(); }, whole, Label1[1].widget());
    spoken(scrFocalLength, [this] { return optFocus[0].Caption(); },
           [](std::int16_t position) { return double(Render::lensFactorFor(position)); }, optFocus[0].widget());
    // The colour sliders show no number: each says its own, under the title
    // of the swatch and the three sliders
    for (Controls::ScrollBar &channel : scrRGB) {
        const Controls::ScrollBar *bar = &channel;
        channel.setSpokenValue([bar] { return QString::number(bar->Value()); }, whole, Label2.widget());
    }
    Picture1.setDescription(RenderedDescription);
    Picture2.setDescription(TextureDescription);
}

void Form1::announcePassStart()
{
    Picture1.setDescription(RenderingDescription);
}

void Form1::announcePassEnd(Render::PassResult result)
{
    // Once per pass that has drawn the whole image; a pass stopped by
    // closing the window says nothing more
    if (result == Render::PassResult::Finished)
        Picture1.setDescription(RenderedDescription);
}
