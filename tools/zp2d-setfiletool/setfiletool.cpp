// Helpers shared by the zp2d-setfiletool commands.
#include <tools/zp2d-setfiletool/setfiletool.h>

#include <tools/zp2d-viewtool/session.h>

#include <zp2d/setfile/setfile2dvocab.h>

#include <zp2d/testsupport/fakes.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>

#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <QBuffer>

#include <cstdio>
#include <memory>
#include <vector>

namespace SetFileTool {

namespace {

// Gives commands a prepared view and converts between set-file elements and document text.
// elementDocument wraps what a writer callback adds to one tagged element, and readElements parses
// such text and passes each child of the root to a reader callback. Both use the document type
// below, so their texts must agree on it.
const QString kDocumentType = QStringLiteral("SetFile-2D");

} // namespace

const char* const kToolName = "zp2d-setfiletool";

void out(const QString& text)
{
    std::printf("%s\n", text.toUtf8().constData());
}

int usage()
{
    std::fprintf(stderr,
                 "usage: %1$s mesh FILE [--contours NAME] [--shift LEVEL,XFORMULA,YFORMULA] [--cut X0,Y0,X1,Y1]...\n"
                 "       %1$s xsection FILE --cut X0,Y0,X1,Y1 [--contours NAME]\n"
                 "       %1$s read FILE SETFILE\n"
                 "       %1$s element|roundtrip FILE\n"
                 "       %1$s legacy FILE SETFILE\n"
                 "(see the head of main.cpp)\n",
                 kToolName);
    return 2;
}

Zp2d::View* openView(ViewSession& session, const QString& file, int width, int height, bool withCutlineTool)
{
    Zp2d::View* view = session.load(file, width, height);
    if (!view || !withCutlineTool)
        return view;
    session.manager.addView(view);
    // Deselects the other listed views as well as selecting this one. It follows addView, so the
    // new view is in the list by then.
    for (Zp5d::CView* v : session.manager.list)
        v->setSelected(v == view);
    if (Zp2d::ToolMgr* tools = Zp2d::ToolMgr::instance())
        tools->openTool(view, Zp2d::ToolCutline);
    return view;
}

QString elementDocument(const QString& tag, const ElementWriter& writer, int version)
{
    Zp5d::CXmlOutNode root(Zp2d::kwName(Zp2d::SetFile2DKeyword::setfile));
    // A version of zero or less leaves the attribute off the root.
    if (version > 0)
        root.setAttribute(Zp2d::kwName(Zp2d::SetFile2DKeyword::version), Zp2d::intText(version));
    writer(*root.addChild(tag));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Zp5d::writeXmlDocument(&buffer, kDocumentType, &root);
    return QString::fromUtf8(buffer.data());
}

QString readElements(const QString& text, const ElementReader& reader)
{
    try {
        std::unique_ptr<Zp5d::CXmlInNode> root(
            Zp5d::parseXmlDocument(text, Zp2d::setFile2DKeywords(), kDocumentType));
        // A null root gives an empty list, so the reader is not called and the result is empty. If
        // the reader throws a QString at the third element, the first two have already been read.
        for (const Zp5d::CXmlInNode* element : root ? root->children() : std::vector<Zp5d::CXmlInNode*>())
            reader(*element);
    } catch (const QString& error) {
        return error;
    }
    return QString();
}

} // namespace SetFileTool
