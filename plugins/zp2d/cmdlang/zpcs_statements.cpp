// Statement actions of the 2D command language: the eval and quit statements,
// the helpers the other statements share, and the dispatch to the mesh
// display, plot display and view statements.

#include <zp2d/cmdlang/zpcs_actions.h>

#include <framework/plotutils/junknames.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <climits>
#include <cmath>

namespace Zp2d {

int truncateToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

int targetPlotType()
{
    return zpcs_targetView ? zpcs_targetView->plotType() : NoPlot;
}

int colourScheme(int k)
{
    switch (k) {
    case 2: return 1;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 3;
    case 7:
    case 8:
    case 9: return k;
    default: return 2;
    }
}

QString displayForm(const QString& name)
{
    return Zp5d::beamDisplayName(name);
}

void zpcs_statementAction(int rule, const std::vector<ZpcsArg>& values)
{
    switch (rule) {
    case 249:
        if (zpcs_resultSlot)
            *zpcs_resultSlot = values[0].value.doubleValue;
        return;
    case 277:
        zpcs_status = ZpcsQuit;
        return;
    default:
        break;
    }
    if (zpcs_meshStatement(rule, values) || zpcs_plotStatement(rule, values))
        return;
    zpcs_viewStatement(rule, values);
}

} // namespace Zp2d
