#include "controls/picturebox.h"

#include "controls/form.h"
#include "pictures/texture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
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

// The image pixel under the centre of a box pixel, in a box drawn at `scale`.
int imagePixel(int boxPixel, double scale)
{
    return std::min(int((boxPixel + 0.5) / scale), AreaSize - 1);
}

// The part `shown` of the box (its pixels, inside the drawing area), each
// pixel the image pixel under its centre: the image magnified by `scale`
// with nearest-neighbour sampling, the same pixels whatever part is shown.
QImage magnified(const Pixels::Raster &image, const QRect &shown, double scale)
{
    if (scale == 1.0)
        return Pictures::imageFromRaster(image, shown);
    QImage pixels(shown.size(), QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y) {
        const int row = imagePixel(shown.top() + y, scale);
        QRgb *line = reinterpret_cast<QRgb *>(pixels.scanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            line[x] = Pictures::rgbFromColorLong(image.pixel(imagePixel(shown.left() + x, scale), row));
    }
    return pixels;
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
    const int side = owner ? owner->shownSide() : 0;
    if (!owner || width() > side || height() > side)
        painter.fillRect(rect(), background);
    if (!owner)
        return;
    // Only the part asked for: a column's repaint copies one column, not the
    // whole image. At the layout's own size image pixels and
    // device-independent pixels are the same grid
    const QRect exposed = event->rect() & QRect(0, 0, side, side);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(exposed, magnified(owner->image(), exposed, owner->scale));
}

namespace {

// A box as a screen reader sees it: an image, described by the box's
// accessible description.
class PictureAccessible : public QAccessibleWidget, public QAccessibleImageInterface
{
public:
    explicit PictureAccessible(QWidget *box)
        : QAccessibleWidget(box, QAccessible::Graphic)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString imageDescription() const override { return widget()->accessibleDescription(); }
    QSize imageSize() const override { return QSize(AreaSize, AreaSize); }
    QPoint imagePosition() const override { return widget()->mapToGlobal(QPoint(0, 0)); }
};

QAccessibleInterface *accessiblePicture(const QString &, QObject *object)
{
    auto *box = dynamic_cast<PictureWidget *>(object);
    return box ? new PictureAccessible(box) : nullptr;
}

// A new box, after telling the accessibility layer how to see one.
PictureWidget *newBox(QWidget *parent, PictureBox *owner)
{
    static const bool seen = (QAccessible::installFactory(accessiblePicture), true);
    Q_UNUSED(seen);
    return new PictureWidget(parent, owner);
}

} // namespace

PictureBox::PictureBox(Form &form, const Twips &place, std::int32_t backColor)
    : scale(form.scale())
    , backColor(backColor)
    , pixels(backColor)
    , box(newBox(form.widget(), this))
{
    // Large enough for the whole image at the window's scale
    const QRect pixelPlace = form.pixelRect(place);
    box->setGeometry(QRect(pixelPlace.topLeft(), pixelPlace.size().expandedTo(QSize(shownSide(), shownSide()))));
}

int PictureBox::shownSide() const
{
    return qRound(AreaSize * scale);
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
    box->repaint(QRectF(area.x() * scale, area.y() * scale, area.width() * scale, area.height() * scale).toAlignedRect());
}

void PictureBox::setPicture(const QImage &picture)
{
    pixels = Pictures::composeTexture(picture, backColor);
    if (box)
        box->update();
}

void PictureBox::setDescription(const QString &description)
{
    // Each change is announced once
    if (box && box->accessibleDescription() != description)
        box->setAccessibleDescription(description);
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
