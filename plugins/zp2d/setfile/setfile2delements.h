#pragma once
// The element readers and writers of the 2D set file, one pair per element;
// the document reader and writer call them in document order. A reader
// applies its element to the view and the view's current plot at once and
// raises a translated QString on a value it rejects; a writer fills the
// element it is given.

#include <errorstatus/status.h>

#include <QString>

namespace Zp5d {
class CXmlInNode;
class CXmlOutNode;
} // namespace Zp5d

namespace Zp2d {

class CoordShiftTable;
class Plot;
class View;

void writeMesh2dElement(Plot& plot, Zp5d::CXmlOutNode& element);
void readMesh2dElement(const Zp5d::CXmlInNode& element, View& view);

void writeXSectionElement(Plot& plot, Zp5d::CXmlOutNode& element);
void readXSectionElement(const Zp5d::CXmlInNode& element, View& view);

void writeXyGraphElement(Plot& plot, const CoordShiftTable& shifts, Zp5d::CXmlOutNode& element);
void readXyGraphElement(const Zp5d::CXmlInNode& element, View& view);

void writeRsmElement(Plot& plot, Zp5d::CXmlOutNode& element);
void readRsmElement(const Zp5d::CXmlInNode& element, View& view);

void writeHrxElement(Plot& plot, Zp5d::CXmlOutNode& element);
void readHrxElement(const Zp5d::CXmlInNode& element, View& view);

// The older line-oriented set file, replayed onto the view (any suffix but
// "setx").
QKor::Error::Status readLegacySetFile2D(View& view, const QString& fileName);

} // namespace Zp2d
