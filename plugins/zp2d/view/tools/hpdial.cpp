/*
 * Draws a round knob with fixed pixel geometry and turns each mouse press into a step of +1 or -1.
 * The press moves m_position, reports the step through the callback and asks for a repaint, which
 * draws the small double ring at the new position.
 */
#include <zp2d/view/tools/hpdial.h>

#include <QMouseEvent>
#include <QPainter>

namespace Zp2d {

namespace {

// The dial is drawn in fixed pixels: its centre line and rings.
constexpr int kCentre = 50;
constexpr int kMinimumSize = 110;
constexpr int kPositions = 8;
constexpr int kFullCircle = 5760; // sixteenths of a degree
constexpr int kTicks = 16;

} // namespace

HpDial::HpDial(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(kMinimumSize, kMinimumSize);
}

HpDial::~HpDial() = default;

void HpDial::setCallback(std::function<void(int)> callback)
{
    m_callback = std::move(callback);
}

void HpDial::mousePressEvent(QMouseEvent* event)
{
    const int step = qRound(event->localPos().x()) > kCentre ? 1 : -1;
    m_position += step;
    if (m_callback)
        m_callback(step);
    // Wraps round the eight positions: a step right from 7 gives 8, which becomes 0, and a step
    // left from 0 gives -1, which becomes 7.
    if (m_position > kPositions - 1)
        m_position = 0;
    else if (m_position < 0)
        m_position = kPositions - 1;
    update();
}

void HpDial::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawArc(0, 0, 101, 101, 0, kFullCircle);
    painter.drawArc(10, 10, 81, 81, 0, kFullCircle);
    painter.translate(kCentre, kCentre);
    for (int k = 0; k < kTicks; ++k) {
        painter.drawLine(0, -50, 0, -40);
        painter.rotate(360.0 / kTicks);
    }
    // The sixteen turns of 22.5 degrees have brought the painter back upright, so position 2 puts
    // the ring at exactly 90 degrees.
    painter.rotate(m_position * 360.0 / kPositions);
    painter.drawArc(-7, -37, 15, 15, 0, kFullCircle);
    painter.drawArc(-4, -34, 9, 9, 0, kFullCircle);
    event->accept();
}

} // namespace Zp2d
