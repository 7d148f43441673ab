#include <zp3d/render/render_labels.h>

#include <QFontMetrics>
#include <QImage>
#include <QOpenGLFunctions_2_0>
#include <QOpenGLTexture>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>
#include <utility>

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

// The lists whose labels keep their place first when not all fit: the
// axes, rulers and regions before the many markers a file may bring.
int listRank(int list)
{
    switch (list) {
    case AxisLabels: return 0;
    case RulerLabels: return 1;
    case RegionLabels: return 2;
    case CutPlaneLabels: return 3;
    case AuxiliaryLabels: return 4;
    default: return 5;
    }
}

// One image while the set is made: the image, its first use by rank.
struct RankedImage {
    LabelImage image;
    int rank;
    size_t order;
};

// The sorted set of distinct images, each with its best rank; one sort, so
// that the cost grows as n log n with the labels.
std::vector<RankedImage> rankedImages(const CRenderLabels& renderer)
{
    std::vector<RankedImage> all;
    for (int list = 0; list < kLabelListCount; ++list)
        for (const TextLabel& label : renderer.labels(list))
            if (hasImage(label))
                all.push_back({imageOf(label), listRank(list), all.size()});
    std::stable_sort(all.begin(), all.end(),
                     [](const RankedImage& a, const RankedImage& b) { return labelImageBefore(a.image, b.image); });
    std::vector<RankedImage> set;
    set.reserve(all.size());
    size_t runStart = 0; // the first image of the current run of alike images in set
    for (RankedImage& r : all) {
        if (!set.empty() && labelImageBefore(set.back().image, r.image))
            runStart = set.size();
        bool merged = false;
        for (size_t k = runStart; k < set.size(); ++k) {
            if (set[k].image == r.image) {
                set[k].rank = std::min(set[k].rank, r.rank);
                set[k].order = std::min(set[k].order, r.order);
                merged = true;
                break;
            }
        }
        if (!merged)
            set.push_back(std::move(r));
    }
    return set;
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
    return packLabelImages(sortedSizes, positions, sortedSizes.empty() ? 0 : sortedSizes.front().width(), INT_MAX);
}

