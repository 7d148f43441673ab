#include <framework/xmlsetfile/fuzz/xml_fuzz_read.h>

#include <framework/xmlsetfile/xmlreader.h>

#include <climits>
#include <memory>

namespace {

// Tag and attribute names that the seeds use; any other name is an unknown
// tag (an error) or a skipped attribute.
const Zp5d::XmlKeywordTable kKeywords = {
    {"a", 1},         {"b", 2},     {"c", 3},      {"x", 10},     {"y", 11},   {"\xC3\xA9t\xC3\xA9", 12},
    {"SetFile", 20},  {"Plot", 21}, {"Axis", 22},  {"Title", 23}, {"name", 30}, {"min", 31},
    {"max", 32},      {"text", 33},
};

} // namespace

void xmlSetFileFuzzRead(const uint8_t* data, size_t size)
{
    if (size > size_t(INT_MAX))
        return;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    for (const char* type : {"SetFile-2D", "SetFile-3D"}) {
        try {
            std::unique_ptr<Zp5d::CXmlInNode> root(Zp5d::parseXmlDocument(text, kKeywords, QString::fromLatin1(type)));
        } catch (const QString&) {
            // A syntax error is the reader's answer to a broken file.
        }
    }
}
