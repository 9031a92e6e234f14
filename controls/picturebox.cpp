#include "controls/picturebox.h"

#include "controls/form.h"
#include "pictures/texture.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace Controls {

namespace {

constexpr int AreaSize = Pixels::ImageSize;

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
    , background(Pictures::rgbFromColorLong(owner->BackColor()))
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
    owner->pending = QRect();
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
    painter.drawImage(exposed, Pictures::imageFromRaster(owner->image(), exposed));
}

PictureBox::PictureBox(Form &form, const Twips &place, std::int32_t backColor)
    : backColor(backColor)
    , pixels(backColor)
    , box(new PictureWidget(form.widget(), this))
{
    box->setGeometry(rectFromTwips(place));
}

PictureBox::~PictureBox()
{
    forget(this);
    if (box)
        box->owner = nullptr;
}

void PictureBox::markDrawn(const QRect &area)
{
    // A hidden box repaints all of itself when it is shown
    if (!box || !box->isVisible())
        return;
    if (pending.isEmpty()) {
        pending = area;
        pendingBoxes().push_back(this);
        box->repaintSoon.start();
        return;
    }
    pending |= area;
}

void PictureBox::repaintPending()
{
    if (pending.isEmpty())
        return;
    // Painting at once costs a third of asking for a repaint and letting
    // the event loop deliver it
    const QRect area = pending;
    pending = QRect();
    forget(this);
    box->repaintSoon.stop();
    box->repaint(area);
}

void PictureBox::setPicture(const QImage &picture)
{
    pixels = Pictures::composeTexture(picture, backColor);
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

} // namespace Controls
