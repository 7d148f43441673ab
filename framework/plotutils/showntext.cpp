// The part of a text that a picture can show on one line.
#include <framework/plotutils/showntext.h>

#include <algorithm>

namespace Zp5d {

QString textAPictureCanShow(const QString& text, QSize picture)
{
    const qint64 side = std::max({qint64(picture.width()), qint64(picture.height()), qint64(1)});
    const qint64 most = side * kShownCharactersPerPixel;
    if (text.size() <= most)
        return text;
    int cut = int(most);
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

} // namespace Zp5d
