/*
 * Builds the program's window and its event plumbing. The constructor makes each control at its
 * rectangle, numbered and with its start value or caption. It then names the controls for screen
 * readers, connects their signals, binds the shortcuts and raises Load. Show fits the lens
 * option's caption before the window appears. Every connected handler runs inside guarded, which
 * turns an escaping exception into a reported fault. It also re-enables start rendering when the
 * render handler fails, and does nothing if the window was destroyed meanwhile.
 */
#include "window/form1.h"

#include "files/filecommands.h"
#include "pixels/raster.h"
#include "render/sliders.h"
#include "render/sliderscale.h"

#include <QFile>
#include <QPointer>
#include <QStringList>

#include <exception>

using Controls::Orientation;

namespace {

// The icon the packaging folder compiles in as a resource; a program linked
// without it keeps the desktop's default icon.
const char *const IconResource = ":/icons/glomeron.png";

// Where the focal-length slider begins, in twips.
constexpr int FocalLengthLeft = 5880;

// A slider's range, start and steps as its scroll bar takes them.
Controls::ScrollSettings scrollSettings(const Render::Slider &slider)
{
    return {.min = slider.minimum,
            .max = slider.maximum,
            .smallChange = slider.smallChange,
            .largeChange = slider.largeChange,
            .value = slider.start};
}

} // namespace

// Members are built in the header's declaration order, not this list's; form is declared before
// every control, so each control can take it as its parent. Signals are connected only after this
// list, so the captions given here are what the labels show until a slider first moves, and they
// must agree with each slider's start value.
Form1::Form1()
    : form(QStringLiteral("Glomeron"), 8025, 5625)
    , cdlg(form.widget())
    , scrPhongCo(form, Orientation::Horizontal, {2880, 5280, 1095, 255}, 19, scrollSettings(Render::Sliders::Phong))
    , scrGamma(form, Orientation::Horizontal, {2880, 4920, 1095, 255}, 18, scrollSettings(Render::Sliders::Gamma))
    , scrIntensity(form, Orientation::Horizontal, {2880, 4560, 1095, 255}, 17, scrollSettings(Render::Sliders::Power))
    , scrRGB{Controls::ScrollBar(form, Orientation::Vertical, {1080, 4560, 255, 975}, 15,
                                 scrollSettings(Render::Sliders::LightChannel)),
             Controls::ScrollBar(form, Orientation::Vertical, {1320, 4560, 255, 975}, 13,
                                 scrollSettings(Render::Sliders::LightChannel)),
             Controls::ScrollBar(form, Orientation::Vertical, {1560, 4560, 255, 975}, 14,
                                 scrollSettings(Render::Sliders::LightChannel))}
    , scrLongitude(form, Orientation::Horizontal, {5880, 5280, 2055, 255}, 11,
                   scrollSettings(Render::Sliders::Longitude))
    , scrLatitude(form, Orientation::Horizontal, {5880, 4920, 2055, 255}, 9, scrollSettings(Render::Sliders::Latitude))
    , scrFocalLength(form, Orientation::Horizontal, {FocalLengthLeft, 4200, 2055, 255}, 6,
                     scrollSettings(Render::Sliders::FocalLength))
    , optFocus{Controls::OptionButton(form, {4080, 4200, 1935, 255}, 5,
                                      QStringLiteral("Lens Factor: 1.00000"), false),
               Controls::OptionButton(form, {4080, 4560, 3855, 255}, 7,
                                      QStringLiteral("Focal Length: Infinite"), true)}
    , Command3(form, {1440, 4080, 1215, 375}, 4, QStringLiteral("start rendering"))
    , Command2(form, {120, 4080, 1215, 375}, 3, QStringLiteral("save sphere"))
    , Command1(form, {2760, 4080, 1215, 375}, 2, QStringLiteral("load texture"))
    , Picture2(form, {4080, 120, 3835, 3835}, Pixels::TextureBackground)
    , Picture1(form, {120, 120, 3835, 3835}, Pixels::ImageBackground)
    , Label5(form, {1920, 5280, 1215, 255}, QStringLiteral("Phong: 1.00"))
    , Label4(form, {1920, 4920, 1215, 255}, QStringLiteral("Gamma: 1.00"))
    , Label3(form, {1920, 4560, 1215, 255}, QStringLiteral("Power: 1.00"))
    , Shape1(form, {120, 4920, 855, 615}, Render::StartLightColor)
    , Label2(form, {120, 4560, 975, 375}, QStringLiteral("Light Color:"))
    , Label1{Controls::Label(form, {4080, 4920, 1815, 255}, QStringLiteral("Lighting Angle: N, 0'")),
             Controls::Label(form, {4080, 5280, 1815, 255}, QStringLiteral("Shadow: Fully Visible"))}
{
    // A build without the resource skips the icon instead of failing.
    const QString icon = QString::fromLatin1(IconResource);
    if (QFile::exists(icon))
        form.setIconFile(icon);
    // Form_Load runs last, after the events are wired, so the window-level values it sets start
    // from a fully built window.
    nameControls();
    describeForScreenReaders();
    connectEvents();
    bindShortcuts();
    Form_Load();
}

void Form1::keepCaptionsVisible()
{
    // The lens option runs 9 pixels under the focal-length slider. The
    // slider lies on top, so that a click anywhere on its arrow reaches it,
    // and every caption the option can take ends before the slider begins
    scrFocalLength.bringToFront();
    QStringList captions;
    // The range is inclusive, so every position the user can reach gets a caption, and fitCaptions
    // can size the option for the widest of them; if Min exceeded Max the list would be empty.
    for (int position = scrFocalLength.Min(); position <= scrFocalLength.Max(); ++position)
        captions.append(lensCaption(Render::lensFactorFor(std::int16_t(position))));
    optFocus[0].fitCaptions(captions, FocalLengthLeft);
}

