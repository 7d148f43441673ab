// zp2d-viewtool's Poisson command: the Poisson tool on a cut of a structure.
//   zp2d-viewtool poisson FILE --cut X0,Y0:X1,Y1 [--bias ROW=V]... [--temperature K]
//                 [--work-function EV] [--mobility] [--soi] [--show NAME]... [--png OUT]
// Cuts the structure through the cutline tool, opens the Poisson tool on the
// cut's view, sets the biases (rows from 1, through Update) and the options
// (through the options panel; --show replaces the plotted quantities), solves
// and prints the layers, the quantities the cut gained with their values in
// the middle of each layer, and what the view's image shows of the overlay.

#include <tools/zp2d-viewtool/session.h>

#include <zp2d/view/tools/cutlinedlg.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/tools/poissondlg.h>
#include <zp2d/view/tools/poissonext.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/view/view2d.h>

#include <framework/views/actionid.h>

#include <framework/errors/imagesave.h>

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Plays a user's session with the cutline and Poisson dialogs by filling in their widgets and
// clicking their buttons, then reports what changed. commandPoisson walks the arguments twice:
// first for the cut, because the Poisson dialog needs the cut's view, then for settings to enter
// in that dialog. The structure in the cut's slot links the steps, since its quantity ids are
// compared before and after solving. Finally, reportOverlay repaints the view with and without
// layer markers and compares the pixels.
void out(const QString& text)
{
    std::printf("%s\n", text.toUtf8().constData());
}

int usage()
{
    std::fprintf(stderr, "usage: zp2d-viewtool poisson FILE --cut X0,Y0:X1,Y1 [--bias ROW=V]... [--temperature K] "
                         "[--work-function EV] [--mobility] [--soi] [--show NAME]... [--png OUT]\n");
    return 2;
}

// Succeeds only for exactly two parts that both parse as numbers. The point may still be written
// when one of them fails, so callers must go by the result and not by the point.
bool parsePoint(const QString& text, QPointF& point)
{
    const QStringList xy = text.split(QLatin1Char(','));
    bool a = false;
    bool b = false;
    if (xy.size() == 2)
        point = QPointF(xy[0].toDouble(&a), xy[1].toDouble(&b));
    return a && b;
}

QString quantityName(int code)
{
    ImpurityInfo info;
    info.id = code;
    info.resolve(ById);
    return info.name;
}

// The refresh and render come first so that the returned image reflects the current state, such as
// a markersValid flag changed just before the call.
QImage painted(Zp2d::View* view)
{
    view->refresh();
    view->render();
    return view->paintImage();
}

// Only the horizontal result is returned; the world y of zero is there to complete the point.
int deviceX(const Zp2d::Plot& plot, double x)
{
    QPoint d;
    grf_worldToDevicePoint(QPointF(x, 0.0), &d, plot, 2);
    return d.x();
}

// The first-record value of a quantity at the point nearest to x.
double valueAt(const KTFStructure& s, int column, double x)
{
    size_t best = 0;
    // The strict comparison keeps the first of equally near points: with points at 0.25 and 0.75,
    // an x of 0.5 picks 0.25.
    for (size_t p = 0; p < s.points.size(); ++p)
        if (std::abs(s.points[p].x - x) < std::abs(s.points[best].x - x))
            best = p;
    const auto& records = s.nodeValues[best];
    return records.empty() || size_t(column) >= records.front().values.size() ? 0.0 : records.front().values[size_t(column)];
}

