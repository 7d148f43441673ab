// gdbtool: the 3D plug-in's geometry database from the shell.
//   gdbtool FILE [--resolution-style N]            builds the geometry of a structure file and
//                                                  prints its counts, regions, materials and quantities
//   gdbtool FILE --faces                           face and edge counts, per region too
//   gdbtool FILE --info parameters|bias|regions|impurities|vectors
//                                                  one information document as rows of cells
//   gdbtool FILE --save-surface OUT                writes the geometry's surface as a structure file
//   gdbtool --kdb-summary FILE                     a structure file's counts as the database reads it
//   gdbtool fixture NAME OUT [--gas] [--nan] [--cubes N] [--size S]
//                                                  writes a test structure (cube2, prism2, surfcube,
//                                                  flat2d, tetcube) with the structure writer; a
//                                                  tetcube of side S has cells of S / N
//   gdbtool --decode-units TEXT                    the units text with its "~" codes decoded
//   gdbtool --is-concentration ID [--net-doping-option N]
//                                                  whether a quantity id is a concentration
//   gdbtool demo                                   the above on the cube2 fixture

#include <gdb_fixtures.h>
#include <gdb_structure.h>

#include <kdb_structure.h>

#include <commandline.h>
#include <reporter.h>
#include <settings.h>

#include <QFile>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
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
    std::fprintf(stderr, "usage: gdbtool FILE [--resolution-style N] [--faces] [--info DOCUMENT] [--save-surface OUT]\n"
                         "       gdbtool --kdb-summary FILE\n"
                         "       gdbtool fixture NAME OUT [--gas] [--nan] [--cubes N] [--size S]\n"
                         "       gdbtool --decode-units TEXT\n"
                         "       gdbtool --is-concentration ID [--net-doping-option N]\n"
                         "       gdbtool demo\n");
    return 2;
}

// The value after an option, or null.
const QString* optionValue(const QStringList& args, const char* option)
{
    const int i = args.indexOf(QLatin1String(option));
    return i >= 0 && i + 1 < args.size() ? &args[i + 1] : nullptr;
}

bool integerOption(const QStringList& args, const char* option, int* out)
{
    const QString* text = optionValue(args, option);
    if (!text)
        return !args.contains(QLatin1String(option));
    bool ok = false;
    *out = text->toInt(&ok);
    if (!ok)
        std::fprintf(stderr, "gdbtool: %s needs an integer\n", option);
    return ok;
}

QString number(double v) { return QString::number(v, 'g', 6); }

// A structure file read by the structure database; null (reported) when it cannot be.
std::unique_ptr<KDBStructure> readStructure(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (std::FILE* f = std::fopen(name.constData(), "rb")) {
        std::fclose(f);
    } else {
        std::fprintf(stderr, "gdbtool: %s: cannot be opened\n", name.constData());
        return nullptr;
    }
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    if (!s->readFile(name.constData())) {
        std::fprintf(stderr, "gdbtool: %s: not a readable structure file\n", name.constData());
        return nullptr;
    }
    return s;
}

