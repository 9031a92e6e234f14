#include "platform/picturebox.h"

#include "platform/form.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace Platform {

namespace {

constexpr int AreaSize = Render::ImageSize;

// Boxes with pixels set and not yet repainted.
std::vector<PictureBox *> &pendingBoxes()
{
    static std::vector<PictureBox *> boxes;
    return boxes;
}

void forget(PictureBox *box)
{
    std::vector<PictureBox *> &boxes = pendingBoxes();
    boxes.erase(std::remove(boxes.begin(), boxes.end(), box), boxes.end());
}

} // namespace

// What the window shows of a box: its persistent image, and the background
// colour beyond it.
class PictureWidget : public QWidget
{
public:
    PictureWidget(QWidget *parent, PictureBox *owner);
    ~PictureWidget() override;

    // Null once the box is gone.
    PictureBox *owner;
    // Repaints the pending pixels when the event loop next runs, unless
    // DoEvents has repainted them first.
    QTimer repaintSoon;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QColor background;
};

PictureWidget::PictureWidget(QWidget *parent, PictureBox *owner)
    : QWidget(parent)
    , owner(owner)
    , background(rgbFromColorLong(owner->BackColor()))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    repaintSoon.setSingleShot(true);
    repaintSoon.setInterval(0);
    connect(&repaintSoon, &QTimer::timeout, this, [this] {
        if (this->owner)
            this->owner->repaintPending();
    });
}

PictureWidget::~PictureWidget()
{
    if (!owner)
        return;
    owner->box = nullptr;
    owner->pending.right = 0;
    forget(owner);
}

void PictureWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!owner || width() > AreaSize || height() > AreaSize)
        painter.fillRect(rect(), background);
    if (!owner)
        return;
    // Only the part asked for: a column's repaint copies one column, not the
    // whole image. Image pixels and device-independent pixels are the same
    // grid, so the source and target rectangles are the same
    const QRect exposed = event->rect() & QRect(0, 0, AreaSize, AreaSize);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(exposed, owner->image(), exposed);
}

PictureBox::PictureBox(Form &form, const Twips &place, std::int32_t backColor)
    : backColor(backColor)
    , persistent(AreaSize, AreaSize, QImage::Format_RGB32)
    , box(new PictureWidget(form.widget(), this))
{
    persistent.fill(rgbFromColorLong(backColor));
    pixels = reinterpret_cast<QRgb *>(persistent.bits());
    box->setGeometry(rectFromTwips(place));
}

PictureBox::~PictureBox()
{
    forget(this);
    if (box)
        box->owner = nullptr;
}

void PictureBox::takePixels()
{
    pixels = reinterpret_cast<QRgb *>(persistent.bits());
}

void PictureBox::markFirst(int column, int row)
{
    // A hidden box repaints all of itself when it is shown
    if (!box || !box->isVisible())
        return;
    pending = {column, row, column + 1, row + 1};
    pendingBoxes().push_back(this);
    box->repaintSoon.start();
}

void PictureBox::repaintPending()
{
    if (pending.right == 0)
        return;
    // Painting at once costs a third of asking for a repaint and letting
    // the event loop deliver it
    const Bounds area = pending;
    pending.right = 0;
    forget(this);
    box->repaintSoon.stop();
    box->repaint(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

void PictureBox::setPicture(const QImage &picture)
{
    persistent = composeTexture(picture, backColor).convertToFormat(QImage::Format_RGB32);
    Q_ASSERT(persistent.size() == QSize(AreaSize, AreaSize));
    pixels = reinterpret_cast<QRgb *>(persistent.bits());
    if (box)
        box->update();
}

QWidget *PictureBox::widget() const
{
    return box;
}

void repaintPictureBoxes()
{
    // Repainting takes a box off the list, so work on a copy
    const std::vector<PictureBox *> boxes = pendingBoxes();
    for (PictureBox *box : boxes)
        box->repaintPending();
}

} // namespace Platform
