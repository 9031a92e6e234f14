// An option (radio) button. All option buttons placed directly on one window
// form one exclusive group: selecting one clears the others. Selecting one
// raises no event.
//
// The group is one stop for Tab, at the selected button's place in the tab
// order (at the first button's when none is selected), as in any group of
// options; the arrow keys move between its buttons.
#pragma once

#include "controls/twips.h"

#include <QString>
#include <QStringList>

class QRadioButton;
class QWidget;

namespace Controls {

class Form;

class OptionButton
{
public:
    OptionButton(Form &form, const Twips &place, int tabIndex, const QString &caption, bool selected);

    QString Caption() const;
    void setCaption(const QString &caption);

    // True while selected. Setting true clears the other buttons of the
    // group; setting false leaves none selected.
    bool Value() const;
    void setValue(bool selected);

    // Narrows the caption's font as far as needed for every one of
    // `captions`, with the focus frame around it, to end left of
    // `rightTwips`: a control placed over the button from there on hides
    // none of it.
    void fitCaptions(const QStringList &captions, int rightTwips);

    QWidget *widget() const;

private:
    QRadioButton *button;
    // The window's scale (controls/formscale.h).
    double scale;
};

} // namespace Controls
