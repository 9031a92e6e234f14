// The three buttons: load a texture, save the image, start rendering.
#include "window/form1.h"

#include "files/filecommands.h"
#include "render/renderpass.h"
#include "window/windowhost.h"

void Form1::Command1_Click()
{
    Files::Command1_Click(cdlg, Picture2);
}

void Form1::Command2_Click()
{
    Files::Command2_Click(cdlg, Picture1, form.widget());
}

void Form1::Command3_Click()
{
    // The pass disables this button for its length and enables it again
    // however it ends; it stops early when the window closes
    WindowHost host(*this);
    Render::renderPass(host);
}
