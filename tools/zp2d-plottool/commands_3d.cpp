// zp2d-plottool preview-cube and blank: the rotation preview of the 3D
// views painted once or twice (with --twice) with XOR pens over a white
// image, and the white image itself, so that `cmp` shows that a second
// paint removes the cube bit for bit.

#include <tools/zp2d-plottool/commands.h>

#include <zp2d/graphics/render/grf3d.h>
#include <zp2d/graphics/plot.h>

#include <framework/errors/imagesave.h>

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

QImage whiteImage(const ToolOptions& options)
{
    QImage image(std::max(options.width, 1), std::max(options.height, 1), QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

int save(const QImage& image, const ToolOptions& options)
{
    if (options.out.isEmpty())
        return 0;
    if (!Zp5d::saveImageFileOrSay("zp2d-plottool", image, options.out, "PNG"))
        return 1;
    out(QStringLiteral("out=%1").arg(options.out));
    return 0;
}

} // namespace

int commandPreviewCube(const ToolOptions& options)
{
    QImage image = whiteImage(options);
    Zp2d::Plot plot;
    plot.width = image.width();
    plot.height = image.height();
    Zp2d::GRF3DTransform transform;
    const QRect rect(0, 0, image.width(), image.height());
    int changed = 0;
    for (int pass = 0; pass < (options.twice ? 2 : 1); ++pass) {
        QPainter painter(&image);
        Zp2d::grf3d_list list;
        Zp2d::grf3d_drawPreviewCube(&list, &painter, plot, rect, transform);
    }
    const QImage blank = whiteImage(options);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            changed += image.pixel(x, y) != blank.pixel(x, y);
    out(QStringLiteral("passes=%1 changed=%2").arg(options.twice ? 2 : 1).arg(changed));
    return save(image, options);
}

int commandBlank(const ToolOptions& options) { return save(whiteImage(options), options); }