// Measures the overlay from pixels instead of trusting the dialog's state: it takes one image with
// the markers and one without, then looks for differences in the columns where layer bounds should
// be and at one point of the arrow.
void reportOverlay(Zp2d::View* view, Zp2d::PoissonDlg& dialog)
{
    const QImage image = painted(view);
    const bool valid = dialog.markersValid;
    // Clearing the flag gives an image without the overlay for comparison. The flag is then
    // restored and the view painted again, so that later steps see the view as it was.
    dialog.markersValid = false;
    const QImage plain = painted(view);
    dialog.markersValid = valid;
    painted(view);
    const Zp2d::Plot& plot = *view->plot();
    const Zp2d::Plot::Area a = plot.plotArea();
    int full = 0;
    int bounds = 0;
    for (int i = 0; i < dialog.markerCount; ++i) {
        for (double x : {dialog.markers[size_t(i)].start, dialog.markers[size_t(i)].end}) {
            const int dx = deviceX(plot, x);
            // Bounds outside the plot area, for example after a zoom, count neither as expected
            // nor as drawn.
            if (dx < a.left || dx > a.right)
                continue;
            ++bounds;
            int changed = 0;
            // A pixel also counts when it is black in the marked image, because a black line over
            // something already black makes no difference between the two images.
            for (int y = a.top; y <= a.bottom; ++y)
                changed += image.pixel(dx, y) != plain.pixel(dx, y) || image.pixel(dx, y) == qRgb(0, 0, 0);
            // Nine tenths of the height is enough for a bound to count as drawn. With top 50 and
            // bottom 450 the limit is 360 of the 401 rows tested.
            full += changed >= (a.bottom - a.top) * 9 / 10;
        }
    }
    // The clamp keeps the index inside the marker array even when no marker is current, as with
    // -1. The printed layer number still comes from the unclamped value.
    const Zp2d::PoissonMarker& m = dialog.markers[size_t(std::clamp(dialog.currentMarker, 0, Zp2d::kMaxPoissonMarkers - 1))];
    const int tx = deviceX(plot, (m.start + m.end) / 2);
    // Picks a row in the lower part of the area, scaled to its height. With top 50 and bottom 469
    // it is 376 + 3 * 6 = 394.
    const int ty = (4 * a.bottom + 4) / 5 + 3 * ((a.bottom - a.top + 1) / 70);
    // Expects the arrow to have inverted the red channel of what lies beneath, so white 0xffffff
    // should read 0x00ffff. The masks drop the alpha byte, and the range test on tx comes first so
    // that no pixel beyond the sides of the area is read.
    const bool arrow = tx >= a.left && tx <= a.right && (image.pixel(tx, ty) & 0xffffff) == ((plain.pixel(tx, ty) ^ 0xff0000) & 0xffffff);
    out(QStringLiteral("overlay: %1 of %2 layer bounds drawn over the area's height, arrow under layer %3: %4")
            .arg(full).arg(bounds).arg(dialog.currentMarker + 1).arg(arrow ? "yes" : "no"));
}

