#pragma once
// Writer of the set-file XML dialect: a document type line, then indented
// elements with attributes and children but no text.

#include <QString>

#include <utility>
#include <vector>

class QIODevice;
class QTextStream;

namespace Zp5d {

class CXmlOutNode {
public:
    explicit CXmlOutNode(const QString& name);
    CXmlOutNode(const CXmlOutNode&) = delete;
    CXmlOutNode& operator=(const CXmlOutNode&) = delete;
    ~CXmlOutNode();

    // A new child with the tag, appended and returned; owned by this node.
    CXmlOutNode* addChild(const QString& name);
    // Takes ownership of a node built elsewhere; null is ignored.
    void appendChild(CXmlOutNode* child);

    // Escapes the value. Attributes are written in the order they were set;
    // a name set twice is written twice.
    void setAttribute(const QString& name, const QString& value);

    // This node and its subtree, indented one blank per depth, one element
    // per line, the stream flushed after every line.
    void write(QTextStream& stream, int depth) const;

    const QString& name() const { return mName; }
    const std::vector<CXmlOutNode*>& children() const { return mChildren; }
    const std::vector<std::pair<QString, QString>>& attributes() const { return mAttributes; }

private:
    QString mName;
    std::vector<CXmlOutNode*> mChildren;                  // owned
    std::vector<std::pair<QString, QString>> mAttributes; // values escaped
};

// "&" first, so that the entities made after it are not escaped again.
QString escapeXmlValue(const QString& value);

// Writes "<!DOCTYPE type>" and, below it, the root (when not null) as UTF-8
// to a device that the caller has opened and will close. No XML declaration.
// Returns false when the device did not take everything.
bool writeXmlDocument(QIODevice* device, const QString& documentType, const CXmlOutNode* root);

} // namespace Zp5d
