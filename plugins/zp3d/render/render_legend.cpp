/*
 * Paints legends into images with QPainter and shows each as a textured quad over the view. Build
 * refuses a legend that is not to be shown, asks legendRectangleCorner for its place, has
 * paintLegendImage draw frame, title and content, and uploads the result into a slot of mQuads;
 * Draw renders the filled slots. The picture is a snapshot, so a changed legend or viewport size
 * needs another Build. Title and contour key geometry come from helpers that painter and layout
 * queries share, so reported boxes match painted ones. Building, drawing and deleting need the GL
 * context current.
 */
#include <zp3d/render/render_legend.h>

#include <zp3d/objects/object_legend.h>

#include <framework/plotutils/ticks.h>

#include <QFontMetrics>
#include <QLinearGradient>
#include <QOpenGLFunctions_2_0>
#include <QOpenGLTexture>
#include <QPainter>

#include <cmath>

namespace Zp3d {

namespace {

// Background alpha of the background types 0 opaque, 1 half, 2 clear.
constexpr double kBackgroundAlpha[] = {1.0, 0.5, 0.0};
// Bounds the index into kBackgroundAlpha, so it must grow with that table.
constexpr int kBackgroundTypes = 3;
// The frame's bevel: lighter at the top and left, darker at the bottom and right.
constexpr int kLighterFactor = 150;
constexpr int kDarkerFactor = 200;
// Indent of the title and the content from the border.
constexpr int kTitleIndent = 5;
constexpr int kContentTop = 10;
constexpr int kSwatchIndent = 5;
constexpr int kTextIndent = 10;
// The contour bar: its top below the title line and its label column.
constexpr int kBarTop = 15;
constexpr int kBarLabelIndent = 15;
// Vector arrows: the swatch length and the pen width.
constexpr int kArrowLength = 12;
constexpr int kArrowPenWidth = 2;
// Vertex layout of a quad: x, y, s, t.
constexpr int kFloatsPerVertex = 4;
constexpr int kQuadVertices = 4;
constexpr int kVertexStride = kFloatsPerVertex * int(sizeof(float));

const char kBothSides[] = "+/-";
// The leading blank belongs to the mark, so chopping the mark leaves the bare value.
const char kPType[] = " (p_type)";
const char kNType[] = " (n_type)";

// A rectangle given by two inclusive corners, drawn with a 1-pixel pen.
void drawCorners(QPainter& p, int x1, int y1, int x2, int y2) { p.drawRect(x1, y1, x2 - x1, y2 - y1); }

// The outer edge is light at the top and left and the inner edge the other way round, so the
// border looks raised around a sunken content area. The base colour is the mean of text and
// background: black on white gives (127, 127, 127).
void paintFrame(QPainter& p, const QColor& text, const QColor& background, int W, int H, int B)
{
    const int Wi = W + 2 * B;
    const int Hi = H + 2 * B;
    const QColor frame((text.red() + background.red()) / 2, (text.green() + background.green()) / 2,
                       (text.blue() + background.blue()) / 2, 255);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(frame.lighter(kLighterFactor), 1));
    p.drawLine(0, 0, 0, Hi - 1);
    p.drawLine(0, 0, Wi - 1, 0);
    // With B = 1 the inner edge would fall on the outer one (B - 1 = 0 and W + B = Wi - 1) and
    // overpaint it.
    if (B > 1) {
        p.drawLine(B - 1, H + B, W + B, H + B);
        p.drawLine(W + B, B - 1, W + B, H + B);
    }
    p.setPen(QPen(frame.darker(kDarkerFactor), 1));
    p.drawLine(0, Hi - 1, Wi - 1, Hi - 1);
    p.drawLine(Wi - 1, 0, Wi - 1, Hi - 1);
    if (B > 1) {
        p.drawLine(B - 1, B - 1, B - 1, H + B);
        p.drawLine(B - 1, B - 1, W + B, B - 1);
    }
    // From B = 3 on there are pixels between the two edges, 1 to B - 2 on the top and left; four
    // strips fill them. The pen has the fill colour because it paints the last row and column of
    // each strip.
    if (B > 2) {
        p.setPen(QPen(frame, 1));
        p.setBrush(frame);
        drawCorners(p, 1, 1, Wi - 3, B - 2);
        drawCorners(p, 1, H + B + 1, Wi - 3, Hi - 2);
        drawCorners(p, 1, 1, B - 2, Hi - 3);
        drawCorners(p, W + B + 1, 1, Wi - 2, Hi - 3);
        p.setBrush(Qt::NoBrush);
    }
}

// Entry i sits in row i + 1, which leaves the first row to the title. At scale 1 with y0 = 2 and
// an entry height of 16, the first swatch covers pixel rows 28 to 43.
void paintRegion(QPainter& p, const CLegendCore& legend, int x0, int y0, int asc)
{
    const int sw = legend.swatchSize();
    const int rh = legend.entryHeight();
    const int top0 = y0 + legend.scaled(kContentTop);
    const int left = x0 + legend.scaled(kSwatchIndent);
    const int textX = x0 + sw + legend.scaled(kTextIndent);
    const std::vector<LegendEntry>& entries = legend.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const int top = top0 + rh * int(i + 1);
        p.setBrush(QBrush(entries[i].colour, Qt::SolidPattern));
        // Both corners are inclusive, so the swatch is sw wide and rh high and meets the next one
        // without overlap. Its outline takes the caller's pen.
        drawCorners(p, left, top, left - 1 + sw, top + rh - 1);
        p.drawText(textX, top + asc, entries[i].text);
    }
    p.setBrush(Qt::NoBrush);
}