int commandPoisson(const QStringList& args)
{
    if (args.isEmpty())
        return usage();
    QPointF from;
    QPointF to;
    bool haveCut = false;
    // Starts at 1 because the first argument is the file. When --cut is repeated, the last one
    // decides, including whether the cut counts as valid.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--cut") && i + 1 < args.size()) {
            const QStringList ends = args[++i].split(QLatin1Char(':'));
            haveCut = ends.size() == 2 && parsePoint(ends[0], from) && parsePoint(ends[1], to);
        }
    }
    if (!haveCut)
        return usage();
    ViewSession session;
    Zp2d::View* mesh = session.load(args[0], 800, 600);
    if (!mesh) {
        std::fprintf(stderr, "cannot open %s\n", args[0].toLocal8Bit().constData());
        return 1;
    }
    mesh->setSelected(true);
    mesh->triggerAction(Zp5d::ActionIds::ToolsCutLine, true);
    Zp2d::ToolMgr* tools = Zp2d::ToolMgr::instance();
    auto* cutline = tools ? dynamic_cast<Zp2d::CutlineDlg*>(tools->dialog(Zp2d::ToolCutline)) : nullptr;
    if (!cutline)
        return 1;
    cutline->makeSingleCut(from, to, true);
    auto* view = dynamic_cast<Zp2d::View*>(session.manager.list.back());
    // If the cut added no view, the last one in the list is still the mesh view, which is why the
    // two are compared.
    if (!view || view == mesh || !view->plot()) {
        std::fprintf(stderr, "the cut misses the structure\n");
        return 1;
    }
    // The cut's view gets its plot after it was made: size both together.
    view->resize(mesh->width(), mesh->height());
    // The slot number is kept, not a pointer, and the structure is looked up again after solving.
    const int slot = view->plot()->levels.front().slot;
    out(QStringLiteral("cut: %1 points from (%2, %3) to (%4, %5)")
            .arg(ktf_slot(slot)->pointCount).arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()));
    view->triggerAction(Zp5d::ActionIds::ToolsPoissonSolver, true);
    auto* dialog = dynamic_cast<Zp2d::PoissonDlg*>(tools->dialog(Zp2d::ToolPoisson));
    // The dialog alone is not enough: the tool manager must also have the Poisson tool as its
    // current kind.
    if (!dialog || tools->kind != Zp2d::ToolPoisson)
        return 1;
    out(QStringLiteral("layers: %1, matching the solver: %2").arg(dialog->markerCount).arg(dialog->markersValid ? "yes" : "no"));

    Zp2d::PoissonExt* panel = dialog->panel();
    bool options = false;
    QStringList shown;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // value() gives an empty string past the end, so an option without its value does not read
        // outside the list.
        const QString next = args.value(i + 1);
        if (a == QLatin1String("--cut")) {
            ++i;
        } else if (a == QLatin1String("--bias")) {
            // For "2=0.5" this selects list row 1, enters 0.5 and clicks Update before the next
            // argument is handled, so several biases are applied one after another.
            dialog->mpList->setCurrentRow(next.section(QLatin1Char('='), 0, 0).toInt() - 1);
            dialog->mpBias->setText(next.section(QLatin1Char('='), 1));
            dialog->mpUpdate->click();
            ++i;
        } else if (a == QLatin1String("--temperature") || a == QLatin1String("--work-function")) {
            // The options flag limits Setup to one click, however many options are given. It also
            // tells the code after the loop that Apply is needed.
            if (!options)
                dialog->mpSetup->click();
            options = true;
            const bool t = a == QLatin1String("--temperature");
            (t ? panel->mpTempSpecify : panel->mpWorkSpecify)->click();
            (t ? panel->mpTemp : panel->mpWork)->setText(next);
            ++i;
        } else if (a == QLatin1String("--mobility") || a == QLatin1String("--soi")) {
            if (!options)
                dialog->mpSetup->click();
            options = true;
            (a == QLatin1String("--soi") ? panel->mpSoiTrue : panel->mpMobilityOn)->click();
        } else if (a == QLatin1String("--show")) {
            if (!options)
                dialog->mpSetup->click();
            options = true;
            // Names are only collected here, because the selection is set as a whole once all of
            // them are known.
            shown << next;
            ++i;
        } else if (a == QLatin1String("--png")) {
            // Only skipped here with its value; the image is written at the very end, after
            // solving.
            ++i;
        } else {
            return usage();
        }
    }
    if (!shown.isEmpty()) {
        // Visits every item, so quantities not named are deselected. A name must equal the item's
        // text exactly; without --show the panel's selection is left alone.
        for (int k = 0; k < panel->mpQuantities->count(); ++k)
            panel->mpQuantities->item(k)->setSelected(shown.contains(panel->mpQuantities->item(k)->text()));
    }
    if (options)
        panel->mpApply->click();
    for (int k = 0; k < dialog->mpList->count(); ++k) {
        const Zp2d::PoissonMarker& m = dialog->markers[size_t(k)];
        out(QStringLiteral("  \"%1\"  %2 .. %3 um").arg(dialog->mpList->item(k)->text()).arg(m.start).arg(m.end));
    }
    out(QStringLiteral("options: flags %1, temperature %2 K, work function %3 eV")
            .arg(dialog->optionFlags).arg(dialog->temperature).arg(dialog->workFunction));

    // This has to be a copy: a reference would follow the structure's own list and could not show
    // what solving added.
    const std::vector<int> before = ktf_slot(slot)->quantityIds;
    dialog->mpSolve->click();
    const KTFStructure& cut = *ktf_slot(slot);
    QStringList added;
    for (int code : cut.quantityIds)
        if (std::find(before.begin(), before.end(), code) == before.end())
            added << quantityName(code);
    // Success is judged by new quantity ids alone, so a run that adds none prints "no".
    out(QStringLiteral("solved: %1").arg(added.isEmpty() ? QStringLiteral("no") : QStringLiteral("yes")));
    out(QStringLiteral("new quantities of the cut: %1").arg(added.join(QStringLiteral(", "))));
    QStringList plotted;
    for (int code : view->plot()->display.xsection.quantities)
        plotted << quantityName(code);
    out(QStringLiteral("plotted: %1").arg(plotted.join(QStringLiteral(", "))));
    // The condition on added skips the whole layer listing when solving brought nothing new.
    for (int k = 0; k < dialog->markerCount && !added.isEmpty(); ++k) {
        const Zp2d::PoissonMarker& m = dialog->markers[size_t(k)];
        const double x = (m.start + m.end) / 2;
        QStringList values;
        for (int code : {100, 6, 7, 111, 112, 103}) {
            // The position of the code in the id list is also the column of its value in each
            // record. Codes the cut lacks are left out of the line.
            const auto it = std::find(cut.quantityIds.begin(), cut.quantityIds.end(), code);
            if (it != cut.quantityIds.end())
                values << QStringLiteral("%1 %2").arg(quantityName(code)).arg(valueAt(cut, int(it - cut.quantityIds.begin()), x), 0, 'g', 4);
        }
        out(QStringLiteral("  layer %1 at %2 um: %3").arg(k + 1).arg(x).arg(values.join(QStringLiteral(", "))));
    }
    reportOverlay(view, *dialog);
    const int png = args.indexOf(QStringLiteral("--png"));
    if (png >= 0 && png + 1 < args.size() && !Zp5d::saveImageFileOrSay("zp2d-viewtool", painted(view), args[png + 1]))
        return 1;
    return 0;
}

} // namespace

// The poisson command; -1 when the command is another one.
int runPoissonCommand(QStringList args)
{
    // -1 cannot be confused with the exit statuses 0, 1 and 2 that the command itself returns.
    if (args.isEmpty() || args.first() != QLatin1String("poisson"))
        return -1;
    args.removeFirst();
    return commandPoisson(args);
}
