#include <zp2d/graphics/plotservices.h>

namespace Zp2d {

PlotServices& plotServices()
{
    static PlotServices services;
    return services;
}

} // namespace Zp2d