void paintVector(QPainter& p, const CLegendCore& legend, int x0, int y0, int asc)
{
    const int sw = legend.scaled(kArrowLength);
    const int rh = legend.entryHeight();
    // The arrow head reaches this far back and to each side of the shaft: with rh = 18 the shaft
    // runs 9 pixels below the row's top and the head spans 6 above and below it.
    const int k = rh / 3;
    const int top0 = y0 + legend.scaled(kContentTop);
    const int left = x0 + legend.scaled(kSwatchIndent);
    const int textX = x0 + sw + legend.scaled(kTextIndent);
    const std::vector<LegendEntry>& entries = legend.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const int y = top0 + rh + rh / 2 + rh * int(i);
        p.setPen(QPen(entries[i].colour, legend.scaled(kArrowPenWidth)));
        p.drawLine(left, y, left + sw, y);
        p.drawLine(left + sw, y, left + sw - k, y - k);
        p.drawLine(left + sw, y, left + sw - k, y + k);
    }
    // The arrows leave the pen in the last entry's colour and width, so the texts wait for a loop
    // of their own in the foreground colour.
    p.setPen(legend.foregroundColor());
    for (size_t i = 0; i < entries.size(); ++i)
        p.drawText(textX, top0 + rh * int(i + 1) + asc, entries[i].text);
}

// The font's line height and, as the legend's image measures it, its ascent.
struct LineMetrics {
    int height;
    int ascent;
};

LineMetrics lineMetrics(const QFont& font)
{
    // Has the pixel format of the image that paintLegendImage draws on, as font metrics can depend
    // on the paint device.
    const QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    return {QFontMetrics(font).height(), QFontMetrics(font, &probe).ascent()};
}

// Labels never closer than one line, tidied together; each label's row is
// its candidate's.
template <class Candidate>
std::vector<ContourKeyLabel> placeLabels(int n, int lh, const std::vector<QString>& texts, Candidate candidate)
{
    // The rows must fall as i grows, because thinLegendLabels compares each one only with the last
    // row kept.
    std::vector<int> candidates;
    candidates.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        candidates.push_back(candidate(i));
    std::vector<ContourKeyLabel> placed;
    std::vector<QString> shown;
    // Thinning comes first, so that tidyContourLabels sees just the texts that will be shown. Here
    // i still indexes the full list; a value without a text gets an empty label.
    for (size_t i : thinLegendLabels(candidates, lh)) {
        ContourKeyLabel label;
        label.row = candidates[i];
        placed.push_back(label);
        shown.push_back(i < texts.size() ? texts[i] : QString());
    }
    tidyContourLabels(shown);
    for (size_t i = 0; i < placed.size(); ++i)
        placed[i].text = shown[i];
    return placed;
}

