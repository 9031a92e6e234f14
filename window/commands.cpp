// The three buttons: load a texture, save the image, start rendering.
#include "window/form1.h"

#include "files/filecommands.h"
#include "window/windowhost.h"

void Form1::Command1_Click()
{
    Files::openTexture(cdlg, Picture2);
}

void Form1::Command2_Click()
{
    Files::saveImageAs(cdlg, Picture1, form.widget());
}

void Form1::Command3_Click()
{
    // The pass disables this button for its length and enables it again
    // however it ends; it stops early when the window closes, before it
    // would touch the window's context again
    WindowHost host(*this);
    announcePassStart();
    announcePassEnd(Render::renderPass(passSettings(), host, passContext));
}

Render::Settings Form1::passSettings() const
{
    Render::Settings settings;
    settings.lightColor = Shape1.FillColor();
    settings.gammaValue = scrGamma.Value();
    settings.intensityValue = scrIntensity.Value();
    settings.phongValue = scrPhongCo.Value();
    settings.lightpos = lightpos;
    settings.lensfactor = lensfactor;
    return settings;
}