QSize packLabelImages(const std::vector<QSize>& sortedSizes, std::vector<QPoint>& positions, int width,
                      int maxHeight)
{
    positions.assign(sortedSizes.size(), QPoint(-1, -1));
    if (sortedSizes.empty())
        return QSize(0, 0);
    // The remaining images in set order: widest first, then by index. The
    // first one that fits a gap is found by one search, not by a scan.
    std::set<std::pair<int, int>> remaining;
    for (size_t i = 0; i < sortedSizes.size(); ++i)
        if (sortedSizes[i].width() <= width)
            remaining.emplace(-sortedSizes[i].width(), int(i));
    int y = 0;
    while (!remaining.empty()) {
        int x = 0;
        int rowHeight = 0;
        std::vector<int> row;
        while (!remaining.empty() && x - remaining.rbegin()->first <= width) {
            const auto fit = remaining.lower_bound({x - width, INT_MIN});
            const int i = fit->second;
            positions[size_t(i)] = QPoint(x, y);
            row.push_back(i);
            x += sortedSizes[size_t(i)].width();
            rowHeight = std::max(rowHeight, sortedSizes[size_t(i)].height());
            remaining.erase(fit);
        }
        if (y + rowHeight > maxHeight) {
            // The row does not fit below the others: its images and all
            // the rest have no place.
            for (const int i : row)
                positions[size_t(i)] = QPoint(-1, -1);
            break;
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
    for (RankedImage& r : rankedImages(*this))
        set.push_back(std::move(r.image));
    return set;
}

QOpenGLTexture* CRenderLabels::BuildTexture(const std::vector<LabelImage>& images, std::vector<QPoint>& positions,
                                            const QColor& pickColour)
{
    std::vector<QSize> sizes;
    sizes.reserve(images.size());
    for (const LabelImage& image : images)
        sizes.emplace_back(image.width, image.height);
    return paintTexture(images, packLabelImages(sizes, positions), positions, pickColour);
}

QOpenGLTexture* CRenderLabels::paintTexture(const std::vector<LabelImage>& images, const QSize& used,
                                            const std::vector<QPoint>& positions, const QColor& pickColour)
{
    // Packed first, so only the rows in use are ever painted or held.
    QImage canvas(used, QImage::Format_ARGB32_Premultiplied);
    if (pickColour.isValid()) {
        canvas.fill(pickColour);
    } else {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        for (size_t i = 0; i < images.size(); ++i) {
            if (positions[i].x() < 0)
                continue;
            const LabelImage& image = images[i];
            painter.setFont(image.font);
            painter.setPen(image.colour);
            const int descent = QFontMetrics(image.font, &canvas).descent();
            painter.drawText(QPoint(positions[i].x(), positions[i].y() + image.height - descent - 1), image.text);
        }
    }
    auto* made = new QOpenGLTexture(canvas, QOpenGLTexture::DontGenerateMipMaps);
    made->setMinificationFilter(QOpenGLTexture::Nearest);
    made->setMagnificationFilter(QOpenGLTexture::Nearest);
    return made;
}

void CRenderLabels::Update(const QColor& pickColour)
{
    std::vector<RankedImage> ranked = rankedImages(*this);
    delete texture;
    texture = nullptr;
    if (vertexBuffer.isCreated())
        vertexBuffer.destroy();
    if (vertexArray.isCreated())
        vertexArray.destroy();
    vertexCount = 0;
    dirty = false;
    if (ranked.empty())
        return;

    std::vector<LabelImage> images;
    std::vector<QSize> sizes;
    images.reserve(ranked.size());
    sizes.reserve(ranked.size());
    for (const RankedImage& r : ranked) {
        images.push_back(r.image);
        sizes.emplace_back(r.image.width, r.image.height);
    }
    std::vector<QPoint> positions;
    QSize used = packLabelImages(sizes, positions);
    if (used.width() > kMaxTextureSide || used.height() > kMaxTextureSide) {
        // More label pixels than one texture of the largest side holds (a
        // file of a hundred thousand markers): the images are taken by the
        // rank of their lists, then in the order of their first labels,
        // while their pixels fill at most three quarters of the texture;
        // any packed beyond its height are left out too. The rest are not
        // drawn: so many labels would cover the picture many times over.
        std::vector<size_t> byRank(ranked.size());
        for (size_t i = 0; i < byRank.size(); ++i)
            byRank[i] = i;
        std::sort(byRank.begin(), byRank.end(), [&ranked](size_t a, size_t b) {
            return ranked[a].rank != ranked[b].rank ? ranked[a].rank < ranked[b].rank : ranked[a].order < ranked[b].order;
        });
        // Three quarters: what the rows of the packing leave free stays free.
        const int64_t room = int64_t(kMaxTextureSide) * kMaxTextureSide / 4 * 3;
        int64_t area = 0;
        std::vector<QSize> admitted(sizes.size(), QSize(INT_MAX, 0));
        for (const size_t i : byRank) {
            area += int64_t(sizes[i].width()) * sizes[i].height();
            if (area > room)
                break;
            admitted[i] = sizes[i];
        }
        used = packLabelImages(admitted, positions, kMaxTextureSide, kMaxTextureSide);
        size_t left = 0;
        for (const QPoint& at : positions)
            if (at.x() < 0)
                ++left;
        std::fprintf(stderr, "Zephrane: %zu of %zu label images are not drawn: more than one texture holds\n", left,
                     images.size());
        std::fflush(stderr);
    }
    texture = paintTexture(images, used, positions, pickColour);
    const float textureWidth = float(texture->width());
    const float textureHeight = float(texture->height());

    std::vector<LabelVertex> vertices;
    for (int list = 0; list < kLabelListCount; ++list) {
        for (const TextLabel& label : labels(list)) {
            if (!hasImage(label))
                continue;
            const int index = findImage(images, imageOf(label));
            const QPoint& at = positions[size_t(index)];
            if (at.x() < 0)
                continue;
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