QRect titleBox(const CLegendCore& legend, int B, LineMetrics line)
{
    const int indent = B + legend.scaled(kTitleIndent);
    return QRect(indent, indent, QFontMetrics(legend.font()).horizontalAdvance(legend.title()), line.height);
}

ContourKeyLayout contourKey(const CContourLegendObject& legend, int B, LineMetrics line)
{
    ContourKeyLayout key;
    const int n = int(legend.ticks().size());
    // The legend objects never make fewer than two values; without them there is no bar.
    if (n < 2)
        return key;
    const int lh = line.height;
    const int sw = legend.swatchSize();
    const int step = legend.entryHeight();
    const int total = step * (n - 1);
    const int T = B + lh + legend.scaled(kBarTop);
    const int L = B + legend.scaled(kSwatchIndent);
    const int labelX = B + sw + legend.scaled(kBarLabelIndent);
    // A QRect made from two corners includes both, so its height is exactly total, which
    // paintContour reads back.
    key.bar = QRect(QPoint(L, T), QPoint(L + sw - 2, T + total - 1));
    key.step = step;
    const bool continuous = legend.kind() == PaintContinuous;
    // Value 0 is lowest. With n = 4, step = 20 and T = 40, continuous rows are 100, 80, 60, 40,
    // the values' own heights on the bar; banded rows are 80, 60, 40, 20, the tops of the bands,
    // the last one a step above the bar.
    if (continuous)
        key.labels = placeLabels(n, lh, legend.labels(), [&](int i) { return T + total - i * step; });
    else
        key.labels = placeLabels(n, lh, legend.labels(), [&](int i) { return T + (n - 2 - i) * step; });
    const QFontMetrics metrics(legend.font());
    for (ContourKeyLabel& label : key.labels) {
        // A continuous label is centred on its row. A banded one goes to the lower edge of its
        // band: row 80 with step 20, line height 16 and ascent 12 gives baseline 104, just below
        // the edge at 100. The last label thereby lands at the top of the bar.
        const int baseline = continuous ? label.row - lh / 2 + line.ascent : label.row + step + lh - line.ascent;
        label.baseline = QPoint(labelX, baseline);
        label.box = QRect(labelX, baseline - line.ascent, metrics.horizontalAdvance(label.text), lh);
    }
    return key;
}

void paintContour(QPainter& p, const CContourLegendObject& legend, const ContourKeyLayout& key)
{
    const std::vector<QColor>& colours = legend.colors();
    const int n = int(legend.ticks().size());
    const int m = int(colours.size());
    if (n < 2)
        return;
    const int L = key.bar.left();
    const int R = key.bar.right();
    const int T = key.bar.top();
    const int total = key.bar.height();
    const int step = key.step;

    if (legend.kind() == PaintContinuous) {
        p.setPen(Qt::NoPen);
        if (m > 1) {
            // The colours are spread evenly over the bar, independent of the ticks. Both edges of
            // a band use the same rounding, so neighbours meet without gaps: total = 100 and four
            // colours give edges 0, 33, 67 and 100 above the bottom.
            const float bandH = float(total) / float(m - 1);
            for (int o = 0; o < m - 1; ++o) {
                const int bottom = T + total - int(float(o) * bandH + 0.5f);
                const int top = T + total - int(float(o + 1) * bandH + 0.5f);
                QLinearGradient gradient(L, top, L, bottom);
                // Gradient position 0 is the top, so it takes the colour of the higher value.
                gradient.setColorAt(0.0, colours[size_t(o) + 1]);
                gradient.setColorAt(1.0, colours[size_t(o)]);
                p.setBrush(gradient);
                p.drawRect(QRect(QPoint(L, top), QPoint(R, bottom - 1)));
            }
        }
        p.setBrush(Qt::NoBrush);
        // Setting only a style gives a black pen of width 1, so the outline and the dotted tick
        // lines do not follow the foreground colour.
        p.setPen(Qt::SolidLine);
        drawCorners(p, L, T, R, T + total - 1);
        p.setPen(Qt::DotLine);
        for (const ContourKeyLabel& label : key.labels)
            p.drawLine(L, label.row, R + 1, label.row);
    } else {
        for (int j = 0; j < n - 1; ++j) {
            // Band j starts at the row contourKey computes for label j, so the two formulas must
            // change together. A band beyond the colour list takes the first colour.
            p.setBrush(QBrush(j < m ? colours[size_t(j)] : (m > 0 ? colours.front() : QColor()), Qt::SolidPattern));
            drawCorners(p, L, T + (n - 2 - j) * step, R, T + (n - 1 - j) * step - 1);
        }
        p.setBrush(Qt::NoBrush);
    }
    p.setPen(legend.foregroundColor());
    for (const ContourKeyLabel& label : key.labels)
        p.drawText(label.baseline, label.text);
}

