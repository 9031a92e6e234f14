// The program's one top-level window: a caption, a fixed client area and the
// controls placed on it. The controls register here with their tab index, and
// the window chains them in that order when it is first shown.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class QIcon;
class QWidget;

namespace Controls {

class FormWidget;

class Form
{
public:
    // A window of the given client size in twips, not yet shown.
    Form(const QString &caption, int clientWidthTwips, int clientHeightTwips);
    ~Form();
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    void setIcon(const QIcon &icon);

    // Chains the registered controls in tab order and shows the window.
    void Show();

    // True from the moment the window has been closed until it is shown
    // again; a render pass asks this after every yield.
    bool closing() const;

    // A modal message naming a fault that a handler caught.
    void reportFault(const QString &what);

    // The window as a parent for controls and dialogs.
    QWidget *widget() const;

    // Called by a control that takes the focus; lower indices come first.
    void addToTabOrder(QWidget *control, int tabIndex);

    // The name a screen reader gives a control that shows no text of its own.
    static void setAccessibleName(QWidget *control, const QString &name);

private:
    struct TabStop {
        int tabIndex;
        QWidget *control;
    };

    std::unique_ptr<FormWidget> window;
    std::vector<TabStop> tabStops;
};

} // namespace Controls
