#include "controls/form.h"

#include "controls/messagebox.h"
#include "controls/twips.h"

#include <QCloseEvent>
#include <QFont>
#include <QIcon>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace Controls {

namespace {

constexpr double LayoutPointSize = 7.5;

} // namespace

// The window itself; it only notes that it has been closed.
class FormWidget : public QWidget
{
public:
    bool closed = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        closed = true;
        event->accept();
    }
};

Form::Form(const QString &caption, int clientWidthTwips, int clientHeightTwips)
    : window(std::make_unique<FormWidget>())
{
    window->setWindowTitle(caption);
    window->setFixedSize(pixelsFromTwips(clientWidthTwips), pixelsFromTwips(clientHeightTwips));

    // The layout was drawn for a small, narrow font: the desktop's font is
    // brought down to that size and narrowed, so every caption fits its
    // control instead of running under the slider beside it
    QFont font = window->font();
    if (font.pointSizeF() > LayoutPointSize)
        font.setPointSizeF(LayoutPointSize);
    font.setStretch(QFont::SemiCondensed);
    window->setFont(font);
}

Form::~Form() = default;

void Form::setIcon(const QIcon &icon)
{
    window->setWindowIcon(icon);
}

void Form::Show()
{
    std::stable_sort(tabStops.begin(), tabStops.end(),
                     [](const TabStop &a, const TabStop &b) { return a.tabIndex < b.tabIndex; });
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1].control, tabStops[i].control);
    window->closed = false;
    window->show();
}

bool Form::closing() const
{
    return window->closed;
}

void Form::reportFault(const QString &what)
{
    const QString prompt = QStringLiteral("The action stopped because of an error: %1.").arg(what);
    // A closed window is on its way out: a message box would keep the
    // program alive with nothing to show it over.
    if (window->closed) {
        std::fprintf(stderr, "glomeron: %s\n", qPrintable(prompt));
        return;
    }
    MsgBox(window.get(), prompt, MsgBoxFlags::OkOnly + MsgBoxFlags::Critical, window->windowTitle());
}

QWidget *Form::widget() const
{
    return window.get();
}

void Form::addToTabOrder(QWidget *control, int tabIndex)
{
    tabStops.push_back({tabIndex, control});
}

void Form::setAccessibleName(QWidget *control, const QString &name)
{
    control->setAccessibleName(name);
}

} // namespace Controls