// Takes the pointer by reference so that the slot itself becomes null, which isEmpty, quad and
// Draw read as unused.
void deleteQuad(LegendPicture*& quad)
{
    delete quad;
    quad = nullptr;
}

} // namespace

// Keeps the first candidate and then each one more than lineHeight above the last kept; a distance
// of exactly lineHeight is dropped. Rows 100, 90, 80, 70 with line height 15 keep indices 0 and 2.
std::vector<size_t> thinLegendLabels(const std::vector<int>& candidates, int lineHeight)
{
    std::vector<size_t> kept;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (i == 0 || candidates[i] < candidates[kept.back()] - lineHeight)
            kept.push_back(i);
    return kept;
}

// Trims the values without their marks and puts the marks back: "+/-1.50 (n_type)" is split into
// "+/-", "1.50" and " (n_type)", and only the middle goes to trimTickLabels.
void tidyContourLabels(std::vector<QString>& labels)
{
    const QString both = QLatin1String(kBothSides);
    const QString pType = QLatin1String(kPType);
    const QString nType = QLatin1String(kNType);
    bool marked = false;
    for (const QString& label : labels)
        marked = marked || label.startsWith(both) || label.endsWith(pType) || label.endsWith(nType);
    if (!marked) {
        Zp5d::trimTickLabels(labels);
        return;
    }
    std::vector<QString> prefixes, suffixes, cores;
    for (const QString& label : labels) {
        QString core = label;
        QString prefix, suffix;
        if (core.startsWith(both)) {
            prefix = both;
            core.remove(0, both.size());
        }
        if (core.endsWith(pType))
            suffix = pType;
        else if (core.endsWith(nType))
            suffix = nType;
        core.chop(suffix.size());
        prefixes.push_back(prefix);
        suffixes.push_back(suffix);
        cores.push_back(core);
    }
    // The marks are rejoined by index, so the trimming has to keep the number and order of the
    // cores.
    Zp5d::trimTickLabels(cores);
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i] = prefixes[i] + cores[i] + suffixes[i];
}

// The legend's width and height are the content alone; the border adds B on every side, and a
// negative B counts as 0.
QImage paintLegendImage(const CLegendCore& legend, int B, int backgroundType)
{
    const int W = legend.width();
    const int H = legend.height();
    B = std::max(B, 0);
    QImage image(W + 2 * B, H + 2 * B, QImage::Format_ARGB32_Premultiplied);
    QColor fill = legend.backgroundColor();
    // A type outside the table leaves the background colour's own alpha in force.
    if (backgroundType >= 0 && backgroundType < kBackgroundTypes)
        fill.setAlphaF(kBackgroundAlpha[backgroundType]);
    image.fill(fill);

    QPainter p(&image);
    const LineMetrics line = lineMetrics(legend.font());
    const int asc = line.ascent;
    if (B > 0)
        paintFrame(p, legend.foregroundColor(), legend.backgroundColor(), W, H, B);
    // Pen and brush are set after the frame, since paintFrame leaves its own pen behind.
    p.setFont(legend.font());
    p.setPen(legend.foregroundColor());
    p.setBrush(Qt::NoBrush);
    if (!legend.title().isEmpty())
        p.drawText(titleBox(legend, B, line).topLeft() + QPoint(0, asc), legend.title());
    switch (legend.kind()) {
    case PaintRegion: paintRegion(p, legend, B, B, asc); break;
    case PaintVector: paintVector(p, legend, B, B, asc); break;
    case PaintContinuous:
    case PaintBanded:
        // A legend of a contour kind that is not a CContourLegendObject gets only its background,
        // frame and title.
        if (auto* contour = dynamic_cast<const CContourLegendObject*>(&legend))
            paintContour(p, *contour, contourKey(*contour, B, line));
        break;
    default: break;
    }
    // The painter must let go of the image before it is returned.
    p.end();
    return image;
}

