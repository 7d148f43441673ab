#include <zp2d/dialogs/plotedit/editsupport.h>

#include <zp2d/graphics/plot.h>

#include <QIcon>
#include <QPixmap>
#include <QPushButton>

namespace Zp2d {
namespace PlotEdit {

namespace {
// Icons of the dialogs' buttons are drawn at this size in pixels.
constexpr int kIconSize = 32;
} // namespace

void retransform(Plot& plot)
{
    switch (plot.type) {
    case PlotTypeXSection:
    case PlotTypeMesh:
        plot.transformLevels();
        break;
    case PlotTypeStats:
        plot.transformStats();
        break;
    default:
        break;
    }
}

QLocale numberLocale()
{
    // The display frame's locale for number edits: a point as the decimal
    // separator and no group separators, whatever the desktop's language.
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

float readFloat(const QString& text, bool* ok)
{
    bool good = false;
    const float value = numberLocale().toFloat(text.trimmed(), &good);
    if (ok)
        *ok = good;
    return good ? value : 0.0f;
}

double readDouble(const QString& text, bool* ok)
{
    bool good = false;
    const double value = numberLocale().toDouble(text.trimmed(), &good);
    if (ok)
        *ok = good;
    return good ? value : 0.0;
}

int readInt(const QString& text, bool* ok)
{
    bool good = false;
    const int value = numberLocale().toInt(text.trimmed(), &good);
    if (ok)
        *ok = good;
    return good ? value : 0;
}

QString formatNumber(double value)
{
    return numberLocale().toString(value, 'g', 6);
}

void setIconButton(QPushButton* button, const char* resource)
{
    button->setText(QString());
    button->setIcon(QIcon(QPixmap(QString::fromLatin1(resource))));
    button->setIconSize(QSize(kIconSize, kIconSize));
}

} // namespace PlotEdit
} // namespace Zp2d
