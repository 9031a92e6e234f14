#include "platform/picturebox.h"

#include "platform/form.h"
#include "platform/pictures.h"
#include "render/raster.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace Platform {

namespace {

constexpr int AreaSize = Render::ImageSize;

} // namespace

class PictureWidget : public QWidget
{
public:
    PictureWidget(QWidget *parent, std::int32_t backColor);
    ~PictureWidget() override;

    // Notes that a pixel changed, and makes sure a repaint is asked for.
    void markSet(int column, int row);

    // Asks for a repaint of the pixels set since the last call.
    void flush();

    QImage image;
    const std::int32_t backColor;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect pending;
};

namespace {

// Boxes with pixels set but no repaint asked for yet.
std::vector<PictureWidget *> &pendingBoxes()
{
    static std::vector<PictureWidget *> boxes;
    return boxes;
}

void forget(PictureWidget *box)
{
    std::vector<PictureWidget *> &boxes = pendingBoxes();
    boxes.erase(std::remove(boxes.begin(), boxes.end(), box), boxes.end());
}

} // namespace

PictureWidget::PictureWidget(QWidget *parent, std::int32_t backColor)
    : QWidget(parent)
    , image(AreaSize, AreaSize, QImage::Format_RGB32)
    , backColor(backColor)
{
    image.fill(rgbFromColorLong(backColor));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureWidget::~PictureWidget()
{
    forget(this);
}

void PictureWidget::markSet(int column, int row)
{
    const QRect pixel(column, row, 1, 1);
    if (!pending.isEmpty()) {
        pending |= pixel;
        return;
    }
    // First pixel since the last repaint: make sure one is asked for when
    // the event loop next runs, also outside DoEvents
    pending = pixel;
    pendingBoxes().push_back(this);
    QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
}

void PictureWidget::flush()
{
    if (pending.isEmpty())
        return;
    update(pending);
    pending = QRect();
    forget(this);
}

void PictureWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (width() > AreaSize || height() > AreaSize)
        painter.fillRect(rect(), QColor(rgbFromColorLong(backColor)));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, AreaSize, AreaSize), image);
}

PictureBox::PictureBox(Form &form, const Twips &place, std::int32_t backColor)
    : box(new PictureWidget(form.widget(), backColor))
{
    box->setGeometry(rectFromTwips(place));
}

std::int32_t PictureBox::BackColor() const
{
    return box->backColor;
}

std::int32_t PictureBox::Point(float x, float y) const
{
    const int column = Render::pixelIndex(x);
    const int row = Render::pixelIndex(y);
    if (column < 0 || row < 0)
        return -1;
    return colorLongFromRgb(reinterpret_cast<const QRgb *>(box->image.constScanLine(row))[column]);
}

void PictureBox::PSet(float x, float y, std::int32_t color)
{
    const int column = Render::pixelIndex(x);
    const int row = Render::pixelIndex(y);
    if (column < 0 || row < 0)
        return;
    reinterpret_cast<QRgb *>(box->image.scanLine(row))[column] = rgbFromColorLong(color);
    box->markSet(column, row);
}

void PictureBox::setPicture(const QImage &picture)
{
    box->image = composeTexture(picture, box->backColor);
    box->update();
}

const QImage &PictureBox::image() const
{
    return box->image;
}

QWidget *PictureBox::widget() const
{
    return box;
}

void updatePictureBoxes()
{
    // Flushing takes a box off the list, so work on a copy
    const std::vector<PictureWidget *> boxes = pendingBoxes();
    for (PictureWidget *box : boxes)
        box->flush();
}

} // namespace Platform
