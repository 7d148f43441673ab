// The mesh, xsection and read commands: the mesh2d and xsection elements of
// the 2D set file written from a view and read back onto a fresh one.
#include <tools/zp2d-setfiletool/setfiletool.h>

#include <tools/zp2d-viewtool/session.h>

#include <zp2d/setfile/setfile2delements.h>
#include <zp2d/setfile/setfile2dmesh.h>
#include <zp2d/setfile/setfile2dvocab.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/view/tools/cutlinecore.h>
#include <zp2d/view/tools/cutlinedlg.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>

#include <framework/journal/journal.h>

#include <QFile>

namespace SetFileTool {

namespace {

using namespace Zp2d;

// Room enough for the mesh plot and its cross-section windows.
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
// The version the mesh and xsection documents carry on their root.
constexpr int kDocumentVersion = 1;

// May return null; every caller tests the result before using it.
View* open(ViewSession& session, const QString& file)
{
    return openView(session, file, kViewWidth, kViewHeight, true);
}

// The writer holds the plot by reference, so the plot must outlive it. The callers pass it
// straight to elementDocument and keep no copy.
ElementWriter writerOf(Plot& plot, bool section)
{
    return [&plot, section](Zp5d::CXmlOutNode& e) {
        section ? writeXSectionElement(plot, e) : writeMesh2dElement(plot, e);
    };
}

// Applies the document's mesh2d and xsection elements as one undo step;
// the text raised, or empty.
QString apply(View& view, const QString& text)
{
    // The scope opens before the first element is read, so that all the changes fall into one
    // transaction. An error returns before the commit.
    Zp5d::Journal::CJournal* journal = view.journal();
    Zp5d::Journal::CTransactionScope scope(journal);
    // Elements with any other keyword are passed over without an error.
    const QString error = readElements(text, [&view](const Zp5d::CXmlInNode& element) {
        if (keywordOf(element.id()) == SetFile2DKeyword::mesh2d)
            readMesh2dElement(element, view);
        else if (keywordOf(element.id()) == SetFile2DKeyword::xsection)
            readXSectionElement(element, view);
    });
    if (!error.isEmpty())
        return error;
    // A view may have no journal, or one that is not recording; the elements are applied all the
    // same, just without a commit.
    if (journal && journal->isRecording())
        journal->commitTransaction(QStringLiteral("Load Set File"));
    return QString();
}

// Makes one cut through the cutline dialog: "0,1,5,1" cuts from (0,1) to (5,1). No view is passed,
// so the dialog determines where the cut is made. False if there are not exactly four parts or the
// tool manager has no such dialog.
bool cut(const QString& spec)
{
    const QStringList v = spec.split(QLatin1Char(','));
    auto* tool = dynamic_cast<CutlineDlg*>(ToolMgr::instance()->dialog(ToolCutline));
    if (v.size() != 4 || !tool)
        return false;
    tool->makeSingleCut({v[0].toDouble(), v[1].toDouble()}, {v[2].toDouble(), v[3].toDouble()}, true);
    return true;
}

// Options that shape the plot before it is written.
bool prepare(View& view, const QStringList& args, int from)
{
    // Options are read in pairs, and the loop condition ensures that each has a value. For "mesh
    // FILE --cut 0,0,1,1" there are 5 arguments: i starts at 3, takes its value from args[4] and
    // ends at 5.
    Plot& plot = *view.plot();
    for (int i = from; i + 1 < args.size(); i += 2) {
        const QString& value = args[i + 1];
        if (args[i] == QLatin1String("--contours")) {
            plot.display.mesh.contours[0].quantity = impurityId(value);
            // The bit is added with an or, so the plot's other flags survive.
            plot.flags[1] |= 0x8;
        } else if (args[i] == QLatin1String("--shift")) {
            // A level and two formulas are split at commas, so a formula cannot itself contain
            // one. The plot also needs a shift table to add them to.
            const QStringList s = value.split(QLatin1Char(','));
            if (s.size() != 3 || !plot.shiftTable)
                return false;
            plot.shiftTable->add(&plot, s[0], s[1], s[2]);
        } else if (args[i] == QLatin1String("--cut")) {
            if (!cut(value))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Writes an element, reads it onto a fresh view, writes it again and compares the texts. Returns 0
// only if both are identical.
int meshOrSection(ViewSession& session, const QStringList& args, bool section)
{
    View* view = open(session, args[2]);
    if (!view || !prepare(*view, args, 3))
        return usage();
    Plot* plot = view->plot();
    if (section) {
        // The cross-section exists only once a --cut has been carried out by prepare(). When
        // several cuts are given, the first one is used.
        if (storedCutlineCount(*plot) == 0 || !plot->display.mesh.cutlines[0].plot)
            return usage();
        plot = plot->display.mesh.cutlines[0].plot;
    }
    const QString tag = kwName(section ? SetFile2DKeyword::xsection : SetFile2DKeyword::mesh2d);
    const QString written = elementDocument(tag, writerOf(*plot, section), kDocumentVersion);
    out(written);

    // A fresh view of the file; for a cross-section, the same cut made there.
    View* fresh = open(session, args[2]);
    // A cross-section has no file of its own, so the options are repeated on the fresh mesh view
    // and the work moves to the view showing the first cut. For a mesh the options are not
    // repeated: contours, shifts and cuts have to come back from the document.
    if (fresh && section) {
        if (!prepare(*fresh, args, 3) || storedCutlineCount(*fresh->plot()) == 0)
            return 1;
        Plot* copy = fresh->plot()->display.mesh.cutlines[0].plot;
        fresh = copy ? dynamic_cast<View*>(copy->view) : nullptr;
    }
    // Covers a file that did not open a second time as well as a cut whose plot is missing or not
    // shown in a View.
    if (!fresh)
        return 1;
    // Counted after the fresh view and its cuts are in place, so the difference covers only views
    // that the read itself opens: 3 before and 4 after prints 1.
    const size_t viewsBefore = session.manager.list.size();
    const QString error = apply(*fresh, written);
    if (!error.isEmpty()) {
        out(error);
        return 1;
    }
    // The plot is fetched from the view again after the read, and the tag and version are the same
    // as in the first document, so a difference in the text comes from the plot.
    const QString again = elementDocument(tag, writerOf(*fresh->plot(), section), kDocumentVersion);
    out(QStringLiteral("--- read back and written again"));
    out(again);
    out(QStringLiteral("views opened by the read: %1").arg(session.manager.list.size() - viewsBefore));
    out(QStringLiteral("round trip: %1").arg(again == written ? QStringLiteral("same") : QStringLiteral("differs")));
    return again == written ? 0 : 1;
}

} // namespace

int runMeshCommand(ViewSession& session, const QStringList& args)
{
    return meshOrSection(session, args, false);
}

int runXSectionCommand(ViewSession& session, const QStringList& args)
{
    return meshOrSection(session, args, true);
}

int runReadCommand(ViewSession& session, const QStringList& args)
{
    // A wrong argument count leaves the view null, which ends in the usage text before the file is
    // opened. value(3) gives an empty string when the argument is missing, where args[3] would be
    // out of range.
    View* view = args.size() == 4 ? open(session, args[2]) : nullptr;
    QFile file(args.value(3));
    if (!view || !file.open(QIODevice::ReadOnly))
        return usage();
    const QString error = apply(*view, QString::fromUtf8(file.readAll()));
    if (!error.isEmpty()) {
        out(error);
        return 1;
    }
    // The element written back follows the plot's type and not the content of the set file: a mesh
    // plot gives mesh2d, any other plot xsection.
    const bool mesh = view->plot()->type == PlotTypeMesh;
    const QString tag = kwName(mesh ? SetFile2DKeyword::mesh2d : SetFile2DKeyword::xsection);
    out(elementDocument(tag, writerOf(*view->plot(), !mesh), kDocumentVersion));
    return 0;
}

} // namespace SetFileTool
