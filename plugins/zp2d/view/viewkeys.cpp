// Keys of the 2D view: bias and region information, grid and snap toggles,
// point information, file information, spot heights, tags on standard
// output, the cutline tool's keys, the help dialog and panning.

#include <zp2d/view/viewkeys.h>

#include <zp2d/view/keyboardshortcutsdlg.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/rsmmodel.h>
#include <zp2d/qtzpktf/statictables.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/views/viewrun.h>
#include <framework/journal/journal.h>
#include <framework/settings/settings.h>

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <framework/settings/general.h>
#include <framework/settings/viewprefs.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace Zp2d {

namespace {

// Pan step divisors by "/Tools/PannerJump"; Shift uses the last.
constexpr int kPanDivisors[] = {1, 2, 4, 8, 16};
// Also the upper clamp in pan, so it has to stay the index of the last divisor when the table
// changes.
constexpr int kShiftPanJump = 4;
// Bias lines are added while the text is shorter than this.
constexpr int kBiasTextLimit = 1024;
// Quantity ids that B leaves out: user functions and user data.
constexpr int kUserFunctionFirst = 5001;
// Both ends of these ranges belong to them: 5199 is still a user function, 5200 already user data.
constexpr int kUserFunctionLast = 5199;
constexpr int kUserDataFirst = 5200;
constexpr int kUserDataLast = 5219;

// Spot-height labels of level i sit at row i mod 4: device offset from the
// cursor (y down) and the text's anchor.
struct SpotPlacement {
    int dx;
    int dy;
    // Goes unchanged into the label's align.
    int anchor;
};
// Counterclockwise from the upper left: up-left, down-left, down-right, up-right. A fifth level (i
// = 4) is back at row 0, on top of the first level's label.
constexpr SpotPlacement kSpotPlacements[] = {{-20, -20, 3}, {-20, 20, 5}, {20, 20, 2}, {20, -20, 0}};
constexpr int kSpotLabelSize = 1; // medium

// Tests the id itself first; an id from kFirstUserQuantityId on is then judged by the base
// quantity it was registered with. An id that is not registered stays in the list.
bool leftOutOfBias(int id)
{
    auto excluded = [](int q) {
        return (q >= kUserFunctionFirst && q <= kUserFunctionLast) || (q >= kUserDataFirst && q <= kUserDataLast);
    };
    if (excluded(id))
        return true;
    if (id >= kFirstUserQuantityId) {
        int base = -1;
        // Of the user function ids the base is compared with the first alone, while user data
        // bases count as a whole range.
        if (ktf_registeredquantity(id, &base, nullptr))
            return base == kUserFunctionFirst || (base >= kUserDataFirst && base <= kUserDataLast);
    }
    return false;
}

void inform(const QString& text)
{
    messageBox(BoxInformation, QCoreApplication::translate("View", "Zephrane Information"), text);
}

} // namespace

// An empty result means the slot has no data or no tables, and the B key then reports that there
// is no bias info. Once there are tables the heading comes back at least, even if no value can
// follow it.
QString biasInfoText(int slot, int biasSet, int level)
{
    KTFStructure* data = ktf_slot(slot);
    if (!data || data->tables.empty())
        return QString();
    QString text = QCoreApplication::translate("View", "Bias Info, Level %1:\n\n").arg(level + 1);
    // A bias-set index outside the slot's list has nothing to show.
    if (biasSet < 0 || size_t(biasSet) >= data->tables.size() || !data->tables[size_t(biasSet)])
        return text;
    const BiasSet& b = *data->tables[size_t(biasSet)];
    // With more than one row a column has no single bias value, so the heading stands alone.
    if (b.rowCount != 1)
        return text;
    for (int id : b.columnIds) {
        if (leftOutOfBias(id))
            continue;
        // Tested before a line is added, so lines stay whole and the text may pass the limit by
        // one: at 1020 characters another full line still goes in.
        if (text.size() >= kBiasTextLimit)
            break;
        ElectricalInfo info;
        info.id = id;
        info.resolve(ById);
        const QString value = QString::number(b.value(id, 0), 'g', 6);
        // Three dashes stand for a quantity without units; they are not shown. Name and value go
        // in through one arg call, so a "%2" inside a name is not taken for a placeholder.
        if (info.units == QLatin1String("---"))
            text += QStringLiteral("%1 = %2\n").arg(info.name, value);
        else
            text += QStringLiteral("%1 = %2 %3\n").arg(info.name, value, tildeCodesToText(info.units));
    }
    return text;
}