void printSummary(const GDBStructure& g)
{
    int tetrahedra = 0;
    for (const GDBElement* e : g.elements)
        tetrahedra += e->kind() == 0;
    print(QString("file %1\n").arg(g.filePath));
    print(QString("creator %1\n").arg(g.creator));
    if (!g.title.isEmpty() || !g.subtitle.isEmpty())
        print(QString("title %1 / %2\n").arg(g.title, g.subtitle));
    print(QString("coordinate type %1\n").arg(g.coordinateType));
    print(QString("nodes %1\n").arg(g.nodeCount));
    print(QString("elements %1 (tetrahedra %2, prisms %3)\n")
              .arg(g.elements.size())
              .arg(tetrahedra)
              .arg(int(g.elements.size()) - tetrahedra));
    print(QString("regions %1\n").arg(g.regions.size()));
    std::vector<int> elementsOf(g.regions.size(), 0);
    for (const GDBElement* e : g.elements)
        if (e->region() >= 0 && size_t(e->region()) < elementsOf.size())
            ++elementsOf[size_t(e->region())];
    for (const GDBRegion* r : g.regions) {
        const GDBMaterial* m = g.materialByCode(r->materialCode);
        print(QString("  %1 %2: material %3 %4, %5 elements%6\n")
                  .arg(r->id)
                  .arg(r->name.isEmpty() ? QString("(unnamed)") : r->name)
                  .arg(r->materialCode)
                  .arg(m ? m->name : QString("(null)"))
                  .arg(elementsOf[size_t(r->id)])
                  .arg(r->electrode ? QString(", electrode %1").arg(r->electrodeNumber) : QString()));
    }
    print(QString("materials %1\n").arg(g.materials.size()));
    for (const GDBMaterial* m : g.materials) {
        QStringList ids;
        for (int32_t id : m->regionIds)
            ids << QString::number(id);
        print(QString("  %1 (code %2, %3): regions %4\n")
                  .arg(m->name)
                  .arg(m->materialCode)
                  .arg(m->colour.name())
                  .arg(ids.join(' ')));
    }
    print(QString("impurities %1\n").arg(g.impurities.size()));
    for (const GDBImpurity* i : g.impurities)
        print(QString("  %1 %2 %3 (index %4, id %5, %6%7)\n")
                  .arg(i->name, number(i->minimum), number(i->maximum))
                  .arg(i->index)
                  .arg(i->quantityId)
                  .arg(i->logarithmic ? "log" : "linear")
                  .arg(i->units.isEmpty() ? QString() : ", " + i->units));
    QStringList vectors;
    for (const GDBVectorImpurity* v : g.vectorImpurities)
        vectors << v->name;
    print(QString("vector impurities: %1\n").arg(vectors.join(", ")));
    for (const GDBJunkParameter& p : g.junkParameters)
        print(QString("parameter %1 = %2\n").arg(p.id).arg(number(p.value)));
    for (const GDBBiasText& b : g.biasTexts)
        print(QString("bias %1 = %2\n").arg(b.name, b.value));
    print(QString("ray segments %1, refinement boxes %2, refinement lines %3\n")
              .arg(g.raySegments.size())
              .arg(g.cuboids.size())
              .arg(g.resolutionSegments.size()));
}

void printFaces(const GDBStructure& g)
{
    int quads = 0, feature = 0;
    for (const GDBFace* f : g.faces)
        quads += f->kind() == 1;
    for (const GDBEdge* e : g.edges)
        feature += e->feature;
    print(QString("faces %1 (triangles %2, quads %3) edges %4 feature %5\n")
              .arg(g.faces.size())
              .arg(int(g.faces.size()) - quads)
              .arg(quads)
              .arg(g.edges.size())
              .arg(feature));
    for (const GDBRegion* r : g.regions)
        print(QString("  region %1: faceIds %2 edgeIds %3 elementEdges %4\n")
                  .arg(r->id)
                  .arg(r->faceIds.size())
                  .arg(r->edgeIds.size())
                  .arg(r->elementEdges.size()));
}

// A document's table as rows of " | "-separated cells (a merged cell once).
void printDocument(QTextDocument* document)
{
    QTextTable* table = nullptr;
    for (QTextFrame* frame : document->rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(frame)))
            break;
    if (!table) {
        print(document->toPlainText() + "\n");
        return;
    }
    for (int r = 0; r < table->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.column() != c)
                continue;
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cells << cursor.selectedText();
        }
        print(cells.join(" | ") + "\n");
    }
}

int commandKdbSummary(const QString& path)
{
    std::unique_ptr<KDBStructure> s = readStructure(path);
    if (!s)
        return 1;
    print(QString("triangles %1 tetrahedra %2 regions %3\n")
              .arg(s->triangleCount())
              .arg(s->tetrahedronCount())
              .arg(s->regionCount()));
    print(QString("points %1 nodes %2 prisms %3 quantities %4\n")
              .arg(s->pointCount())
              .arg(s->KDBNodes::nodeCount())
              .arg(s->prismCount())
              .arg(s->KDBNodes::columnCount()));
    for (int32_t i = 0; i < s->regionCount(); ++i)
        if (const KDBRegion* r = s->regionList[i])
            print(QString("  region %1: %2 triangles\n").arg(i).arg(r->border.count()));
    return 0;
}

