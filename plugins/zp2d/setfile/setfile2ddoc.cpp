// The 2D set file as a whole: the document frame, the dispatch of the root's
// children to the element readers, the re-evaluation of the user functions
// after a load, and the writer that saves a view.

#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/setfile/setfile2delements.h>
#include <zp2d/setfile/setfile2dfunctions.h>
#include <zp2d/setfile/setfile2dvocab.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/view/setfile2d.h>
#include <zp2d/view/tools/cutlinecore.h>
#include <zp2d/view/view2d.h>

#include <framework/errors/errors.h>
#include <framework/errors/readablefile.h>
#include <framework/errors/savefailure.h>
#include <framework/errors/savefile.h>

#include <framework/xmlsetfile/setfilelimits.h>
#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <utility/dw_warnings.h>

#include <map>
#include <memory>

namespace Zp2d {

const char kSetFile2DDocumentType[] = "SetFile-2D";

namespace {

using K = SetFile2DKeyword;

QString tr(const char* text) { return QCoreApplication::translate("Zephrane", text); }

QString nativeName(const QString& fileName) { return QDir::toNativeSeparators(fileName); }

void checkRoot(const Zp5d::CXmlInNode* root)
{
    if (!root)
        throw tr("XML Parse error: Empty file");
    if (keywordOf(root->id()) != K::setfile)
        throw tr("XML Parse error: Invalid set file");
    for (const auto& [id, value] : root->attributes()) {
        if (keywordOf(id) != K::version)
            continue;
        int version = 0;
        bool converted = true;
        try {
            version = parseIntAttribute(value, kwName(K::setfile), kwName(K::version));
        } catch (const QString&) {
            converted = false;
        }
        if (!converted || version > kSetFile2DVersion)
            throw tr("XML Parse error: Unsupported file version (%1)").arg(converted ? version : 0);
    }
}

// The plot type whose display an element of the root keeps, or 0 for the
// elements every plot type shares.
int plotTypeOfElement(SetFile2DKeyword keyword)
{
    switch (keyword) {
    case K::xsection: return PlotTypeXSection;
    case K::mesh2d: return PlotTypeMesh;
    case K::xygraph: return PlotTypeXY;
    case K::rsm: return PlotTypeRsm;
    case K::hrx: return PlotTypeHrx;
    default: return 0;
    }
}


// A set file keeps the look of one plot type: its axis titles and ranges,
// key places and zoom belong to that type's data as much as its display
// element does. Put onto a plot of another type it draws a wrong picture
// (the mesh flags blank an XY graph; a current axis lands on a mesh), so it
// is refused, before anything is applied.
void checkPlotType(const Zp5d::CXmlInNode& root, const Plot& plot)
{
    for (const Zp5d::CXmlInNode* child : root.children()) {
        const int type = plotTypeOfElement(keywordOf(child->id()));
        if (type != 0 && type != plot.type)
            throw tr("The set file is for %1; the view shows %2.").arg(plotTypeText(type), plotTypeText(plot.type));
    }
}

void readElement(const Zp5d::CXmlInNode& element, View& view)
{
    switch (keywordOf(element.id())) {
    case K::annotation:
        readAnnotationElement(element, view);
        break;
    case K::functions:
        readFunctionsElement(element);
        break;
    case K::key:
    case K::legend:
        readLegendElement(element, view);
        break;
    case K::mesh2d:
        readMesh2dElement(element, view);
        break;
    case K::plot:
        readPlotElement(element, view);
        break;
    case K::properties:
        readPropertiesElement(element, view.application());
        break;
    case K::rsm:
        readRsmElement(element, view);
        break;
    case K::hrx:
        readHrxElement(element, view);
        break;
    case K::xsection:
        readXSectionElement(element, view);
        break;
    case K::xygraph:
        readXyGraphElement(element, view);
        break;
    default:
        // Known names that are not root children are skipped with their
        // whole subtree.
        break;
    }
}

// Evaluates the user functions of the plot type's kind over every level;
// false when there are functions and none of the evaluations succeeded.
bool evaluateFunctions(const Plot& plot)
{
    if (plot.type != PlotTypeXY && plot.type != PlotTypeMesh)
        return true;
    std::vector<FunctionLevel> levels;
    for (const PlotLevel& level : plot.levels)
        levels.push_back({level.slot, level.biasSet});
    return evaluateUserFunctions(plot.type == PlotTypeXY, levels);
}

void countFunctionRecords(const Zp5d::CXmlInNode& element, Zp5d::SetFileElementCount& count)
{
    std::map<int, long long> records;
    for (const UserFunctionRecord& record : functionRecords(element))
        ++records[record.type];
    for (const auto& [type, n] : records)
        count.add(functionRecordName(type), kwName(K::functions), n);
}

// The writer of the plot type's own element, or none (statistics plots and
// plots without a type keep nothing of their type).
void addPlotTypeElement(Plot& plot, const QtZpApp* app, Zp5d::CXmlOutNode& root)
{
    switch (plot.type) {
    case PlotTypeXSection:
        writeXSectionElement(plot, *root.addChild(kwName(K::xsection)));
        break;
    case PlotTypeMesh:
        writeMesh2dElement(plot, *root.addChild(kwName(K::mesh2d)));
        break;
    case PlotTypeXY: {
        static const CoordShiftTable noShifts;
        const CoordShiftTable* shifts = app && app->shiftTable ? app->shiftTable : plot.shiftTable;
        writeXyGraphElement(plot, shifts ? *shifts : noShifts, *root.addChild(kwName(K::xygraph)));
        break;
    }
    case PlotTypeRsm:
        writeRsmElement(plot, *root.addChild(kwName(K::rsm)));
        break;
    case PlotTypeHrx:
        writeHrxElement(plot, *root.addChild(kwName(K::hrx)));
        break;
    default:
        break;
    }
}

} // namespace

QString plotTypeText(int type)
{
    switch (type) {
    case PlotTypeXSection: return tr("a cross section");
    case PlotTypeMesh: return tr("a 2D mesh");
    case PlotTypeXY: return tr("an XY graph");
    case PlotTypeStats: return tr("a statistics chart");
    case PlotTypeRsm: return tr("a response surface");
    case PlotTypeHrx: return tr("an HRX table");
    default: return tr("a plot without a type");
    }
}

Zp5d::SetFileElementCount setFile2DElementCount(const Plot& plot)
{
    Zp5d::SetFileElementCount count(Zp5d::SetFileFormat::Xml2D);
    count.setHeld(kwName(K::label), plot.labelCount, kwName(K::plot));
    if (plot.type == PlotTypeMesh)
        count.setHeld(kwName(K::cutline), storedCutlineCount(plot), kwName(K::mesh2d));
    // writeCoordShiftElements: one per level; an XY graph's, one per curve, stay below the default.
    count.allow(kwName(K::coord_coord_shift), (long long)plot.levels.size());
    return count;
}

QKor::Error::Status ReadSetFile2D(const QString& fileName, View& view)
{
    QFile file(fileName);
    QString problem;
    if (!Zp5d::openRegularFile(file, QIODevice::ReadOnly, &problem))
        return Zp5d::cannotReadFileBecause(nativeName(fileName), problem);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Zp5d::cannotReadFileBecause(nativeName(fileName), file.errorString());
    file.close();
    return ReadSetFile2DBytes(bytes, fileName, view);
}

QKor::Error::Status ReadSetFile2DBytes(const QByteArray& bytes, const QString& fileName, View& view)
{
    Plot* plot = view.plot();
    if (!plot)
        return Zp5d::Errors::cannotReadSetFile(nativeName(fileName), tr("The view shows no plot"));
    // What the elements report about the file goes through one limiter.
    DW_WarningScope warnings(nativeName(fileName).toStdString());
    try {
        std::unique_ptr<Zp5d::CXmlInNode> root;
        {
            // The decoded text goes once the tree holds it: for a large file
            // it is as big as the tree's own values.
            const QString text = Zp5d::decodeSetFileText(bytes, nativeName(fileName));
            root.reset(
                Zp5d::parseXmlDocument(text, setFile2DKeywords(), QString::fromLatin1(kSetFile2DDocumentType)));
        }
        checkRoot(root.get());
        checkPlotType(*root, *plot);
        // Every element counted by name before any is applied, and the
        // records of the functions the reader stores, of each kind apart: a
        // cutline costs a cut through the mesh whether it crosses it or not,
        // and the cutlines and labels the plot holds count too. The
        // functions the store holds do not: a record replaces the function
        // at its position, so a list grows to the most records of one
        // element at most.
        Zp5d::SetFileElementCount elements = setFile2DElementCount(*plot);
        elements.addTree(*root, [](int id) { return kwName(keywordOf(id)); });
        for (const Zp5d::CXmlInNode* child : root->children())
            if (keywordOf(child->id()) == K::functions)
                countFunctionRecords(*child, elements);
        for (const Zp5d::CXmlInNode* child : root->children())
            readElement(*child, view);
    } catch (const QString& reason) {
        return Zp5d::Errors::cannotReadSetFile(nativeName(fileName), reason);
    }
    // An element may have replaced the view's plot; the functions go to the
    // one it shows now.
    plot = view.plot();
    if (plot && !evaluateFunctions(*plot)) {
        const QString reason = plot->type == PlotTypeXY ? tr("Legacy Set File error: Can't define Graph function")
                                                        : tr("Legacy Set File error: Can't define Impurity function");
        return Zp5d::Errors::cannotReadSetFile(nativeName(fileName), reason);
    }
    if (!view.redrawsHeld())
        view.refresh();
    return Zp5d::Errors::success();
}

QKor::Error::Status WriteSetFile2D(const QString& fileName, View& view)
{
    Plot* plot = view.plot();
    if (!plot)
        return Zp5d::Errors::cannotWriteFile(nativeName(fileName));
    const QtZpApp* app = view.application();
    Zp5d::CXmlOutNode root(kwName(K::setfile));
    root.setAttribute(kwName(K::version), intText(kSetFile2DVersion));
    // The whole document is built before the file is touched: an element
    // that cannot be written leaves an existing file as it was.
    try {
        writePropertiesElement(app, *root.addChild(kwName(K::properties)));
        writeFunctionsElement(*root.addChild(kwName(K::functions)));
        addPlotTypeElement(*plot, app, root);
        writeLegendElement(*plot, *root.addChild(kwName(K::legend)));
        writeAnnotationElement(*plot, *root.addChild(kwName(K::annotation)));
        writePlotElement(*plot, *root.addChild(kwName(K::plot)));
    } catch (const QString& reason) {
        return Zp5d::Errors::customError(tr("Save Set File"), reason);
    }
    // Written beside the target and renamed over it, so that a failed write
    // never leaves a truncated set file. A folder that refuses new files is
    // an error: writing the target in place could lose it half-way.
    Zp5d::SaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return Zp5d::cannotWriteFileBecause(nativeName(fileName), file.cause());
    if (!Zp5d::writeXmlDocument(&file, QString::fromLatin1(kSetFile2DDocumentType), &root) || !file.commit())
        return Zp5d::cannotWriteFileBecause(nativeName(fileName), file.cause());
    return Zp5d::Errors::success();
}

void installSetFiles2D()
{
    SetFileIo io;
    io.readXml = [](SetFileContext&, const QString& fileName, View& view) { return ReadSetFile2D(fileName, view); };
    io.writeXml = [](SetFileContext&, const QString& fileName, View& view) {
        return WriteSetFile2D(fileName, view);
    };
    io.readLegacy = [](View& view, const QString& fileName) { return readLegacySetFile2D(view, fileName); };
    setSetFileIo(io);
}

} // namespace Zp2d
