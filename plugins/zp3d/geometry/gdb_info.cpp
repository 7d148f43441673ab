// The five information documents of a geometry (extra parameters, biases,
// mesh per region, quantities, vector quantities) shown in the 3D view's file
// information; each is built on first request and kept with the geometry.
#include <zp3d/geometry/gdb_structure.h>

#include <framework/plotutils/infotables.h>
#include <framework/plotutils/junknames.h>

#include <QCoreApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace Zp3d {

namespace {

// Turns the lists held by GDBStructure into rich-text tables that the caller can show as they are.
// Each builder returns its stored document if there is one; otherwise it creates the document,
// opens a TableWriter on it and walks one list, writing one row per entry. The header takes row 0,
// so the row counters start at 1, and the row count given to the writer leaves the header out. The
// document pointers are the shared state: once one is set, later changes to the lists no longer
// reach that table.
constexpr int kNormalWeight = 50;
constexpr int kBoldWeight = 75;

QString trFileInfo(const char* text) { return QCoreApplication::translate("File Info", text); }

// Six significant digits, switching to an exponent for very large or small values: 1234567 becomes
// 1.23457e+06, while 0.00012 stays as it is.
QString g6(double v) { return QString::number(v, 'g', 6); }

// Fills a new document with one table: a header row of the titles and the rows.
class TableWriter {
public:
    // The table belongs to the document, so it outlasts the writer, which can be a local of the
    // builder. The document must exist for as long as the writer is used.
    TableWriter(QTextDocument* document, int rows, const QStringList& titles) : m_cursor(document)
    {
        m_table = Zp5d::insertInfoTable(m_cursor, rows, titles);
        m_normal.setFontWeight(kNormalWeight);
    }
    void cell(int row, int column, const QString& text, Qt::Alignment alignment = Qt::AlignLeft)
    {
        Zp5d::setInfoTableCell(m_table, row, column, text, m_normal, alignment);
    }
    void boldCell(int row, int column, const QString& text, Qt::Alignment alignment)
    {
        // Works on a copy, so that cells written afterwards with cell() keep the normal weight.
        QTextCharFormat bold = m_normal;
        bold.setFontWeight(kBoldWeight);
        Zp5d::setInfoTableCell(m_table, row, column, text, bold, alignment);
    }
    QTextTable* table() { return m_table; }

private:
    QTextCursor m_cursor;
    QTextTable* m_table = nullptr;
    QTextCharFormat m_normal;
};

QString logOrLinear(bool logarithmic) { return logarithmic ? QStringLiteral("Log") : QStringLiteral("Linear"); }

} // namespace

QTextDocument* GDBStructure::parameterInfo()
{
    if (parameterInfoDocument)
        return parameterInfoDocument;
    parameterInfoDocument = new QTextDocument;
    // The extra row holds the grid point count written after the loop. With three parameters they
    // fill rows 1 to 3 and the count goes in row 4; with none the table still has that one row.
    TableWriter writer(parameterInfoDocument, int(junkParameters.size()) + 1,
                       {trFileInfo("Parameter"), trFileInfo("Value")});
    int row = 1;
    for (const GDBJunkParameter& p : junkParameters) {
        writer.cell(row, 0, Zp5d::junkParameterName(p.id));
        writer.cell(row, 1, g6(p.value));
        ++row;
    }
    writer.cell(row, 0, QStringLiteral("Number of Grid Points"));
    writer.cell(row, 1, QString::number(nodeCount));
    return parameterInfoDocument;
}

QTextDocument* GDBStructure::biasInfo()
{
    if (biasInfoDocument)
        return biasInfoDocument;
    biasInfoDocument = new QTextDocument;
    // Without biases the document gets a plain sentence instead of a table with only a header. It
    // is stored all the same, so the next call returns it at once.
    if (biasTexts.empty()) {
        biasInfoDocument->setPlainText(QCoreApplication::translate("Zephrane", "No bias info"));
        return biasInfoDocument;
    }
    TableWriter writer(biasInfoDocument, int(biasTexts.size()), {trFileInfo("Name"), trFileInfo("Value")});
    int row = 1;
    for (const GDBBiasText& b : biasTexts) {
        writer.cell(row, 0, b.name);
        writer.cell(row, 1, b.value);
        ++row;
    }
    return biasInfoDocument;
}

