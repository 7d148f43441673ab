// Statement actions of the 2D command language: the eval and quit statements
// and the dispatch to the display, plot and view statements.

#include "zpcs_parser.h"

#include "qtzpcs.h"

namespace Zp2d {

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
        return;
    }
}

} // namespace Zp2d
