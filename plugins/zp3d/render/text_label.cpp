#include <zp3d/render/text_label.h>

#include <QFontMetrics>

namespace Zp3d {

TextLabel::TextLabel(const QVector3D& anchor, const QString& labelText, const QFont& labelFont,
                     const QColor& labelColour)
    : position(anchor), text(labelText), font(labelFont), colour(labelColour)
{
    const QSize size = QFontMetrics(font).size(Qt::TextSingleLine, text);
    width = size.width();
    height = size.height();
}

} // namespace Zp3d
