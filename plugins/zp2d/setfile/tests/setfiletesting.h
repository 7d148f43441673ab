#pragma once
// What the element tests of the 2D set file share: a 2D plug-in with real
// views and the real cutline tool over a fake view manager, the samples,
// writing an element through the shared XML writer and parsing it back, and
// a view whose Load Set File hands mesh2d and xsection elements to their
// readers.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/setfile/setfile2delements.h>
#include <zp2d/setfile/setfile2dvocab.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>

#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <functional>
#include <memory>

namespace SetFileTest {

const QString kDocumentType = QStringLiteral("SetFile-2D");

using ElementWriter = std::function<void(Zp5d::CXmlOutNode& element)>;

// A whole document holding one element filled by the writer, as the shared
// writer puts it on disk.
QString documentWith(const QString& tag, const ElementWriter& writer);
// A document around element text written by hand.
QString documentAround(const QString& elements);
// The root of a parsed document; its children are the elements.
std::unique_ptr<Zp5d::CXmlInNode> parse(const QString& document);

// The first child of the parsed root.
const Zp5d::CXmlInNode& firstElement(const Zp5d::CXmlInNode& root);

// The attributes of an element in order as "name=value" lines.
QStringList attributeLines(const Zp5d::CXmlInNode& element);
// The names of an element's children.
QStringList childNames(const Zp5d::CXmlInNode& element);

// Runs the call; the text it raised, or empty when it raised nothing.
QString raisedBy(const std::function<void()>& call);
// The syntax error text for the tag and attribute.
QString syntaxError(const QString& tag, const QString& attribute);

// Hands every element of the root to its reader, in order.
void applyDocument(const Zp5d::CXmlInNode& root, Zp2d::View& view);

// A plug-in whose tool manager makes the real cutline dialog, with the
// samples at hand and set files routed to applyDocument while it lives.
class Fixture {
public:
    Fixture();
    ~Fixture();

    // A new view of a sample file ("diode2d.str"), added, selected and recording.
    Zp2d::View* open(const QString& sample);
    // Writes the document to a "setx" file and loads it through the view's
    // Load Set File command.
    QKor::Error::Status load(Zp2d::View& view, const QString& document);
    // The views the manager holds, in order.
    std::vector<Zp2d::View*> views() const;
    // Attaches the cutline tool to the view (as when it is opened there).
    void attachCutlineTool(Zp2d::View& view);

    Zp2dTest::ViewFixture& base() { return *m_base; }

private:
    Zp2d::ToolDialogMaker m_previousCutline;
    std::unique_ptr<Zp2dTest::ViewFixture> m_base;
    int m_files = 0;
};

} // namespace SetFileTest
