/*
 * Builds small trees of output nodes, writes them to a buffer or file and compares the bytes with
 * expected text or a stored fixture. Layout, escaping, a missing root and a device that cannot be
 * written to are each checked on their own.
 */
#include <framework/xmlsetfile/xmlwriter.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

std::string written(const QString& type, const Zp5d::CXmlOutNode* root)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(Zp5d::writeXmlDocument(&buffer, type, root));
    return buffer.data().toStdString();
}

// A file that does not open is recorded as a failure and reads as empty, so the caller's
// comparison still runs.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Also leaves the output in $TMPDIR/golden.setx, to diff by hand against the fixture.
TEST(XmlWriter, GoldenDocument)
{
    Zp5d::CXmlOutNode root("a");
    root.setAttribute("x", "1");
    root.addChild("b");
    root.addChild("c")->setAttribute("y", "<&>\"");

    // Compared from a file of its own, so that nothing else writing to the
    // shared temporary folder can disturb the comparison.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("golden.setx");
    {
        // The inner scope closes the file, so that all of it is on disk before it is read back.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_TRUE(Zp5d::writeXmlDocument(&out, "SetFile-2D", &root));
    }
    EXPECT_EQ(readAll(path).toStdString(), readAll(ZpTest::sourcePath(ZP_XML_GOLDEN)).toStdString());

    const QString shown = QDir::temp().filePath("golden.setx");
    // QFile::copy does not overwrite, so a copy left by an earlier run has to go first. The result
    // is ignored because there may be none.
    QFile::remove(shown);
    EXPECT_TRUE(QFile::copy(path, shown));
}

TEST(XmlWriter, LayoutOfNodes)
{
    Zp5d::CXmlOutNode root("plot");
    Zp5d::CXmlOutNode* axis = root.addChild("axis");
    axis->setAttribute("min", "0");
    axis->setAttribute("min", "1"); // written twice, in order
    Zp5d::CXmlOutNode* title = axis->addChild("title");
    title->setAttribute("text", "\xC2\xB5m & V");
    title->addChild("font");
    // A null child adds no line to the output.
    root.appendChild(nullptr);
    root.addChild("legend");

    // Each level indents by one space. A start tag with attributes has a blank before its ">", one
    // without has none, and a childless element is closed in place.
    EXPECT_EQ(written("SetFile-3D", &root),
              "<!DOCTYPE SetFile-3D>\n"
              "<plot>\n"
              " <axis min=\"0\" min=\"1\" >\n"
              "  <title text=\"\xC2\xB5m &amp; V\" >\n"
              "   <font/>\n"
              "  </title>\n"
              " </axis>\n"
              " <legend/>\n"
              "</plot>\n");
}

TEST(XmlWriter, DocumentWithoutRootIsTheTypeLine)
{
    EXPECT_EQ(written("SetFile-2D", nullptr), "<!DOCTYPE SetFile-2D>\n");
    Zp5d::CXmlOutNode lone("a");
    EXPECT_EQ(written("SetFile-2D", &lone), "<!DOCTYPE SetFile-2D>\n<a/>\n");
}

TEST(XmlWriter, EscapesAmpersandFirst)
{
    // Escaping "&" after "<" would turn "<" into "&amp;lt;". The apostrophe stays as it is, since
    // values are written in double quotes.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"<&>\"", "&lt;&amp;&gt;&quot;"},
        {"&amp;", "&amp;amp;"},
        {"&lt;", "&amp;lt;"},
        {"'", "'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Zp5d::escapeXmlValue(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(XmlWriter, ReportsADeviceThatTakesNothing)
{
    QBuffer buffer;
    // Open for reading only, so writes to it fail and the writer has to return false.
    buffer.open(QIODevice::ReadOnly);
    Zp5d::CXmlOutNode root("a");
    EXPECT_FALSE(Zp5d::writeXmlDocument(&buffer, "SetFile-2D", &root));
    EXPECT_FALSE(Zp5d::writeXmlDocument(nullptr, "SetFile-2D", &root));
}

} // namespace
