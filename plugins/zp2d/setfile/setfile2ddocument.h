#pragma once
// The 2D set file as a document: the reader that applies a file to a view and
// the writer that saves a view, the readers and writers of the elements that
// do not belong to one plot type (properties, functions, legend, annotation
// and plot), and the call that hands the formats to the 2D view.
//
// Element readers apply what they read at once and raise a translated
// QString on a value they reject; only the document reader catches it.

#include <errorstatus/status.h>

#include <zp2d/cmdlang/functionstore.h>

#include <framework/xmlsetfile/setfilelimits.h>

#include <QByteArray>
#include <QString>

#include <vector>

namespace Zp5d {
class CXmlInNode;
class CXmlOutNode;
} // namespace Zp5d

namespace Zp2d {

class Plot;
class QtZpApp;
class View;

// The document type the file declares and the only file version written.
extern const char kSetFile2DDocumentType[];
constexpr int kSetFile2DVersion = 1;

// Applies the file to the view's current plot, the global drawing settings
// and the user functions; success, or the status naming the file (native
// separators) and the reason. Nothing applied before an error is undone
// here: the view's Load Set File rolls back what its journal recorded.
QKor::Error::Status ReadSetFile2D(const QString& fileName, View& view);
// The same for a file's bytes already read; the name is for the messages.
QKor::Error::Status ReadSetFile2DBytes(const QByteArray& bytes, const QString& fileName, View& view);
// Saves the view's current plot, the user functions and the global drawing
// settings. An existing file is replaced only once the whole document has
// been written.
QKor::Error::Status WriteSetFile2D(const QString& fileName, View& view);

// The count a set file read onto the plot starts from: the labels and
// cutlines the plot holds count with the file's, and the coordinate shifts,
// which the writer saves once per level of a mesh plot, take as many as the
// plot has levels.
Zp5d::SetFileElementCount setFile2DElementCount(const Plot& plot);

// "a 2D mesh", "an XY graph" ...: how a refusal names a plot type.
QString plotTypeText(int plotType);

// Hands the XML reader and writer and the legacy reader to the 2D view's
// Load Set File and Save Set File.
void installSetFiles2D();

// ---- properties: the global drawing settings (line widths, sequence marks,
// axis numbers, the log floor). Without an application object only the
// preferences and the process-wide log floor are read and written.
void writePropertiesElement(const QtZpApp* app, Zp5d::CXmlOutNode& element);
void readPropertiesElement(const Zp5d::CXmlInNode& element, QtZpApp* app);

// ---- functions: the user's impurity and graph functions, one record each.
struct UserFunctionRecord {
    int type;  // the store's list: Impurity or Graph
    int index; // the function of that list it replaces, or appends
    UserFunction function;
};
void writeFunctionsElement(Zp5d::CXmlOutNode& element);
// The element's records in document order, as the reader stores them.
std::vector<UserFunctionRecord> functionRecords(const Zp5d::CXmlInNode& element);
void readFunctionsElement(const Zp5d::CXmlInNode& element);
// The name the set-file count knows a record of the store's list by.
QString functionRecordName(int type);

// ---- plot: zoom, level names and flags, user labels.
void writePlotElement(const Plot& plot, Zp5d::CXmlOutNode& element);
void readPlotElement(const Zp5d::CXmlInNode& element, Plot& plot);
void readPlotElement(const Zp5d::CXmlInNode& element, View& view);

// ---- legend ("key" is read as a second name): placements of seven legends.
void writeLegendElement(const Plot& plot, Zp5d::CXmlOutNode& element);
void readLegendElement(const Zp5d::CXmlInNode& element, Plot& plot);
void readLegendElement(const Zp5d::CXmlInNode& element, View& view);

// ---- annotation: titles, footers, axis flags, user limits and axis labels.
void writeAnnotationElement(const Plot& plot, Zp5d::CXmlOutNode& element);
void readAnnotationElement(const Zp5d::CXmlInNode& element, Plot& plot);
void readAnnotationElement(const Zp5d::CXmlInNode& element, View& view);

} // namespace Zp2d
