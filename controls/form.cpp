#include "controls/form.h"

#include "controls/messagebox.h"
#include "controls/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QMimeData>
#include <QPointer>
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
    QString iconFile;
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
        if (iconFile.isEmpty())
            return;
        // After the frame this paint belongs to is complete
        QTimer::singleShot(0, this, [this, file = iconFile] { setWindowIcon(QIcon(file)); });
        iconFile.clear();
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

void Form::setIconFile(const QString &path)
{
    window->iconFile = path;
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

void Form::addToTabOrder(QWidget *control, int tabIndex)
{
    tabStops.push_back({tabIndex, control});
}

void Form::setAccessibleName(QWidget *control, const QString &name)
{
    control->setAccessibleName(name);
}

} // namespace Controls