// Relative to the top left of the painted image, with the border clamped as in paintLegendImage.
QRect legendTitleBox(const CLegendCore& legend, int borderWidth)
{
    return titleBox(legend, std::max(borderWidth, 0), lineMetrics(legend.font()));
}

ContourKeyLayout layOutContourKey(const CContourLegendObject& legend, int borderWidth)
{
    return contourKey(legend, std::max(borderWidth, 0), lineMetrics(legend.font()));
}

// Gives the lower left corner of the whole image, border included, in viewport pixels with y
// upwards. Returns false and leaves corner untouched for a position without a place, such as
// LegendOff.
bool legendRectangleCorner(const CLegendCore& legend, int Vw, int Vh, int B, QPointF& corner)
{
    const int W = legend.width();
    const int H = legend.height();
    const auto origin = legend.origin();
    const auto offset = legend.offset();
    // A floating legend is placed by fractions of the viewport, and its position is ignored.
    // Subtracting B puts the content's corner, not the border's, on that point.
    if (legend.constraint() == LegendFloating) {
        corner = QPointF(float((origin.first + offset.first) * Vw - B), float((origin.second + offset.second) * Vh - B));
        return true;
    }
    const int mx = legend.horizontalOffset();
    const int my = legend.verticalOffset();
    int x = 0;
    int y = 0;
    switch (legend.position()) {
    case LegendTopLeft: x = mx + B, y = Vh - H - my - B; break;
    case LegendMiddleLeft: x = mx + B, y = (Vh - H) / 2; break;
    case LegendBottomLeft: x = mx + B, y = my + B; break;
    case LegendBottomRight: x = Vw - W - mx - B, y = my + B; break;
    case LegendMiddleRight: x = Vw - W - mx - B, y = (Vh - H) / 2; break;
    case LegendTopRight: x = Vw - W - mx - B, y = Vh - H - my - B; break;
    default: return false;
    }
    // Taking B off again makes the margins count from the border's outer edge. At the top left, Vh
    // = 600, H = 100, my = 10 and B = 2 give y = 488 and a corner at 486; the image is 104 high
    // and ends at 590, 10 below the top.
    corner = QPointF(float(Vw * offset.first + x - B), float(Vh * offset.second + y - B));
    return true;
}

LegendPicture::LegendPicture(QOpenGLFunctions_2_0*) : vertexBuffer(QOpenGLBuffer::VertexBuffer) {}

LegendPicture::~LegendPicture()
{
    delete texture;
    vertexArray.destroy();
    vertexBuffer.destroy();
}

CRenderLegends::CRenderLegends(QOpenGLFunctions_2_0* functions) : gl(functions) {}

CRenderLegends::~CRenderLegends() { Destroy(); }

bool CRenderLegends::isEmpty() const
{
    for (const LegendPicture* q : mQuads)
        if (q)
            return false;
    return true;
}

void CRenderLegends::DeleteQuad(int slot)
{
    if (slot >= 0 && slot < kSlotCount)
        deleteQuad(mQuads[size_t(slot)]);
}

void CRenderLegends::Destroy()
{
    for (LegendPicture*& q : mQuads)
        deleteQuad(q);
}

const LegendPicture* CRenderLegends::quad(int slot) const
{
    return slot >= 0 && slot < kSlotCount ? mQuads[size_t(slot)] : nullptr;
}

