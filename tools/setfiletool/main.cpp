// setfiletool: writes and reads the set-file XML dialect from the shell.
//   setfiletool golden [FILE]                  the writer's reference document
//   setfiletool parse FILE TYPE KEYWORD...     the tree read against the keywords
//   setfiletool tokens FILE                    the tokenizer's output
//   setfiletool demo

#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <framework/errors/savefile.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Indexed by the token's kind in the tokens command, so the order has to follow the tokenizer's
// enumeration, with "end" as entry 8.
const char* const kKindNames[] = {"<", "</", "/>", "string", "name", ">", "/", "=", "end"};

// Returns the bytes by value. The printf calls take constData() from the temporary, which is valid
// only until the end of that statement.
QByteArray utf8(const QString& s)
{
    return s.toUtf8();
}

// Prints a node with its attributes on one line, then its children one level deeper, in document
// order.
void printTree(const Zp5d::CXmlInNode* node, const Zp5d::XmlKeywordTable& keywords, int depth)
{
    // Looks the table up backwards, from id to keyword, for elements and attributes alike. An id
    // that the table lacks is printed as a number.
    auto nameOf = [&](int id) {
        for (const auto& k : keywords)
            if (k.second == id)
                return k.first;
        return QString::number(id);
    };
    // The width argument pads an empty string, which gives two spaces per level: none at depth 0
    // and six at depth 3.
    std::printf("%*s%s", depth * 2, "", utf8(nameOf(node->id())).constData());
    for (const auto& a : node->attributes())
        std::printf("  %s=[%s]", utf8(nameOf(a.first)).constData(), utf8(a.second).constData());
    std::printf("\n");
    for (const Zp5d::CXmlInNode* child : node->children())
        printTree(child, keywords, depth + 1);
}

// Prints the tree or the reader's message; false on an error.
bool parseAndPrint(const QString& text, const Zp5d::XmlKeywordTable& keywords, const QString& type)
{
    // The parser reports errors by throwing a QString. The message goes to standard output, since
    // it is a result of the command like the tree. A null root is not an error and still returns
    // true.
    try {
        std::unique_ptr<Zp5d::CXmlInNode> root(Zp5d::parseXmlDocument(text, keywords, type));
        if (!root)
            std::printf("(no root element)\n");
        else
            printTree(root.get(), keywords, 0);
        return true;
    } catch (const QString& error) {
        std::printf("%s\n", utf8(error).constData());
        return false;
    }
}

bool readText(const char* path, QString& text)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "setfiletool: cannot read %s\n", path);
        return false;
    }
    text = QString::fromUtf8(f.readAll());
    return true;
}

std::unique_ptr<Zp5d::CXmlOutNode> goldenTree()
{
    auto root = std::make_unique<Zp5d::CXmlOutNode>("a");
    root->setAttribute("x", "1");
    root->addChild("b");
    // The value holds <, &, > and a double quote, so the reference document shows how the writer
    // escapes them inside an attribute. addChild() returns the new child, which lets the attribute
    // be set in the same statement.
    root->addChild("c")->setAttribute("y", "<&>\"");
    return root;
}

// A null path means standard output; otherwise the document goes through a SaveFile.
bool writeTo(const char* path, const QString& type, const Zp5d::CXmlOutNode* root)
{
    if (!path) {
        QFile out;
        // Opened on the existing stream without asking for the handle to be closed, so stdout
        // stays open after this QFile is gone.
        if (!out.open(stdout, QIODevice::WriteOnly) || !Zp5d::writeXmlDocument(&out, type, root)) {
            std::fprintf(stderr, "setfiletool: cannot write to standard output\n");
            return false;
        }
        return true;
    }
    Zp5d::SaveFile out(QString::fromLocal8Bit(path));
    // The order matters: commit() is reached only when opening and writing have both succeeded,
    // and its own failure is reported in the same way.
    if (!out.open() || !Zp5d::writeXmlDocument(&out, type, root) || !out.commit()) {
        std::fprintf(stderr, "setfiletool: cannot write %s: %s\n", path, qPrintable(out.cause()));
        return false;
    }
    return true;
}

