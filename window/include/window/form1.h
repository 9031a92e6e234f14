// Form1, the program's one window: its 24 controls at their start values,
// the two window-level values lensfactor and lightpos, the event table and
// the handlers. Every handler runs behind a guard that catches a fault,
// names it in a message box and lets the program go on.
//
// The controls keep the form's own names, which the handlers, the tests and
// the docs use; what each one is:
//   Form1              the window, "Glomeron"
//   Picture1           the rendered image, the box on the left
//   Picture2           the texture box, on the right
//   Command1           "load texture"
//   Command2           "save sphere"
//   Command3           "start rendering"
//   cdlg               the file dialog of load texture and save sphere
//   scrRGB(0..2)       the light's red, green and blue (vertical sliders)
//   Shape1             the light colour's swatch; Label2 its caption
//   scrIntensity       power; Label3 shows its value
//   scrGamma           gamma; Label4 shows its value
//   scrPhongCo         the Phong exponent; Label5 shows its value
//   optFocus(0)        "Lens Factor: ...", the perspective view
//   optFocus(1)        "Focal Length: Infinite", the orthographic view
//   scrFocalLength     the lens factor, 101 positions
//   scrLatitude        the light's latitude; Label1(0) shows it, "Lighting Angle: ..."
//   scrLongitude       the light's longitude; Label1(1) shows it, "Shadow: ..."
#pragma once

#include "kernel/graphics.h"
#include "render/context.h"
#include "render/renderpass.h"
#include "controls/commandbutton.h"
#include "controls/filedialog.h"
#include "controls/form.h"
#include "controls/label.h"
#include "controls/optionbutton.h"
#include "controls/picturebox.h"
#include "controls/scrollbar.h"
#include "controls/shape.h"

#include <QObject>

#include <array>
#include <cstdint>

class Form1 : public QObject
{
public:
    // Creates the window and its controls, wires the event table and raises
    // Load; the window is not shown yet.
    Form1();
    ~Form1() override;

    // Fits the lens option's caption beside its slider and shows the window.
    void Show();

    // The window-level values; the render pass reads both at its start.
    float lensfactor = 0.0f;
    Graphics::Vector lightpos = {0.0f, 0.0f, 0.0f, 0.0f};

    // What the window's passes keep between them: the traced geometry of
    // the projections drawn, and the tables that make a pass fast.
    Render::Context passContext;

    // The controls; an array holds the elements of a control array by Index.
    Controls::Form form;
    Controls::FileDialog cdlg;
    Controls::ScrollBar scrPhongCo;
    Controls::ScrollBar scrGamma;
    Controls::ScrollBar scrIntensity;
    std::array<Controls::ScrollBar, 3> scrRGB;
    Controls::ScrollBar scrLongitude;
    Controls::ScrollBar scrLatitude;
    Controls::ScrollBar scrFocalLength;
    std::array<Controls::OptionButton, 2> optFocus;
    Controls::CommandButton Command3;
    Controls::CommandButton Command2;
    Controls::CommandButton Command1;
    Controls::PictureBox Picture2;
    Controls::PictureBox Picture1;
    Controls::Label Label5;
    Controls::Label Label4;
    Controls::Label Label3;
    Controls::Shape Shape1;
    Controls::Label Label2;
    std::array<Controls::Label, 2> Label1;

    // The handlers of the event table.
    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void scrFocalLength_Change();
    void scrGamma_Change();
    void scrGamma_Scroll();
    void scrIntensity_Change();
    void scrIntensity_Scroll();
    void scrPhongCo_Change();
    void scrPhongCo_Scroll();
    void scrLatitude_Change();
    void scrLatitude_Scroll();
    void scrLongitude_Change();
    void scrLongitude_Scroll();
    void scrRGB_Change(std::int16_t Index);
    void scrRGB_Scroll(std::int16_t Index);

    // Recomputes lightpos from the latitude and longitude sliders.
    void ChangeLightpos();

    // Loads a picture file as the texture, as "load texture" does once its
    // dialog has closed: for a file named on the command line or dropped on
    // the window. During a pass it takes effect from the next column. A
    // picture that cannot be loaded is reported as "load texture" reports
    // it, the message box shown over the window once the window is on
    // screen.
    void openPicture(const QString &path);

    // What a render pass takes at its start: the light colour, the power,
    // gamma and Phong sliders, lightpos and lensfactor.
    Render::Settings passSettings() const;

private:
    // The lens option's caption for a lens factor.
    static QString lensCaption(float factor);
    void keepCaptionsVisible();
    void nameControls();
    void connectEvents();
    void bindShortcuts();

    // What a screen reader is told (window/accessibility.cpp): the sliders'
    // values and labels and the boxes' descriptions, and a render pass's
    // start and end, which the image box announces.
    void describeForScreenReaders();
    void announcePassStart();
    void announcePassEnd(Render::PassResult result);

    // Runs one handler; a fault it raises ends it here and is reported.
    template <typename Handler>
    void guarded(Handler handler, bool rendering);
};
