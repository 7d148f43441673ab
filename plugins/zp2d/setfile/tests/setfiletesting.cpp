/*
 * Carries set-file elements in both directions for the element tests. Writing goes through the
 * shared XML writer into a memory buffer. Loading puts the text into a scratch file and calls the
 * view's own load command, which reaches the reader installed by the fixture; that parses the file
 * and hands its elements to their readers. A text raised on the way becomes an error status. The
 * dialog maker and the set-file handlers are global, so one fixture should be alive at a time.
 */
#include <zp2d/setfile/tests/setfiletesting.h>

#include <zp2d/view/tools/cutlinedlg.h>
#include <zp2d/view/setfile2d.h>
#include <zp2d/view/toolbase.h>

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <testsupport/test_paths.h>

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace SetFileTest {

using namespace Zp2d;

// The new child stays owned by the root, so the writer fills it in place and must not keep the
// reference.
QString documentWith(const QString& tag, const ElementWriter& writer)
{
    Zp5d::CXmlOutNode root(kwName(SetFile2DKeyword::setfile));
    root.setAttribute(kwName(SetFile2DKeyword::version), intText(1));
    writer(*root.addChild(tag));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Zp5d::writeXmlDocument(&buffer, kDocumentType, &root);
    return QString::fromUtf8(buffer.data());
}

QString documentAround(const QString& elements)
{
    return QStringLiteral("<!DOCTYPE SetFile-2D>\n<setfile version=\"1\" >\n") + elements
           + QStringLiteral("\n</setfile>\n");
}

std::unique_ptr<Zp5d::CXmlInNode> parse(const QString& document)
{
    return std::unique_ptr<Zp5d::CXmlInNode>(Zp5d::parseXmlDocument(document, setFile2DKeywords(), kDocumentType));
}

const Zp5d::CXmlInNode& firstElement(const Zp5d::CXmlInNode& root)
{
    return *root.children().at(0);
}

QStringList attributeLines(const Zp5d::CXmlInNode& element)
{
    QStringList lines;
    for (const auto& [id, value] : element.attributes())
        lines << kwName(keywordOf(id)) + QLatin1Char('=') + value;
    return lines;
}

QStringList childNames(const Zp5d::CXmlInNode& element)
{
    QStringList names;
    for (const Zp5d::CXmlInNode* child : element.children())
        names << kwName(keywordOf(child->id()));
    return names;
}

QString raisedBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const QString& text) {
        return text;
    }
    return QString();
}

QString syntaxError(const QString& tag, const QString& attribute)
{
    // Passing both values to one arg call replaces them in a single pass, so a percent sign in the
    // tag is not taken for a placeholder.
    return QStringLiteral("XML Parse error: Syntax error in <%1> tag, \"%2\" attribute").arg(tag, attribute);
}

void applyDocument(const Zp5d::CXmlInNode& root, View& view)
{
    // Elements of other kinds are skipped without an error. A text raised by a reader ends the
    // loop, so the elements after it are not read.
    for (const Zp5d::CXmlInNode* element : root.children()) {
        switch (keywordOf(element->id())) {
        case SetFile2DKeyword::mesh2d: readMesh2dElement(*element, view); break;
        case SetFile2DKeyword::xsection: readXSectionElement(*element, view); break;
        default: break;
        }
    }
}

Fixture::Fixture()
{
    // The tool manager makes its cutline dialog with the first view.
    m_previousCutline = setToolDialogMaker(ToolCutline, [](QWidget* parent) -> QDialog* {
        return new CutlineDlg(parent);
    });
    m_base = std::make_unique<Zp2dTest::ViewFixture>();
    SetFileIo io;
    io.readXml = [](SetFileContext&, const QString& fileName, View& view) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return Zp5d::Errors::cannotReadFile(fileName);
        try {
            std::unique_ptr<Zp5d::CXmlInNode> root = parse(QString::fromUtf8(file.readAll()));
            // A null root changes nothing in the view, and the load still reports success.
            if (root)
                applyDocument(*root, view);
        } catch (const QString& text) {
            return Zp5d::Errors::cannotReadSetFile(fileName, text);
        }
        return Zp5d::Errors::success();
    };
    setSetFileIo(io);
}

Fixture::~Fixture()
{
    setSetFileIo(SetFileIo());
    CutlineDlg::selectViewHook() = nullptr;
    // The views and the plug-in go while the cutline maker is still set; the previous one returns
    // afterwards.
    m_base.reset();
    setToolDialogMaker(ToolCutline, m_previousCutline);
}

View* Fixture::open(const QString& sample)
{
    View* view = m_base->open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/")) + sample);
    if (view)
        view->setSelected(true);
    return view;
}

QKor::Error::Status Fixture::load(View& view, const QString& document)
{
    // The counter gives each load its own name, file1.setx and then file2.setx, so a later load
    // does not overwrite an earlier file.
    const QString name = m_base->write(QStringLiteral("file%1.setx").arg(++m_files), document.toUtf8());
    return view.loadSetFile(name);
}

std::vector<View*> Fixture::views() const
{
    std::vector<View*> out;
    for (Zp5d::CView* v : m_base->manager.list) {
        if (auto* view = dynamic_cast<View*>(v))
            out.push_back(view);
    }
    return out;
}

void Fixture::attachCutlineTool(View& view)
{
    ToolMgr* tools = ToolMgr::instance();
    // On failure this returns before the tool is opened, but the calling test continues.
    ASSERT_NE(tools, nullptr);
    tools->openTool(&view, ToolCutline);
}

} // namespace SetFileTest