int commandFile(const QStringList& args)
{
    int style = 0;
    if (!integerOption(args, "--resolution-style", &style))
        return 2;
    std::unique_ptr<KDBStructure> s = readStructure(args[0]);
    if (!s)
        return 1;
    Zp5d::CommandLineRequest options;
    options.file = args[0];
    options.resolutionStyle = style;
    GDBStructure* built = nullptr;
    const QKor::Error::Status status = GDBStructure::createFromStructure(
        args[0], *s, args.contains("--resolution-style") ? &options : nullptr, &built);
    std::unique_ptr<GDBStructure> g(built);
    if (!g) {
        Zp5d::reportError(status);
        return 1;
    }
    const QString* document = optionValue(args, "--info");
    const QString* surface = optionValue(args, "--save-surface");
    if (!args.contains("--faces") && !document && !surface) {
        printSummary(*g);
        return 0;
    }
    if (args.contains("--faces"))
        printFaces(*g);
    if (document) {
        QTextDocument* d = *document == "parameters" ? g->parameterInfo()
                           : *document == "bias"     ? g->biasInfo()
                           : *document == "regions"  ? g->meshInfo()
                           : *document == "impurities" ? g->impurityInfo()
                           : *document == "vectors"  ? g->vectorImpurityInfo()
                                                     : nullptr;
        if (!d) {
            std::fprintf(stderr, "gdbtool: --info takes parameters, bias, regions, impurities or vectors\n");
            return 2;
        }
        printDocument(d);
    }
    if (surface) {
        const QKor::Error::Status saved = g->saveStructure(*surface);
        if (saved.isError()) {
            Zp5d::reportError(saved);
            return 1;
        }
        print(QString("saved the surface to %1\n").arg(*surface));
    }
    return 0;
}

int commandFixture(const QStringList& args)
{
    if (args.size() < 3)
        return usage();
    Fixtures::Cube2Options options;
    options.gas = args.contains("--gas");
    options.nan = args.contains("--nan");
    int cubes = 4;
    if (!integerOption(args, "--cubes", &cubes))
        return 2;
    std::unique_ptr<KDBStructure> s;
    if (const QString* size = optionValue(args, "--size"); size && args[1] == "tetcube") {
        bool ok = false;
        const double side = size->toDouble(&ok);
        if (!ok || !(side > 0.0) || cubes < 1)
            return usage();
        s = Fixtures::tetcube(cubes, true, side / cubes);
    } else {
        s = Fixtures::byName(args[1].toStdString(), options, cubes);
    }
    if (!s) {
        std::fprintf(stderr, "gdbtool: unknown fixture %s\n", args[1].toUtf8().constData());
        return 2;
    }
    const QByteArray out = QFile::encodeName(args[2]);
    if (!s->writeFile(out.constData())) {
        std::fprintf(stderr, "gdbtool: %s: could not be written\n", out.constData());
        return 1;
    }
    print(QString("wrote %1\n").arg(args[2]));
    return 0;
}

int commandIsConcentration(const QStringList& args)
{
    int option = 1;
    bool ok = false;
    const int id = optionValue(args, "--is-concentration")->toInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "gdbtool: --is-concentration needs an integer\n");
        return 2;
    }
    if (!integerOption(args, "--net-doping-option", &option))
        return 2;
    Zp5d::Settings::CGeneral::instance().netDopingOption().setValue(option);
    print(GDBImpurity::isConcentrationId(id) ? "true\n" : "false\n");
    return 0;
}

int commandDemo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cube2.str");
    print("--- the cube2 fixture, written and read back\n");
    if (const int rc = commandFixture({"fixture", "cube2", path}))
        return rc;
    if (const int rc = commandFile({path}))
        return rc;
    if (const int rc = commandFile({path, "--faces", "--info", "regions", "--save-surface", dir.filePath("surface.str")}))
        return rc;
    print("--- its surface, read back by the structure database\n");
    if (const int rc = commandKdbSummary(dir.filePath("surface.str")))
        return rc;
    for (const char* units : {"cm~!~@", "cm~(-3~)", "~mm", "~VC"})
        print(QString("decode-units %1 -> %2\n").arg(units, decodeUnitsEscapes(units)));
    for (int option : {0, 1}) {
        Zp5d::Settings::CGeneral::instance().netDopingOption().setValue(option);
        print(QString("net doping option %1: quantity 115 is %2a concentration, 5 is %3a concentration\n")
                  .arg(option)
                  .arg(GDBImpurity::isConcentrationId(115) ? "" : "not ")
                  .arg(GDBImpurity::isConcentrationId(5) ? "" : "not "));
    }
    return 0;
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
    if (args[0] == "fixture")
        return commandFixture(args);
    if (const QString* text = optionValue(args, "--decode-units")) {
        print(decodeUnitsEscapes(*text) + "\n");
        return 0;
    }
    if (const QString* path = optionValue(args, "--kdb-summary"))
        return commandKdbSummary(*path);
    if (optionValue(args, "--is-concentration"))
        return commandIsConcentration(args);
    if (args[0].startsWith('-'))
        return usage();
    return commandFile(args);
}
