#include "controls/form.h"

#include "controls/formscale.h"
#include "controls/messagebox.h"
#include "controls/twips.h"
#include "scaledstyle.h"
#include "windowgone.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace Controls {

namespace {

constexpr double LayoutPointSize = 7.5;

// The one local file, not a folder, that a drag carries; empty for anything
// else.
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return {};
    const QString path = urls.constFirst().toLocalFile();
    if (path.isEmpty() || QFileInfo(path).isDir())
        return {};
    return path;
}

} // namespace

// The window itself: it notes that it has been closed, keeps the focus
// showing, takes dropped files and sets its icon after the first frame.
class FormWidget : public QWidget
{
public:
    bool closed = false;
    // What waits for the first frame; empty once it has been shown.
    std::vector<std::function<void()>> afterFirstFrame;
    bool firstFrameShown = false;
    std::function<void(const QString &)> dropHandler;
    // The controls in tab order; one destroyed before the window is null.
    std::vector<QPointer<QWidget>> chain;

protected:
    bool focusNextPrevChild(bool next) override
    {
        // The window holds the focus itself while a disabled button has
        // handed it over: Tab starts at the chain's beginning (Shift+Tab at
        // its end), not wherever Qt keeps the window's own place in it
        if (QApplication::focusWidget() != this)
            return QWidget::focusNextPrevChild(next);
        const auto takesFocus = [](const QPointer<QWidget> &control) {
            return control && control->isEnabled() && control->isVisible() && (control->focusPolicy() & Qt::TabFocus);
        };
        const auto found = next ? std::find_if(chain.begin(), chain.end(), takesFocus)
                                : std::find_if(chain.rbegin(), chain.rend(), takesFocus).base();
        if (next ? found == chain.end() : found == chain.begin())
            return false;
        (next ? *found : *std::prev(found))->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

    bool event(QEvent *event) override
    {
        // Styles show the focus only once the keyboard has moved it (Fusion
        // draws no focus frame before the first Tab); this window shows it
        // from the start, after a click too
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
            setAttribute(Qt::WA_KeyboardFocusChange);
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (firstFramePainted)
            return;
        firstFramePainted = true;
        // After the frame this paint belongs to is complete
        QTimer::singleShot(0, this, [this] {
            firstFrameShown = true;
            const std::vector<std::function<void()>> actions = std::move(afterFirstFrame);
            afterFirstFrame.clear();
            for (const std::function<void()> &action : actions)
                action();
        });
    }

    void closeEvent(QCloseEvent *event) override
    {
        closed = true;
        event->accept();
    }

    void dragEnterEvent(QDragEnterEvent *event) override { takeAsCopy(event); }

    void dragMoveEvent(QDragMoveEvent *event) override { takeAsCopy(event); }

    void dropEvent(QDropEvent *event) override
    {
        const QString path = takeAsCopy(event);
        if (path.isEmpty())
            return;
        // The drag's source waits until this event returns: load once it
        // has, so that a message about the file cannot hold the source up
        QTimer::singleShot(0, this, [this, path] {
            if (dropHandler)
                dropHandler(path);
        });
    }

private:
    bool firstFramePainted = false;

    // Accepts a drag of one file as a copy, never as a move, which would
    // have the source delete the file; returns the file, or empty after
    // refusing the drag.
    static QString takeAsCopy(QDropEvent *event)
    {
        const QString path = droppedFile(event->mimeData());
        if (path.isEmpty() || !(event->possibleActions() & Qt::CopyAction)) {
            event->ignore();
            return {};
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return path;
    }
};

namespace {

// The window as a screen reader sees it: a frame, as any application's
// main window, rather than a plain pane.
QAccessibleInterface *accessibleForm(const QString &, QObject *object)
{
    auto *window = dynamic_cast<FormWidget *>(object);
    return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

// A new window, after telling the accessibility layer how to see one.
std::unique_ptr<FormWidget> newWindow()
{
    static const bool seen = (QAccessible::installFactory(accessibleForm), true);
    Q_UNUSED(seen);
    return std::make_unique<FormWidget>();
}

} // namespace

Form::Form(const QString &caption, int clientWidthTwips, int clientHeightTwips)
    : window(newWindow())
{
    window->setWindowTitle(caption);
    QFont font = window->font();
    const QScreen *screen = QGuiApplication::primaryScreen();
    scaleFactor = formScale(pointSizeOf(font, screen ? screen->logicalDotsPerInchY() : 96.0), clientWidthTwips,
                            clientHeightTwips, screen ? screen->availableSize() : QSize());
    window->setFixedSize(pixels(clientWidthTwips), pixels(clientHeightTwips));

    // The layout was drawn for a small, narrow font: the desktop's font is
    // brought down to that size and narrowed, so every caption fits its
    // control instead of running under the slider beside it. A window drawn
    // larger takes it larger in step
    if (scaleFactor > 1.0)
        font.setPointSizeF(LayoutPointSize * scaleFactor);
    else if (font.pointSizeF() > LayoutPointSize)
        font.setPointSizeF(LayoutPointSize);
    font.setStretch(QFont::SemiCondensed);
    window->setFont(font);
    if (scaleFactor > 1.0)
        controlStyle = std::make_unique<ScaledStyle>(scaleFactor);
}

Form::~Form() = default;

void Form::setIconFile(const QString &path)
{
    FormWidget *shown = window.get();
    whenOnScreen([shown, path] { shown->setWindowIcon(QIcon(path)); });
}

void Form::whenOnScreen(std::function<void()> action)
{
    if (window->firstFrameShown)
        action();
    else
        window->afterFirstFrame.push_back(std::move(action));
}

void Form::Show()
{
    std::stable_sort(tabStops.begin(), tabStops.end(),
                     [](const TabStop &a, const TabStop &b) { return a.tabIndex < b.tabIndex; });
    window->chain.clear();
    for (const TabStop &stop : tabStops)
        window->chain.emplace_back(stop.control);
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1].control, tabStops[i].control);
    // Left to itself, Qt would start wherever the reordering left the
    // window's own place in the chain: on the last control
    const auto first = std::find_if(tabStops.begin(), tabStops.end(), [](const TabStop &stop) {
        return stop.control->isEnabled() && (stop.control->focusPolicy() & Qt::TabFocus);
    });
    if (first != tabStops.end() && !window->focusWidget())
        first->control->setFocus(Qt::TabFocusReason);
    window->closed = false;
    window->show();
    if (!goneWatch) {
        FormWidget *shown = window.get();
        goneWatch = std::make_unique<WindowGoneWatch>(shown, [shown] { shown->close(); });
    }
}

void Form::close()
{
    window->close();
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

void Form::setFileDropHandler(std::function<void(const QString &path)> handler)
{
    window->dropHandler = std::move(handler);
    window->setAcceptDrops(bool(window->dropHandler));
}

QWidget *Form::widget() const
{
    return window.get();
}

double Form::scale() const
{
    return scaleFactor;
}

int Form::pixels(int twips) const
{
    return pixelsFromTwips(twips, scaleFactor);
}

QRect Form::pixelRect(const Twips &place) const
{
    return rectFromTwips(place, scaleFactor);
}

void Form::place(QWidget *control, const Twips &place) const
{
    control->setGeometry(pixelRect(place));
    if (controlStyle)
        control->setStyle(controlStyle.get());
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
