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

void writeXyGraphElement(Plot&, const CoordShiftTable&, Zp5d::CXmlOutNode&) { notAvailable("xygraph"); }

void readXyGraphElement(const Zp5d::CXmlInNode&, View&) { notAvailable("xygraph"); }

void writeRsmElement(Plot&, Zp5d::CXmlOutNode&) { notAvailable("rsm"); }

void readRsmElement(const Zp5d::CXmlInNode&, View&) { notAvailable("rsm"); }

void writeHrxElement(Plot&, Zp5d::CXmlOutNode&) { notAvailable("hrx"); }

void readHrxElement(const Zp5d::CXmlInNode&, View&) { notAvailable("hrx"); }

QKor::Error::Status readLegacySetFile2D(View&, const QString& fileName)
{
    return Zp5d::Errors::cannotReadSetFile(fileName, QStringLiteral("legacy set files are not supported yet"));
}

} // namespace Zp2d