void Form1::nameControls()
{
    // Buttons and options are named by their captions; these show no text
    const auto name = [](QWidget *control, const char *text) {
        Controls::Form::setAccessibleName(control, QString::fromLatin1(text));
    };
    name(Picture1.widget(), "Rendered image");
    name(Picture2.widget(), "Texture");
    name(Shape1.widget(), "Light colour");
    name(scrRGB[0].widget(), "Red of the light");
    name(scrRGB[1].widget(), "Green of the light");
    name(scrRGB[2].widget(), "Blue of the light");
    name(scrIntensity.widget(), "Power");
    name(scrGamma.widget(), "Gamma");
    name(scrPhongCo.widget(), "Phong exponent");
    name(scrFocalLength.widget(), "Lens factor");
    name(scrLatitude.widget(), "Lighting angle");
    name(scrLongitude.widget(), "Shadow");
}

Form1::~Form1() = default;

void Form1::Show()
{
    // Laid out here rather than when the controls are made: fitting a
    // caption needs the fonts, which the program reads meanwhile
    keepCaptionsVisible();
    form.Show();
}

template <typename Handler>
void Form1::guarded(Handler handler, bool rendering)
{
    // The handler may run the event loop, and the window may go while it
    // does: touch nothing of it afterwards unless it is still there
    const QPointer<Form1> self(this);
    // The fault's text is kept in a local, because after the catch the exception is gone and the
    // window may be too.
    QString fault;
    try {
        handler();
        // A handler that finishes normally reports nothing.
        return;
    } catch (const std::exception &error) {
        fault = QString::fromLocal8Bit(error.what());
    } catch (...) {
        fault = QStringLiteral("an unknown error");
    }
    // self is a QPointer, which becomes null once this Form1 is destroyed, so a handler that
    // closed and deleted the window ends here silently.
    if (!self)
        return;
    // Only the render handler passes true, so a failed pass does not leave start rendering
    // switched off after the host may have disabled it.
    if (rendering)
        Command3.setEnabled(true);
    form.reportFault(fault);
}

void Form1::connectEvents()
{
    const auto bind = [this](auto *sender, auto signal, void (Form1::*handler)()) {
        // The connections use this as their context, so Qt drops them when the window is
        // destroyed. Each handler runs through guarded with rendering false.
        connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }, false); });
    };
    // Command3 is wired by hand rather than through bind, because it alone needs rendering true.
    connect(&Command3, &Controls::CommandButton::Click, this,
            [this] { guarded([this] { Command3_Click(); }, true); });
    bind(&Command1, &Controls::CommandButton::Click, &Form1::Command1_Click);
    bind(&Command2, &Controls::CommandButton::Click, &Form1::Command2_Click);
    bind(&scrFocalLength, &Controls::ScrollBar::Change, &Form1::scrFocalLength_Change);
    bind(&scrGamma, &Controls::ScrollBar::Change, &Form1::scrGamma_Change);
    bind(&scrGamma, &Controls::ScrollBar::Scroll, &Form1::scrGamma_Scroll);
    bind(&scrIntensity, &Controls::ScrollBar::Change, &Form1::scrIntensity_Change);
    bind(&scrIntensity, &Controls::ScrollBar::Scroll, &Form1::scrIntensity_Scroll);
    bind(&scrPhongCo, &Controls::ScrollBar::Change, &Form1::scrPhongCo_Change);
    bind(&scrPhongCo, &Controls::ScrollBar::Scroll, &Form1::scrPhongCo_Scroll);
    bind(&scrLatitude, &Controls::ScrollBar::Change, &Form1::scrLatitude_Change);
    bind(&scrLatitude, &Controls::ScrollBar::Scroll, &Form1::scrLatitude_Scroll);
    bind(&scrLongitude, &Controls::ScrollBar::Change, &Form1::scrLongitude_Change);
    bind(&scrLongitude, &Controls::ScrollBar::Scroll, &Form1::scrLongitude_Scroll);
    // A dropped file goes to openPicture, which puts the load behind its own guard.
    form.setFileDropHandler([this](const QString &path) { openPicture(path); });
    // The index is a std::int16_t, matching the handlers' Index parameter, and is captured by
    // value so each closure keeps its own channel.
    for (std::int16_t index = 0; index < std::int16_t(scrRGB.size()); ++index) {
        connect(&scrRGB[index], &Controls::ScrollBar::Change, this,
                [this, index] { guarded([this, index] { scrRGB_Change(index); }, false); });
        connect(&scrRGB[index], &Controls::ScrollBar::Scroll, this,
                [this, index] { guarded([this, index] { scrRGB_Scroll(index); }, false); });
    }
}

void Form1::Form_Load()
{
    // 1.0 matches the lens option's start caption, "Lens Factor: 1.00000".
    lensfactor = 1.0f;
    const Graphics::Vector start = Graphics::MakeVector(0.0f, 0.0f, -1.0f);
    lightpos.x = start.x;
    lightpos.y = start.y;
    lightpos.z = start.z;
    // w is set only here; ChangeLightpos writes x, y and z alone, so this w lasts for the window's
    // life.
    lightpos.w = start.w;
}

void Form1::openPicture(const QString &path)
{
    guarded(
        [this, &path] {
            QString reason;
            // Files::loadTexture returns true once the texture is loaded; otherwise reason holds
            // the cause.
            if (Files::loadTexture(path, Picture2, &reason))
                return;
            // Over the window: at start-up, once it is on screen
            form.whenOnScreen([this, path, reason] { Files::showLoadFailure(form.widget(), path, reason); });
        },
        false);
}
