// zp2d-meshsetfiletool: the mesh2d and xsection elements of the 2D set file
// from the shell, on real 2D views of a data file (off-screen platform).
//   zp2d-meshsetfiletool mesh FILE [--contours NAME] [--shift LEVEL,XFORMULA,YFORMULA] [--cut X0,Y0,X1,Y1]...
//       writes the mesh plot's element, reads it onto a fresh view of FILE
//       (cutlines are cut again there), writes that view's element and says
//       whether both documents agree
//   zp2d-meshsetfiletool xsection FILE --cut X0,Y0,X1,Y1 [--contours NAME]
//       the same for the cross-section plot of the cut
//   zp2d-meshsetfiletool read FILE SETFILE
//       applies the set file's mesh2d and xsection elements to a view of
//       FILE and prints the element written back, or the error text

#include <setfile2delements.h>
#include <setfile2dmesh.h>
#include <setfile2dvocab.h>

#include <coordshifttable.h>
#include <cutlinecore.h>
#include <cutlinedlg.h>
#include <datalayer.h>
#include <fakes.h>
#include <plot.h>
#include <plugin2d.h>
#include <quantityinfo.h>
#include <slots.h>
#include <toolmgr.h>
#include <view2d.h>
#include <viewtools.h>
#include <zp2dplugin.h>

#include <journal.h>
#include <xmlreader.h>
#include <xmlwriter.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using namespace Zp2d;

const QString kDocumentType = QStringLiteral("SetFile-2D");

void out(const QString& text)
{
    std::printf("%s\n", text.toUtf8().constData());
}

int usage()
{
    std::fprintf(stderr, "usage: zp2d-meshsetfiletool mesh|xsection|read FILE [options] (see the source head)\n");
    return 2;
}

// The 2D plug-in with real views and tools over a view manager that only
// lists views; message boxes print instead of showing.
struct Session {
    Session()
    {
        Zp2dTest::resetPreferences();
        installViewServices();
        installViewTools();
        plugin = std::make_unique<CZP2DPlugin>(nullptr, &manager);
        plugin->init();
        Zp2dTest::installDataLayerStandIns();
    }
    ~Session()
    {
        std::vector<Zp5d::CView*> views = manager.list;
        for (Zp5d::CView* view : views)
            delete view;
        if (plugin->monitor())
            delete plugin->monitor()->toolManager;
        plugin.reset();
        pluginServices() = PluginServices();
        Zp2dTest::removeDataLayerStandIns();
        Zp2dTest::freeAllSlots();
    }
    // A view of the file, the only selected one, recording; null on failure.
    View* open(const QString& file)
    {
        auto* view = dynamic_cast<View*>(plugin->createView(&manager, 800, 600));
        if (!view || !plugin->load(file, nullptr, view, nullptr, nullptr)) {
            delete view;
            return nullptr;
        }
        manager.addView(view);
        view->journal()->startRecording();
        for (Zp5d::CView* v : manager.list)
            v->setSelected(v == view);
        if (ToolMgr* tools = ToolMgr::instance())
            tools->openTool(view, ToolCutline);
        return view;
    }

    Zp2dTest::FakeViewManager manager;
    std::unique_ptr<CZP2DPlugin> plugin;
    Zp2dTest::MessageRecorder boxes{true};
};

using Writer = std::function<void(Zp5d::CXmlOutNode&)>;

QString document(const QString& tag, const Writer& writer)
{
    Zp5d::CXmlOutNode root(kwName(SetFile2DKeyword::setfile));
    root.setAttribute(kwName(SetFile2DKeyword::version), intText(1));
    writer(*root.addChild(tag));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Zp5d::writeXmlDocument(&buffer, kDocumentType, &root);
    return QString::fromUtf8(buffer.data());
}

