#include <zp3d/render/text_label.h>

#include <zp3d/render/render_labels.h>

#include <framework/plotutils/showntext.h>

#include <QFontMetrics>

namespace Zp3d {

TextLabel::TextLabel(const QVector3D& anchor, const QString& labelText, const QFont& labelFont,
                     const QColor& labelColour)
    : position(anchor), font(labelFont), colour(labelColour)
{
    // A label is an image in the labels' texture: one wider than that is
    // cut at its side (with an ellipsis), and only what so wide a picture
    // can show of it is laid out.
    const int side = CRenderLabels::kMaxTextureSide;
    const QString shown = Zp5d::textAPictureCanShow(labelText, QSize(side, side));
    const QFontMetrics fm(font);
    text = fm.horizontalAdvance(shown) <= side ? shown : fm.elidedText(shown, Qt::ElideRight, side);
    const QSize size = fm.size(Qt::TextSingleLine, text);
    width = size.width();
    height = size.height();
}

} // namespace Zp3d