QTextDocument* GDBStructure::meshInfo()
{
    if (meshInfoDocument)
        return meshInfoDocument;
    meshInfoDocument = new QTextDocument;
    // One row per region plus the closing row of totals.
    TableWriter writer(meshInfoDocument, int(regions.size()) + 1,
                       {trFileInfo("Region"), trFileInfo("Material Name"), trFileInfo("Tetrahedrons"),
                        trFileInfo("Prisms"), trFileInfo("Triangles"), trFileInfo("Quads"), trFileInfo("Vertices")});
    int row = 1;
    // Shared by all regions and cleared for each one, which keeps the allocated memory from one
    // pass to the next.
    std::vector<int32_t> vertices;
    for (const GDBRegion* region : regions) {
        int elementKinds[2] = {0, 0}, faceKinds[2] = {0, 0};
        vertices.clear();
        // The ids are used directly as positions in elements, and kind() as a position in a
        // two-entry array, so ids must be valid indexes and kinds 0 (tetrahedron) or 1 (prism).
        for (int32_t id : region->elementIds) {
            const GDBElement* e = elements[size_t(id)];
            ++elementKinds[e->kind()];
            for (int i = 0; i < e->nodeCount(); ++i)
                vertices.push_back(e->node(i));
        }
        // Face nodes join the same list as element nodes, so a node used by both counts once for
        // the region.
        for (int32_t id : region->faceIds) {
            const GDBFace* f = faces[size_t(id)];
            ++faceKinds[f->kind()];
            for (int i = 0; i < f->nodeCount(); ++i)
                vertices.push_back(f->node(i));
        }
        // std::unique drops only adjacent repeats, hence the sort first. Two tetrahedrons sharing
        // a face push 8 nodes, of which 5 are distinct.
        std::sort(vertices.begin(), vertices.end());
        const auto distinct = std::unique(vertices.begin(), vertices.end()) - vertices.begin();
        const GDBMaterial* material = materialByCode(region->materialCode);
        writer.cell(row, 0, QString::number(region->id));
        writer.cell(row, 1, material ? material->name : QStringLiteral("(null)"));
        writer.cell(row, 2, QString::number(elementKinds[0]), Qt::AlignRight);
        writer.cell(row, 3, QString::number(elementKinds[1]), Qt::AlignRight);
        writer.cell(row, 4, QString::number(faceKinds[0]), Qt::AlignRight);
        writer.cell(row, 5, QString::number(faceKinds[1]), Qt::AlignRight);
        writer.cell(row, 6, QString::number(distinct), Qt::AlignRight);
        ++row;
    }
    // Totals are counted from the full lists and not summed over the rows, so an element counts
    // once however many regions list it, even if none does.
    int elementKinds[2] = {0, 0}, faceKinds[2] = {0, 0};
    for (const GDBElement* e : elements)
        ++elementKinds[e->kind()];
    for (const GDBFace* f : faces)
        ++faceKinds[f->kind()];
    // Joins the region and material columns of the last row under one label; the counts therefore
    // still start at column 2.
    writer.table()->mergeCells(row, 0, 1, 2);
    writer.boldCell(row, 0, trFileInfo("Total"), Qt::AlignRight);
    writer.cell(row, 2, QString::number(elementKinds[0]), Qt::AlignRight);
    writer.cell(row, 3, QString::number(elementKinds[1]), Qt::AlignRight);
    writer.cell(row, 4, QString::number(faceKinds[0]), Qt::AlignRight);
    writer.cell(row, 5, QString::number(faceKinds[1]), Qt::AlignRight);
    // Nodes on a border between regions appear in the row of each, so this can be less than the
    // column's sum: two regions of 5 vertices sharing 3 have 7 in total.
    writer.cell(row, 6, QString::number(nodeCount), Qt::AlignRight);
    return meshInfoDocument;
}

QTextDocument* GDBStructure::impurityInfo()
{
    if (impurityInfoDocument)
        return impurityInfoDocument;
    impurityInfoDocument = new QTextDocument;
    TableWriter writer(impurityInfoDocument, int(impurities.size()),
                       {trFileInfo("Index"), trFileInfo("Id"), trFileInfo("Name"), trFileInfo("Min"),
                        trFileInfo("Max"), trFileInfo("Scale"), trFileInfo("Units")});
    int row = 1;
    for (const GDBImpurity* i : impurities) {
        writer.cell(row, 0, QString::number(i->index));
        writer.cell(row, 1, QString::number(i->quantityId));
        writer.cell(row, 2, i->name);
        // The range is the one stored in the quantity when the table is first built; nothing is
        // computed from the node values here.
        writer.cell(row, 3, g6(i->minimum));
        writer.cell(row, 4, g6(i->maximum));
        writer.cell(row, 5, logOrLinear(i->logarithmic));
        writer.cell(row, 6, i->units);
        ++row;
    }
    return impurityInfoDocument;
}

QTextDocument* GDBStructure::vectorImpurityInfo()
{
    if (vectorImpurityInfoDocument)
        return vectorImpurityInfoDocument;
    vectorImpurityInfoDocument = new QTextDocument;
    TableWriter writer(vectorImpurityInfoDocument, int(vectorImpurities.size()),
                       {trFileInfo("Indices"), trFileInfo("Ids"), trFileInfo("Name"), trFileInfo("Scale"),
                        trFileInfo("Units")});
    int row = 1;
    for (const GDBVectorImpurity* v : vectorImpurities) {
        // Each arg() call fills the lowest numbered marker left, so the order x, y, z matters:
        // indices 4, 5 and 6 give "4 / 5 / 6". The ids below follow the same order, so both
        // columns match component by component.
        writer.cell(row, 0, QStringLiteral("%1 / %2 / %3").arg(v->xIndex).arg(v->yIndex).arg(v->zIndex));
        writer.cell(row, 1,
                    QStringLiteral("%1 / %2 / %3").arg(v->xQuantityId).arg(v->yQuantityId).arg(v->zQuantityId));
        writer.cell(row, 2, v->name);
        writer.cell(row, 3, logOrLinear(v->logarithmic));
        writer.cell(row, 4, v->units);
        ++row;
    }
    return vectorImpurityInfoDocument;
}

} // namespace Zp3d
