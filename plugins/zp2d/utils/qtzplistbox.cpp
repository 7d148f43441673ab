/*
 * Right-button presses are dropped here, while other buttons go on to the list's normal handling.
 */
#include <zp2d/utils/qtzplistbox.h>

#include <QMouseEvent>

namespace Zp2d {

QtZpListBox::~QtZpListBox() = default;

void QtZpListBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        return;
    QListWidget::mousePressEvent(event);
}

} // namespace Zp2d
