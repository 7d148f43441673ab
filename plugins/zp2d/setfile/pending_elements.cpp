// Elements whose readers and writers are still being written: they refuse,
// so a file that needs one fails loudly instead of losing settings.
#include "setfile2delements.h"

#include <errors.h>

#include <QCoreApplication>

namespace Zp2d {

namespace {
[[noreturn]] void notAvailable(const char* element)
{
    throw QCoreApplication::translate("Zephrane", "The <%1> element is not supported yet").arg(QLatin1String(element));
}
} // namespace

void writeMesh2dElement(Plot&, Zp5d::CXmlOutNode&) { notAvailable("mesh2d"); }

void readMesh2dElement(const Zp5d::CXmlInNode&, View&) { notAvailable("mesh2d"); }

void writeXSectionElement(Plot&, Zp5d::CXmlOutNode&) { notAvailable("xsection"); }

void readXSectionElement(const Zp5d::CXmlInNode&, View&) { notAvailable("xsection"); }

} // namespace Zp2d