// Each early return leaves the slot's present picture in place, so removing a legend from view
// takes DeleteQuad or Destroy. A null object fails the cast and is refused too.
void CRenderLegends::Build(int slot, CObjectLegend* object, int width, int height)
{
    auto* legend = dynamic_cast<CLegendCore*>(object);
    if (slot < 0 || slot >= kSlotCount || !legend || legend->hidden() || !legend->available() ||
        legend->position() == LegendOff)
        return;
    const int B = std::max(legendBorderWidth(), 0);
    QPointF corner;
    if (!legendRectangleCorner(*legend, width, height, B, corner))
        return;
    DeleteQuad(slot);
    auto* q = new LegendPicture(gl);
    mQuads[size_t(slot)] = q;
    q->image = paintLegendImage(*legend, B, legendBackgroundType());
    q->texture = new QOpenGLTexture(q->image, QOpenGLTexture::DontGenerateMipMaps);
    // Nearest filtering keeps text and one-pixel lines from being blended with their neighbours.
    q->texture->setMinificationFilter(QOpenGLTexture::Nearest);
    q->texture->setMagnificationFilter(QOpenGLTexture::Nearest);

    const float X = float(corner.x());
    const float Y = float(corner.y());
    const float Wi = float(q->image.width());
    const float Hi = float(q->image.height());
    // The image's first row is its top and lies at t = 0, so the upper vertices get t = 0 and the
    // lower ones t = 1. The order lower left, lower right, upper left, upper right makes a
    // counter-clockwise strip, which Draw's face culling keeps under GL's default winding.
    const float v[kQuadVertices * kFloatsPerVertex] = {X,      Y,      0.0f, 1.0f, X + Wi, Y,      1.0f, 1.0f,
                                                       X,      Y + Hi, 0.0f, 0.0f, X + Wi, Y + Hi, 1.0f, 0.0f};
    std::copy(std::begin(v), std::end(v), q->vertices);
    q->vertexBuffer.create();
    q->vertexBuffer.bind();
    q->vertexBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    q->vertexBuffer.allocate(q->vertices, int(sizeof(q->vertices)));
    q->vertexBuffer.release();
    q->vertexArray.create();
    q->vertexArray.bind();
    // The buffer must be bound when the attribute pointers are set, as the vertex array records it
    // with them; the array is released first so that unbinding the buffer stays outside it.
    q->vertexBuffer.bind();
    gl->glEnableVertexAttribArray(0);
    gl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_TRUE, kVertexStride, reinterpret_cast<const void*>(0));
    gl->glEnableVertexAttribArray(3);
    gl->glVertexAttribPointer(3, 2, GL_FLOAT, GL_TRUE, kVertexStride,
                              reinterpret_cast<const void*>(2 * sizeof(float)));
    q->vertexArray.release();
    q->vertexBuffer.release();
}

// Binds no shader program itself, so the caller must have one in use that reads position from
// attribute 0, texture coordinates from attribute 3 and the image from kTextureUnit.
void CRenderLegends::Draw(Zp5d::CShaderProgram*)
{
    if (isEmpty())
        return;
    gl->glPolygonMode(GL_FRONT, GL_FILL);
    // QOpenGLTexture uploads a QImage with straight alpha, which is what this blend function
    // expects.
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glEnable(GL_BLEND);
    gl->glEnable(GL_CULL_FACE);
    // Legends cover the scene whatever its depth. None of these states is restored here, so later
    // drawing that needs depth testing must enable it again.
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_POLYGON_OFFSET_FILL);
    for (LegendPicture* q : mQuads) {
        if (!q)
            continue;
        q->vertexArray.bind();
        // ResetTextureUnit puts the previously active texture unit back after the call.
        q->texture->bind(uint(kTextureUnit), QOpenGLTexture::ResetTextureUnit);
        gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, kQuadVertices);
        q->texture->release(uint(kTextureUnit), QOpenGLTexture::ResetTextureUnit);
        q->vertexArray.release();
    }
}

// The caller owns the returned renderer.
LegendRenderer* makeLegendRenderer(QOpenGLFunctions_2_0* gl) { return new CRenderLegends(gl); }

} // namespace Zp3d