// Applies the document's mesh2d and xsection elements as one undo step;
// the text raised, or empty.
QString apply(View& view, const QString& text)
{
    Zp5d::Journal::CJournal* journal = view.journal();
    Zp5d::Journal::CTransactionScope scope(journal);
    try {
        std::unique_ptr<Zp5d::CXmlInNode> root(Zp5d::parseXmlDocument(text, setFile2DKeywords(), kDocumentType));
        for (const Zp5d::CXmlInNode* element : root ? root->children() : std::vector<Zp5d::CXmlInNode*>()) {
            if (keywordOf(element->id()) == SetFile2DKeyword::mesh2d)
                readMesh2dElement(*element, view);
            else if (keywordOf(element->id()) == SetFile2DKeyword::xsection)
                readXSectionElement(*element, view);
        }
    } catch (const QString& error) {
        return error;
    }
    if (journal && journal->isRecording())
        journal->commitTransaction(QStringLiteral("Load Set File"));
    return QString();
}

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
    Plot& plot = *view.plot();
    for (int i = from; i + 1 < args.size(); i += 2) {
        const QString& value = args[i + 1];
        if (args[i] == QLatin1String("--contours")) {
            plot.display.mesh.contours[0].quantity = impurityIdNamed(value);
            plot.flags[1] |= 0x8;
        } else if (args[i] == QLatin1String("--shift")) {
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

int meshOrSection(Session& session, const QStringList& args, bool section)
{
    View* view = session.open(args[2]);
    if (!view || !prepare(*view, args, 3))
        return usage();
    Plot* plot = view->plot();
    if (section) {
        if (storedCutlineCount(*plot) == 0 || !plot->display.mesh.cutlines[0].plot)
            return usage();
        plot = plot->display.mesh.cutlines[0].plot;
    }
    const QString tag = kwName(section ? SetFile2DKeyword::xsection : SetFile2DKeyword::mesh2d);
    auto writerOf = [&](Plot& p) -> Writer {
        return [&p, section](Zp5d::CXmlOutNode& e) {
            section ? writeXSectionElement(p, e) : writeMesh2dElement(p, e);
        };
    };
    const QString written = document(tag, writerOf(*plot));
    out(written);

    // A fresh view of the file; for a cross-section, the same cut made there.
    View* fresh = session.open(args[2]);
    if (fresh && section) {
        if (!prepare(*fresh, args, 3) || storedCutlineCount(*fresh->plot()) == 0)
            return 1;
        Plot* copy = fresh->plot()->display.mesh.cutlines[0].plot;
        fresh = copy ? dynamic_cast<View*>(copy->view) : nullptr;
    }
    if (!fresh)
        return 1;
    const size_t viewsBefore = session.manager.list.size();
    const QString error = apply(*fresh, written);
    if (!error.isEmpty()) {
        out(error);
        return 1;
    }
    const QString again = document(tag, writerOf(*fresh->plot()));
    out(QStringLiteral("--- read back and written again"));
    out(again);
    out(QStringLiteral("views opened by the read: %1").arg(session.manager.list.size() - viewsBefore));
    out(QStringLiteral("round trip: %1").arg(again == written ? QStringLiteral("same") : QStringLiteral("differs")));
    return again == written ? 0 : 1;
}

int readFile(Session& session, const QStringList& args)
{
    View* view = args.size() == 4 ? session.open(args[2]) : nullptr;
    QFile file(args.value(3));
    if (!view || !file.open(QIODevice::ReadOnly))
        return usage();
    const QString error = apply(*view, QString::fromUtf8(file.readAll()));
    if (!error.isEmpty()) {
        out(error);
        return 1;
    }
    const bool mesh = view->plot()->type == PlotTypeMesh;
    out(document(kwName(mesh ? SetFile2DKeyword::mesh2d : SetFile2DKeyword::xsection), [&](Zp5d::CXmlOutNode& e) {
        mesh ? writeMesh2dElement(*view->plot(), e) : writeXSectionElement(*view->plot(), e);
    }));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return usage();
    Session session;
    if (args[1] == QLatin1String("mesh"))
        return meshOrSection(session, args, false);
    if (args[1] == QLatin1String("xsection"))
        return meshOrSection(session, args, true);
    if (args[1] == QLatin1String("read"))
        return readFile(session, args);
    return usage();
}
