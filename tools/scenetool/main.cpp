// scenetool: the 3D plug-in's scene objects from the shell.
//   scenetool FILE --probe-element N     the probe cell of element N: its region, nodes,
//                                        faces with normals and node values
//   scenetool demo                       the above on the cube2 fixture

#include <gdb_fixtures.h>
#include <gdb_structure.h>
#include <object_material.h>
#include <object_region.h>
#include <probe_cell.h>

#include <kdb_structure.h>

#include <reporter.h>
#include <settings.h>

#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Zp3d;

namespace {

void print(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

int usage()
{
    std::fprintf(stderr, "usage: scenetool FILE --probe-element N\n"
                         "       scenetool demo\n");
    return 2;
}

const QString* optionValue(const QStringList& args, const char* option)
{
    const int i = args.indexOf(QLatin1String(option));
    return i >= 0 && i + 1 < args.size() ? &args[i + 1] : nullptr;
}

QString number(double v) { return QString::number(v, 'g', 6); }
QString point(const Point3d& p) { return QString("(%1, %2, %3)").arg(number(p.x), number(p.y), number(p.z)); }

// A structure file read by the structure database; null (reported) when it cannot be.
std::unique_ptr<KDBStructure> readStructure(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "scenetool: %s: cannot be opened\n", name.constData());
        return nullptr;
    }
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    if (!s->readFile(name.constData())) {
        std::fprintf(stderr, "scenetool: %s: not a readable structure file\n", name.constData());
        return nullptr;
    }
    return s;
}

// The geometry of a structure file; null (reported) when it cannot be built.
std::unique_ptr<GDBStructure> readGeometry(const QString& path)
{
    std::unique_ptr<KDBStructure> s = readStructure(path);
    if (!s)
        return nullptr;
    GDBStructure* built = nullptr;
    const QKor::Error::Status status = GDBStructure::createFromStructure(path, *s, nullptr, &built);
    if (!built)
        Zp5d::reportError(status);
    return std::unique_ptr<GDBStructure>(built);
}

struct NoOwner : MaterialOwner {
    void markRegionsChanged() override {}
};

void printCell(const GDBStructure& g, const ProbeCell& cell, int32_t region)
{
    print(QString("cell %1 region %2 nodes %3 faces %4\n")
              .arg(cell.name)
              .arg(region)
              .arg(cell.nodes.size())
              .arg(cell.faces.size()));
    for (size_t f = 0; f < cell.faces.size(); ++f) {
        QStringList nodes;
        for (int32_t n : cell.faces[f].nodes)
            nodes << QString::number(n);
        print(QString("  face %1 nodes %2 normal %3\n").arg(f).arg(nodes.join(' '), point(cell.faces[f].normal)));
    }
    for (size_t n = 0; n < cell.nodes.size(); ++n) {
        QStringList values;
        const std::vector<double>& v = cell.nodes[n].values;
        for (size_t q = 0; q < v.size() && q < g.impurities.size(); ++q)
            values << QString("%1=%2").arg(g.impurities[q]->name, number(v[q]));
        print(QString("  node %1 %2 %3\n").arg(n).arg(point(cell.nodes[n].position), values.join(' ')));
    }
}

int commandProbeElement(const QString& path, const QString& elementText)
{
    bool ok = false;
    const int element = elementText.toInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "scenetool: --probe-element needs an integer\n");
        return 2;
    }
    std::unique_ptr<GDBStructure> g = readGeometry(path);
    if (!g)
        return 1;
    if (element < 0 || size_t(element) >= g->elements.size()) {
        std::fprintf(stderr, "scenetool: no element %d (the structure has %zu)\n", element, g->elements.size());
        return 1;
    }
    // Material and region objects made straight from the geometry's groups.
    NoOwner owner;
    std::vector<std::unique_ptr<CObjectMaterial>> materials;
    std::vector<CObjectRegion*> regionObjects(g->regions.size(), nullptr);
    for (GDBMaterial* group : g->materials) {
        materials.emplace_back(new CObjectMaterial(&owner, group, false, nullptr));
        for (int32_t r : group->regionIds)
            if (r >= 0 && size_t(r) < regionObjects.size())
                regionObjects[size_t(r)] =
                    new CObjectRegion(materials.back().get(), g->regions[size_t(r)], g->regions[size_t(r)]->name,
                                      group->colour, nullptr);
    }
    const GDBElement& e = *g->elements[size_t(element)];
    CObjectRegion* region = e.region() >= 0 && size_t(e.region()) < regionObjects.size()
                                ? regionObjects[size_t(e.region())]
                                : nullptr;
    std::unique_ptr<ProbeCell> cell(region ? buildProbeCellForElement(*g, *region, e, g->filePath) : nullptr);
    if (!cell) {
        std::fprintf(stderr, "scenetool: element %d gives no cell\n", element);
        return 1;
    }
    printCell(*g, *cell, e.region());
    return 0;
}

int commandDemo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cube2.str");
    const QByteArray name = QFile::encodeName(path);
    if (!Fixtures::cube2()->writeFile(name.constData())) {
        std::fprintf(stderr, "scenetool: %s: could not be written\n", name.constData());
        return 1;
    }
    print("--- the probe cell of element 0 of the cube2 fixture\n");
    return commandProbeElement(path, "0");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Zp5d::Settings::createAll();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    if (args[0] == "demo")
        return commandDemo();
    if (args[0].startsWith('-'))
        return usage();
    if (const QString* element = optionValue(args, "--probe-element"))
        return commandProbeElement(args[0], *element);
    return usage();
}
