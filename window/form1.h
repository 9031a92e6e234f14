// Form1, the program's one window: its 24 controls at their start values,
// the two window-level values lensfactor and lightpos, the event table and
// the handlers. Every handler runs behind a guard that catches a fault,
// names it in a message box and lets the program go on.
#pragma once

#include "kernel/graphics.h"
#include "platform/commandbutton.h"
#include "platform/filedialog.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/optionbutton.h"
#include "platform/picturebox.h"
#include "platform/scrollbar.h"
#include "platform/shape.h"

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

    void Show();

    // The window-level values; the render pass reads both at its start.
    float lensfactor = 0.0f;
    Graphics::Vector lightpos = {0.0f, 0.0f, 0.0f, 0.0f};

    // The controls; an array holds the elements of a control array by Index.
    Platform::Form form;
    Platform::FileDialog cdlg;
    Platform::ScrollBar scrPhongCo;
    Platform::ScrollBar scrGamma;
    Platform::ScrollBar scrIntensity;
    std::array<Platform::ScrollBar, 3> scrRGB;
    Platform::ScrollBar scrLongitude;
    Platform::ScrollBar scrLatitude;
    Platform::ScrollBar scrFocalLength;
    std::array<Platform::OptionButton, 2> optFocus;
    Platform::CommandButton Command3;
    Platform::CommandButton Command2;
    Platform::CommandButton Command1;
    Platform::PictureBox Picture2;
    Platform::PictureBox Picture1;
    Platform::Label Label5;
    Platform::Label Label4;
    Platform::Label Label3;
    Platform::Shape Shape1;
    Platform::Label Label2;
    std::array<Platform::Label, 2> Label1;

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

private:
    void nameControls();
    void connectEvents();

    // Runs one handler; a fault it raises ends it here and is reported.
    template <typename Handler>
    void guarded(Handler handler, bool rendering);
};
