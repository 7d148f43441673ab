/*
 * Builds a tree of elements in memory and writes it out as indented text. Attribute values are
 * escaped when they are set, so write() copies them to the stream as they are. Each node deletes
 * its children, so deleting the root frees the whole tree. writeXmlDocument() puts the type line
 * first and then lets the root write itself recursively.
 */
#include <framework/xmlsetfile/xmlwriter.h>

#include <QIODevice>
#include <QTextStream>

namespace Zp5d {

CXmlOutNode::CXmlOutNode(const QString& name) : mName(name) {}

CXmlOutNode::~CXmlOutNode()
{
    for (CXmlOutNode* child : mChildren)
        delete child;
}

CXmlOutNode* CXmlOutNode::addChild(const QString& name)
{
    CXmlOutNode* child = new CXmlOutNode(name);
    mChildren.push_back(child);
    return child;
}

// The node must have no other parent and must not be appended twice, or it would be deleted twice.
void CXmlOutNode::appendChild(CXmlOutNode* child)
{
    if (child)
        mChildren.push_back(child);
}

QString escapeXmlValue(const QString& value)
{
    QString text = value;
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return text;
}

void CXmlOutNode::setAttribute(const QString& name, const QString& value)
{
    // The name goes in unescaped, as tag names do, so callers must pass a valid XML name.
    mAttributes.emplace_back(name, escapeXmlValue(value));
}

void CXmlOutNode::write(QTextStream& stream, int depth) const
{
    const QString indent(depth, QLatin1Char(' '));
    // Every attribute is followed by a blank, the last one too.
    QString attributes;
    for (const auto& a : mAttributes)
        attributes += a.first + QLatin1String("=\"") + a.second + QLatin1String("\" ");
    // The blank after the name is added only when attributes follow; a childless node "a" without
    // any is closed directly after its name.
    const QString open = attributes.isEmpty() ? QLatin1Char('<') + mName
                                              : QLatin1Char('<') + mName + QLatin1Char(' ') + attributes;
    if (mChildren.empty()) {
        stream << indent << open << "/>" << '\n';
        stream.flush();
        return;
    }
    stream << indent << open << '>' << '\n';
    stream.flush();
    for (const CXmlOutNode* child : mChildren)
        child->write(stream, depth + 1);
    stream << indent << "</" << mName << '>' << '\n';
    stream.flush();
}

bool writeXmlDocument(QIODevice* device, const QString& documentType, const CXmlOutNode* root)
{
    if (!device)
        return false;
    QTextStream stream(device);
    // Set before the first output, so that the type line is encoded as UTF-8 too.
    stream.setCodec("UTF-8");
    stream << "<!DOCTYPE " << documentType << '>' << '\n';
    stream.flush();
    // Without a root the document is just its type line, and that counts as success.
    if (root)
        root->write(stream, 0);
    // Flushed here, so that a failed write shows in the status.
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

} // namespace Zp5d