int demo()
{
    // Elements and attributes share one table, and printTree() turns ids back into names through
    // it, so each id is used once: 1 to 4 for elements, 10 to 13 for attributes.
    const Zp5d::XmlKeywordTable keywords = {{"SetFile", 1}, {"Plot", 2}, {"Axis", 3}, {"Title", 4},
                                            {"name", 10}, {"text", 11}, {"min", 12}, {"max", 13}};
    Zp5d::CXmlOutNode root("SetFile");
    Zp5d::CXmlOutNode* plot = root.addChild("Plot");
    plot->setAttribute("name", "IdVg <lin> & \"sat\"");
    Zp5d::CXmlOutNode* axis = plot->addChild("Axis");
    axis->setAttribute("min", "0");
    axis->setAttribute("max", "1.5");
    axis->setAttribute("colour", "red"); // not in the reader's table: skipped
    // The literal is split before the A because a hex escape takes every hex digit that follows:
    // "\xB5A" would be read as one escape.
    plot->addChild("Title")->setAttribute("text", QString::fromUtf8("Drain current (\xC2\xB5" "A)"));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Zp5d::writeXmlDocument(&buffer, "SetFile-2D", &root);
    std::printf("Written:\n%s\n", buffer.data().constData());
    const QString text = QString::fromUtf8(buffer.data());
    std::printf("Read back as SetFile-2D (ids from the keyword table, \"colour\" unknown):\n");
    parseAndPrint(text, keywords, "SetFile-2D");
    std::printf("\nRead as SetFile-3D:\n");
    // The same text is read again with a different expected type, and whatever the reader answers
    // is printed. The demo ignores these results and returns 0 in either case.
    parseAndPrint(text, keywords, "SetFile-3D");
    std::printf("\nRead with \"Title\" missing from the table:\n");
    // A copy, so the full table stays intact. Here an element name is removed, whereas "colour"
    // above was an unknown attribute.
    Zp5d::XmlKeywordTable fewer = keywords;
    fewer.erase("Title");
    parseAndPrint(text, fewer, "SetFile-2D");
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: setfiletool golden [FILE]\n"
                         "       setfiletool parse FILE TYPE KEYWORD...\n"
                         "       setfiletool tokens FILE\n"
                         "       setfiletool demo\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return usage();
    const char* cmd = argv[1];
    if (std::strcmp(cmd, "demo") == 0 && argc == 2)
        return demo();
    // With no FILE, argc is 2 and the null path selects standard output. The temporary tree lives
    // until the whole expression is evaluated, so the raw pointer is valid throughout writeTo().
    if (std::strcmp(cmd, "golden") == 0 && argc <= 3)
        return writeTo(argc == 3 ? argv[2] : nullptr, "SetFile-2D", goldenTree().get()) ? 0 : 1;
    if (std::strcmp(cmd, "parse") == 0 && argc >= 4) {
        QString text;
        if (!readText(argv[2], text))
            return 1;
        Zp5d::XmlKeywordTable keywords;
        // Ids follow the order on the command line, starting at 1: the first keyword is argv[4]
        // and gets 4 - 3 = 1. With no keywords the table is empty.
        for (int i = 4; i < argc; ++i)
            keywords.emplace(QString::fromLocal8Bit(argv[i]), i - 3);
        return parseAndPrint(text, keywords, QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    if (std::strcmp(cmd, "tokens") == 0 && argc == 3) {
        QString text;
        if (!readText(argv[2], text))
            return 1;
        Zp5d::CXmlTokenizer tokenizer(text);
        for (;;) {
            const Zp5d::CXmlTokenizer::Token t = tokenizer.next();
            // Printed before the test for the end, so the closing "end" token appears in the
            // output as well.
            std::printf("%d %-6s %s\n", t.kind, kKindNames[t.kind], utf8(t.value).constData());
            if (t.kind == Zp5d::CXmlTokenizer::End)
                break;
        }
        return 0;
    }
    return usage();
}
