// Keys of the 2D view: bias information, grid and snap toggles, point
// information, tags on standard output, the help dialog and panning.

#include "keyboardshortcutsdlg.h"
#include "toolmgr.h"
#include "view2d.h"

#include <biasset.h>
#include <displayrecords.h>
#include <ktffile.h>
#include <ktfstructure.h>
#include <messagesink.h>
#include <plot.h>
#include <quantityinfo.h>
#include <utils.h>

#include <abstractviewmanager.h>
#include <journal.h>
#include <settings.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>

namespace Zp2d {

namespace {

// Pan step divisors by "/Tools/PannerJump"; Shift uses the last.
constexpr int kPanDivisors[] = {1, 2, 4, 8, 16};
constexpr int kShiftPanJump = 4;
// Bias lines are added while the text is shorter than this.
constexpr int kBiasTextLimit = 1024;
// Quantity ids that B leaves out: user functions and user data.
constexpr int kUserFunctionFirst = 5001;
constexpr int kUserFunctionLast = 5199;
constexpr int kUserDataFirst = 5200;
constexpr int kUserDataLast = 5219;

bool leftOutOfBias(int id)
{
    auto excluded = [](int q) {
        return (q >= kUserFunctionFirst && q <= kUserFunctionLast) || (q >= kUserDataFirst && q <= kUserDataLast);
    };
    if (excluded(id))
        return true;
    if (id >= kFirstUserQuantityId) {
        int base = -1;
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
    if (b.rowCount != 1)
        return text;
    for (int id : b.columnIds) {
        if (leftOutOfBias(id))
            continue;
        if (text.size() >= kBiasTextLimit)
            break;
        ElectricalInfo info;
        info.id = id;
        info.resolve(ById);
        const QString value = QString::number(b.value(id, 0), 'g', 6);
        if (info.units == QLatin1String("---"))
            text += QStringLiteral("%1 = %2\n").arg(info.name, value);
        else
            text += QStringLiteral("%1 = %2 %3\n").arg(info.name, value, tildeCodesToText(info.units));
    }
    return text;
}

bool View::canPan() const
{
    const Plot* p = plot();
    return p && !(p->zoomOffset.x == 0.0 && p->zoomOffset.y == 0.0 && p->zoomFactor.x == 1.0 && p->zoomFactor.y == 1.0);
}

void View::pan(int direction, Qt::KeyboardModifiers modifiers)
{
    Plot* p = plot();
    if (!p)
        return;
    int jump = (modifiers & Qt::ShiftModifier) ? kShiftPanJump : Zp5d::Settings::CTools::instance().pannerJump().value();
    jump = std::clamp(jump, 0, kShiftPanJump);
    const double q = kPanDivisors[jump];
    double dx = 0.0;
    double dy = 0.0;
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
        return;
    }
    if (p->isAxisReversed(1))
        dy = -dy;
    if (p->isAxisReversed(0))
        dx = -dx;
    Zp5d::Journal::CJournal* j = journal();
    Zp5d::Journal::CTransactionScope scope(j);
    p->setZoom(XYPair{p->zoomOffset.x + dx, p->zoomOffset.y + dy}, p->zoomFactor);
    if (p->type == PlotTypeXSection || p->type == PlotTypeMesh)
        p->transformLevels();
    else if (p->type == PlotTypeStats)
        p->transformStats();
    if (j && j->isRecording())
        j->commitTransaction(QCoreApplication::translate("Undo", label));
    refresh();
}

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
        KeyboardShortcutsDlg dialog(shell.mainWidget ? shell.mainWidget() : nullptr);
        if (shell.runDialog)
            shell.runDialog(&dialog);
        else
            dialog.exec();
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
    case Qt::Key_S: {
        auto& snap = Zp5d::Settings::C1D2DPlot::instance().snapMode();
        snap.setValue(snap.value() == 0 ? 1 : 0);
        updateSnapStatus();
        return;
    }
    case Qt::Key_Return:
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Right: {
        const int direction = event->key() == Qt::Key_Up     ? PanUp
                              : event->key() == Qt::Key_Left ? PanLeft
                              : event->key() == Qt::Key_Down ? PanDown
                                                             : PanRight;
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
