#include "render_labels.h"

#include <QFontMetrics>
#include <QImage>
#include <QOpenGLFunctions_2_0>
#include <QOpenGLTexture>
#include <QPainter>

#include <algorithm>

namespace Zp3d {

namespace {

// Images without pixels would give a texture of width 0 and a division by it.
bool hasImage(const TextLabel& label) { return !label.text.isEmpty() && label.width > 0 && label.height > 0; }

LabelImage imageOf(const TextLabel& label)
{
    LabelImage image;
    image.text = label.text;
    image.font = label.font;
    image.colour = label.colour;
    image.width = label.width;
    image.height = label.height;
    return image;
}

// The index of the equal image in the sorted set, or -1.
int findImage(const std::vector<LabelImage>& set, const LabelImage& image)
{
    auto it = std::lower_bound(set.begin(), set.end(), image, labelImageBefore);
    // Images alike in the order but not equal (colours of one ARGB value in
    // different specs) sit next to each other; look through that run.
    for (auto k = it; k != set.end() && !labelImageBefore(image, *k); ++k)
        if (*k == image)
            return int(k - set.begin());
    return -1;
}

} // namespace

bool labelImageBefore(const LabelImage& a, const LabelImage& b)
{
    if (a.width != b.width)
        return a.width > b.width;
    if (a.height != b.height)
        return a.height > b.height;
    if (a.text != b.text)
        return b.text < a.text;
    if (a.font != b.font)
        return b.font < a.font;
    return a.colour.rgba() < b.colour.rgba();
}

QSize packLabelImages(const std::vector<QSize>& sortedSizes, std::vector<QPoint>& positions)
{
    positions.assign(sortedSizes.size(), QPoint());
    if (sortedSizes.empty())
        return QSize(0, 0);
    const int width = sortedSizes.front().width();
    // The remaining images, widest first.
    std::vector<int> remaining(sortedSizes.size());
    for (size_t i = 0; i < remaining.size(); ++i)
        remaining[i] = int(i);
    int y = 0;
    while (!remaining.empty()) {
        int x = 0;
        int rowHeight = 0;
        while (!remaining.empty() && x + sortedSizes[size_t(remaining.back())].width() <= width) {
            auto fit = std::find_if(remaining.begin(), remaining.end(),
                                    [&](int i) { return x + sortedSizes[size_t(i)].width() <= width; });
            const QSize& size = sortedSizes[size_t(*fit)];
            positions[size_t(*fit)] = QPoint(x, y);
            x += size.width();
            rowHeight = std::max(rowHeight, size.height());
            remaining.erase(fit);
        }
        y += rowHeight;
    }
    return QSize(width, y);
}

CRenderLabels::CRenderLabels(QOpenGLFunctions_2_0* functions)
    : vertexBuffer(QOpenGLBuffer::VertexBuffer), gl(functions)
{
}

CRenderLabels::~CRenderLabels()
{
    delete texture;
    axisLabels.clear();
    rulerLabels.clear();
    regionLabels.clear();
    auxiliaryLabels.clear();
    markerLabels.clear();
    cutPlaneLabels.clear();
    if (vertexArray.isCreated())
        vertexArray.destroy();
    if (vertexBuffer.isCreated())
        vertexBuffer.destroy();
}

std::vector<TextLabel>& CRenderLabels::labels(int list)
{
    switch (list) {
    case CutPlaneLabels: return cutPlaneLabels;
    case MarkerLabels: return markerLabels;
    case AuxiliaryLabels: return auxiliaryLabels;
    case RegionLabels: return regionLabels;
    case RulerLabels: return rulerLabels;
    default: return axisLabels;
    }
}

void CRenderLabels::clearList(int list)
{
    labels(list).clear();
    dirty = true;
}

std::vector<LabelImage> CRenderLabels::distinctImages() const
{
    std::vector<LabelImage> set;
    const std::vector<TextLabel>* lists[kLabelListCount] = {&cutPlaneLabels, &markerLabels, &auxiliaryLabels,
                                                            &regionLabels,   &rulerLabels,  &axisLabels};
    for (const std::vector<TextLabel>* list : lists) {
        for (const TextLabel& label : *list) {
            if (!hasImage(label))
                continue;
            const LabelImage image = imageOf(label);
            if (findImage(set, image) < 0)
                set.insert(std::lower_bound(set.begin(), set.end(), image, labelImageBefore), image);
        }
    }
    return set;
}

QOpenGLTexture* CRenderLabels::BuildTexture(const std::vector<LabelImage>& images, std::vector<QPoint>& positions,
                                            const QColor& pickColour)
{
    std::vector<QSize> sizes;
    sizes.reserve(images.size());
    int heightSum = 0;
    for (const LabelImage& image : images) {
        sizes.emplace_back(image.width, image.height);
        heightSum += image.height;
    }
    const QSize used = packLabelImages(sizes, positions);
    QImage canvas(used.width(), heightSum, QImage::Format_ARGB32_Premultiplied);
    if (pickColour.isValid()) {
        canvas.fill(pickColour);
    } else {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        for (size_t i = 0; i < images.size(); ++i) {
            const LabelImage& image = images[i];
            painter.setFont(image.font);
            painter.setPen(image.colour);
            const int descent = QFontMetrics(image.font, &canvas).descent();
            painter.drawText(QPoint(positions[i].x(), positions[i].y() + image.height - descent - 1), image.text);
        }
    }
    auto* made = new QOpenGLTexture(canvas.copy(0, 0, used.width(), used.height()), QOpenGLTexture::DontGenerateMipMaps);
    made->setMinificationFilter(QOpenGLTexture::Nearest);
    made->setMagnificationFilter(QOpenGLTexture::Nearest);
    return made;
}

void CRenderLabels::Update(const QColor& pickColour)
{
    const std::vector<LabelImage> images = distinctImages();
    delete texture;
    texture = nullptr;
    if (vertexBuffer.isCreated())
        vertexBuffer.destroy();
    if (vertexArray.isCreated())
        vertexArray.destroy();
    vertexCount = 0;
    dirty = false;
    if (images.empty())
        return;

    std::vector<QPoint> positions;
    texture = BuildTexture(images, positions, pickColour);
    const float textureWidth = float(texture->width());
    const float textureHeight = float(texture->height());

    std::vector<LabelVertex> vertices;
    for (int list = 0; list < kLabelListCount; ++list) {
        for (const TextLabel& label : labels(list)) {
            if (!hasImage(label))
                continue;
            const int index = findImage(images, imageOf(label));
            const QPoint& at = positions[size_t(index)];
            const float w = float(label.width);
            const float h = float(label.height);
            const float s0 = float(at.x()) / textureWidth;
            const float s1 = float(at.x() + label.width) / textureWidth;
            const float t0 = float(at.y()) / textureHeight;
            const float t1 = float(at.y() + label.height) / textureHeight;
            const QVector3D& p = label.position;
            const LabelVertex quad[6] = {
                {p.x(), p.y(), p.z(), s0, t1, 0, 0}, {p.x(), p.y(), p.z(), s1, t1, w, 0},
                {p.x(), p.y(), p.z(), s0, t0, 0, h}, {p.x(), p.y(), p.z(), s0, t0, 0, h},
                {p.x(), p.y(), p.z(), s1, t1, w, 0}, {p.x(), p.y(), p.z(), s1, t0, w, h},
            };
            vertices.insert(vertices.end(), quad, quad + 6);
        }
    }
    vertexCount = int(vertices.size());

    vertexBuffer.create();
    vertexBuffer.bind();
    vertexBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    vertexBuffer.allocate(vertices.data(), int(vertices.size() * sizeof(LabelVertex)));
    vertexBuffer.release();
    vertexArray.create();
    vertexArray.bind();
    vertexBuffer.bind();
    const GLsizei stride = GLsizei(sizeof(LabelVertex));
    gl->glEnableVertexAttribArray(0);
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_TRUE, stride, reinterpret_cast<const void*>(0));
    gl->glEnableVertexAttribArray(3);
    gl->glVertexAttribPointer(3, 2, GL_FLOAT, GL_TRUE, stride, reinterpret_cast<const void*>(12));
    gl->glEnableVertexAttribArray(4);
    gl->glVertexAttribPointer(4, 2, GL_FLOAT, GL_TRUE, stride, reinterpret_cast<const void*>(20));
    vertexArray.release();
    vertexBuffer.release();
}

void CRenderLabels::Draw()
{
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glEnable(GL_BLEND);
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthMask(GL_FALSE);
    gl->glDisable(GL_POLYGON_OFFSET_FILL);
    vertexArray.bind();
    if (texture)
        texture->bind(uint(kTextureUnit));
    gl->glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    if (texture)
        texture->release(uint(kTextureUnit));
    vertexArray.release();
    gl->glDepthMask(GL_TRUE);
}

} // namespace Zp3d