// Goes from the point to its triangle, from there to the region index and on to the region's
// record; a step that finds nothing ends with an empty text, on which the R key shows no box.
QString regionInfoText(int slot, QPointF world)
{
    KTFStructure* data = ktf_slot(slot);
    if (!data)
        return QString();
    const int t = ktf_findtriangle(slot, KTFPoint{world.x(), world.y()});
    if (t < 0 || size_t(t) >= data->triangles.size())
        return QString();
    const int r = data->triangles[size_t(t)].region;
    // A region index outside the slot's regions has no record to show.
    const KTFRegion* region = ktf_region(data, r);
    if (!region)
        return QString();
    MaterialInfo material;
    material.id = region->material;
    material.resolve(ById);
    QString text = QCoreApplication::translate("View", "Region Number: %1\n\nMaterial: %2\n").arg(r + 1).arg(material.name);
    // Ids and values are parallel lists; the shorter one sets the count, so neither is read past
    // its end.
    const size_t n = std::min(region->parameterIds.size(), region->parameters.size());
    for (size_t i = 0; i < n; ++i) {
        RegionParamInfo info;
        info.id = region->parameterIds[i];
        info.resolve();
        const KTFParameter& value = region->parameters[i];
        // The kind of the parameter tells which field holds its value; a kind that is neither real
        // nor text is shown as an integer.
        QString shown;
        if (info.kind == RegionParamReal)
            shown = QString::number(value.value, 'g', 6);
        else if (info.kind == RegionParamText)
            shown = value.text;
        else
            shown = QString::number(value.intValue);
        text += QStringLiteral("%1: %2\n").arg(info.name, shown);
    }
    return text;
}

// The data set's integer tag is the number its file's header carries.
void writeLevelTags(const Plot& plot, std::FILE* out)
{
    // levelCount and the vector's size are both checked, as the count alone does not prove that
    // the entry exists. A level whose slot has no data still gets its line, with tag 0.
    for (int i = 0; i < plot.levelCount && size_t(i) < plot.levels.size(); ++i) {
        const KTFStructure* data = ktf_slot(plot.levels[size_t(i)].slot);
        std::fprintf(out, "Tag on level %d = %d\n", i + 1, data ? data->headerNumber : 0);
    }
    // Standard output is buffered when it goes to a pipe or file; without the flush a reader there
    // would wait for the lines.
    std::fflush(out);
}

// A key event carries no position, so the R and V keys ask for the global cursor and map it into
// the view.
QPoint View::cursorInView() const
{
    return mapFromGlobal(cursorPosition());
}

// Evaluates each level's model at the point under the cursor and leaves one label per level in the
// plot, with the text set off from the point so that the first four do not cover one another.
void View::addSpotHeights(QPoint device)
{
    Plot* p = plot();
    if (!p || p->type != PlotTypeRsm)
        return;
    QPointF world;
    grf_deviceToWorld(device, &world, *p, 2, -1, false);
    const QString xName = p->display.rsm.twoD.xName;
    const QString yName = p->display.rsm.twoD.yName;
    const bool logScale = p->display.rsm.zLog != 0;
    // The application's value goes before the general setting; it stands in where a logarithm does
    // not exist.
    const double logZero = m_app ? m_app->logZero : Zp5d::Settings::CGeneral::instance().logZero().value();
    Zp5d::Settings::CProperties* properties = Zp5d::Settings::CProperties::instance();
    const QColor colour = properties ? properties->foregroundColor().value() : QColor(Qt::black);
    for (int i = 0; i < p->levelCount && size_t(i) < p->levels.size(); ++i) {
        const SpotPlacement& at = kSpotPlacements[i % 4];
        const KTFRsm* model = rsmLevelModel(*p, i);
        // A level without a model gets -1 and an empty name. On a log scale that -1 becomes
        // logZero below, like any other value that is not positive; 1000 becomes 3.
        double value = model ? ktfrsm_evalpair(*model, xName, world.x(), yName, world.y()) : -1.0;
        QString text;
        const QString name = model ? model->outputName : QString();
        if (logScale) {
            value = value > 0.0 ? std::log10(value) : logZero;
            text = QStringLiteral(" Log %1 = %2").arg(name, QString::number(value, 'g', 6));
        } else {
            text = QStringLiteral(" %1 = %2").arg(name, QString::number(value, 'g', 6));
        }
        QPointF textPoint;
        // The offset is added in pixels and the sum then converted, as the label keeps both its
        // ends in world coordinates. Adding 20 to the world point would give a distance that
        // depends on the scale.
        grf_deviceToWorld(device + QPoint(at.dx, at.dy), &textPoint, *p, 2, -1, false);
        ZPLabel label;
        label.text = text;
        label.colour = colour;
        label.flag = false;
        label.scale = kSpotLabelSize;
        label.rotation = 0;
        label.visible = true;
        label.fromX = textPoint.x();
        label.fromY = textPoint.y();
        label.toX = world.x();
        label.toY = world.y();
        label.index = -1;
        label.align = at.anchor;
        p->addLabel(label);
    }
    refresh();
}

