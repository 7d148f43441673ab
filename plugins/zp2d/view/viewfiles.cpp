// Set files and file information of the 2D view.

#include "view2d.h"

#include <errors.h>

namespace Zp2d {

QKor::Error::Status View::loadSetFile(const QString& fileName)
{
    return Zp5d::Errors::cannotReadSetFile(fileName, QStringLiteral("2D set files are not read by this view"));
}

void View::saveSetFile(const QString&)
{
}

void View::fileInfoPages(std::vector<QWidget*>&)
{
}

} // namespace Zp2d