// False at the full view, that is offset 0 and factor 1 on both axes, and without a plot. The
// comparison is exact, so the slightest zoom or offset allows panning.
bool View::canPan() const
{
    const Plot* p = plot();
    return p && !(p->zoomOffset.x == 0.0 && p->zoomOffset.y == 0.0 && p->zoomFactor.x == 1.0 && p->zoomFactor.y == 1.0);
}

// Moves the zoom offset by a fraction of the visible extent, rounded to whole pixels, and records
// the move as one named step while the journal is recording.
void View::pan(int direction, Qt::KeyboardModifiers modifiers)
{
    Plot* p = plot();
    if (!p)
        return;
    int jump = (modifiers & Qt::ShiftModifier) ? kShiftPanJump : Zp5d::Settings::CTools::instance().pannerJump().value();
    // Keeps a setting outside the table from indexing past it: 9 becomes 4, -1 becomes 0.
    jump = std::clamp(jump, 0, kShiftPanJump);
    // Jump 2 gives the divisor 4; at a zoom factor of 2 the step is then 1 / (2 * 4) = 0.125.
    const double q = kPanDivisors[jump];
    double dx = 0.0;
    double dy = 0.0;
    // Holds the untranslated text, marked for the translation tools; it is translated when the
    // step is committed.
    const char* label = nullptr;
    switch (direction) {
    case PanUp:
        dy = -1.0 / (p->zoomFactor.y * q);
        label = QT_TRANSLATE_NOOP("Undo", "Pan Up");
        break;
    case PanLeft:
        dx = -1.0 / (p->zoomFactor.x * q);
        label = QT_TRANSLATE_NOOP("Undo", "Pan Left");
        break;
    case PanDown:
        dy = 1.0 / (p->zoomFactor.y * q);
        label = QT_TRANSLATE_NOOP("Undo", "Pan Down");
        break;
    case PanRight:
        dx = 1.0 / (p->zoomFactor.x * q);
        label = QT_TRANSLATE_NOOP("Undo", "Pan Right");
        break;
    default:
        // Leaves before the transaction scope is opened, so an unknown direction touches neither
        // plot nor journal.
        return;
    }
    // A whole number of the plot's pixels, the nearest to the step: the
    // bands already drawn then move with the view, and only the strip it
    // uncovers is drawn anew.
    {
        const GrfMapping mapping(*p, 0, 0);
        auto whole = [](double step, int pixels, double zoom) {
            const double perUnit = double(pixels) * zoom;
            // Written as a negation so that NaN is caught along with zero and negative sizes; the
            // step then stays as it is.
            if (!(perUnit > 0.0) || !std::isfinite(perUnit) || step == 0.0)
                return step;
            // With 803 pixels and zoom 2, perUnit is 1606: a step of 0.125 is 200.75 pixels,
            // rounds to 201 and comes back as about 0.12516.
            const double shift = std::round(step * perUnit);
            // A step below half a pixel would round to nothing and the key would seem dead, so the
            // unrounded step is kept.
            return shift == 0.0 || !std::isfinite(shift) ? step : shift / perUnit;
        };
        dx = whole(dx, mapping.width, mapping.zoomX);
        dy = whole(dy, mapping.height, mapping.zoomY);
    }
    // The sign is turned after the rounding, which leaves the whole number of pixels as it is.
    if (p->isAxisReversed(1))
        dy = -dy;
    if (p->isAxisReversed(0))
        dx = -dx;
    Zp5d::Journal::CJournal* j = journal();
    // Opened before setZoom, so that the change falls inside the scope and the commit below can
    // give it its name.
    Zp5d::Journal::CTransactionScope scope(j);
    // The repaint the refresh asks for transforms the data anew: done here
    // too, a pan of a large mesh would transform every point twice.
    p->setZoom(XYPair{p->zoomOffset.x + dx, p->zoomOffset.y + dy}, p->zoomFactor);
    if (j && j->isRecording())
        j->commitTransaction(QCoreApplication::translate("Undo", label));
    refreshMoved();
}

// Most keys act on this view's own plot; the arrows act on the selected 2D views instead. A key
// without a case is ignored, which lets Qt offer it to the parent widget.
void View::keyPressEvent(QKeyEvent* event)
{
    std::vector<Zp5d::CView*> selected;
    if (viewManager())
        viewManager()->selectedViews(selected, Zp5d::ViewType2D);
    Plot* p = plot();
    switch (event->key()) {
    case Qt::Key_B:
        if (p && p->type == PlotTypeMesh) {
            for (int i = 0; i < p->levelCount && size_t(i) < p->levels.size(); ++i) {
                const PlotLevel& level = p->levels[size_t(i)];
                const QString text = biasInfoText(level.slot, level.biasSet, i);
                if (text.isEmpty())
                    inform(QCoreApplication::translate("View", "No bias info for level %1").arg(i + 1));
                else
                    inform(text);
            }
        }
        return;
    case Qt::Key_G:
        // Rides in the open transaction: the next committed step takes it.
        if (p) {
            p->setFlagBits(0, GeneralGrid, !(p->flags[0] & GeneralGrid));
            refresh();
        }
        event->accept();
        return;
    case Qt::Key_H: {
        const ViewShell& shell = viewShell();
        // The shell's mainWidget may be unset; the dialog then has no parent.
        KeyboardShortcutsDlg dialog(shell.mainWidget ? shell.mainWidget() : nullptr);
        Zp5d::runDialogOverView(this, &dialog);
        return;
    }
    case Qt::Key_I:
        if (p && p->type != PlotTypeMesh) {
            if (event->modifiers() & Qt::ShiftModifier)
                showAllPointsInfo = !showAllPointsInfo;
            else
                showNearestPointInfo = !showNearestPointInfo;
            refresh();
        }
        return;
    case Qt::Key_J: {
        std::vector<QWidget*> pages;
        fileInfoPages(pages);
        if (viewManager()) {
            // The dialog belongs to this handler and is deleted when the block ends, after it has
            // run.
            std::unique_ptr<QDialog> dialog(viewManager()->createFileInfoDialog(pages, 0));
            if (dialog)
                Zp5d::runDialogOverView(this, dialog.get());
        }
        return;
    }
    case Qt::Key_R:
        if (p && !p->levels.empty()) {
            QPointF world;
            grf_deviceToWorld(cursorInView(), &world, *p, 2, -1, false);
            // The first level's mesh alone is asked, even when the plot has several.
            const QString text = regionInfoText(p->levels.front().slot, world);
            if (!text.isEmpty())
                inform(text);
        }
        return;
    case Qt::Key_T: {
        ToolMgr* tools = ToolMgr::instance();
        ToolBase* cutline = tools ? tools->toolOf(ToolCutline) : nullptr;
        // The cutline tool has first claim on T; the tags are written when there is no such tool
        // or it does not take the key.
        if (cutline && cutline->toolKey(Qt::Key_T)) {
            event->accept();
            return;
        }
        if (p)
            writeLevelTags(*p, stdout);
        return;
    }
    case Qt::Key_V:
        if (p && p->type == PlotTypeRsm && p->display.rsm.mode == 1)
            addSpotHeights(cursorInView());
        return;
    case Qt::Key_S: {
        auto& snap = Zp5d::Settings::C1D2DPlot::instance().snapMode();
        // Any value but 0 counts as on and goes to 0. It is an application-wide setting, not one
        // of this view.
        snap.setValue(snap.value() == 0 ? 1 : 0);
        updateSnapStatus();
        return;
    }
    case Qt::Key_Return: {
        ToolMgr* tools = ToolMgr::instance();
        if (ToolBase* cutline = tools ? tools->toolOf(ToolCutline) : nullptr)
            cutline->toolKey(Qt::Key_Return);
        event->accept();
        return;
    }
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Right: {
        const int direction = event->key() == Qt::Key_Up     ? PanUp
                              : event->key() == Qt::Key_Left ? PanLeft
                              : event->key() == Qt::Key_Down ? PanDown
                                                             : PanRight;
        // Each view works out its own step from its own zoom factors, so the same key may move two
        // views by different amounts. Views at full view stay put.
        for (Zp5d::CView* each : selected) {
            auto* view = dynamic_cast<View*>(each);
            // A selected view without a plot is skipped.
            if (view && view->plot() && view->canPan())
                view->pan(direction, event->modifiers());
        }
        event->accept();
        return;
    }
    default:
        event->ignore();
        return;
    }
}

} // namespace Zp2d
