// Every element name of the 2D set file and every kind of statement of the
// older line-oriented 2D files is held to the set-file limits before
// anything of a file is applied: one past its kind's limit is refused whole,
// naming the kind and the file, and a file at the limit is read. The names
// come from the reader's own keyword map and the kinds from the language's
// own statement rules, so a new one is covered without a new row; each name
// stands where the writer puts it in a saved view of each plot type.
#include <zp2d/setfile/tests/functionfixture.h>
#include <zp2d/setfile/tests/setfiletesting.h>

#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/setfile/setfile2delements.h>
#include <zp2d/setfile/setfile2dvocab.h>

#include <zp2d/cmdlang/zpcs_grammar.h>
#include <zp2d/cmdlang/zpcs_scanner.h>
#include <zp2d/cmdlang/zpcs_tokens.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotlabels.h>
#include <zp2d/utils/coordshifttable.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/tools/cutlinecore.h>
#include <zp2d/view/tools/cutlinedlg.h>

#include <framework/xmlsetfile/setfilelimits.h>
#include <framework/xmlsetfile/tests/repeateddocument.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using namespace Zp2d;
using namespace SetFileTest;
using Zp2dTest::clearUserFunctions;
using Zp5d::SetFileFormat;
using K = SetFile2DKeyword;

// A test file holds at most this many of one kind; the plot holds the rest
// of a larger limit, as the readers count what it holds.
constexpr int kMostInAFile = 2048;
// Far above what a file at its limit takes on a busy machine: it bounds a
// cost that grows with the square of the count.
constexpr qint64 kHangBoundMs = 120000;

const char* const kPlane = "RSMFILE plane\nOUTPUT y 0 1\nINPUT A 0 10 5\nINPUT B 0 1 0.5\nMODEL POLY\nLINEAR 20 1\n";
const char* const kTable = "L, W ,Vt\ninput:D,inputs,INPUT\n1,2,0.5\n2,2,0.7\n3,4,0.9\n";

// An element as a file holds it: its tag and attributes, without children.
QString elementText(const Zp5d::CXmlInNode& node)
{
    QString text = QLatin1Char('<') + kwName(keywordOf(node.id()));
    for (const auto& [id, value] : node.attributes())
        text += QStringLiteral(" %1=\"%2\"").arg(kwName(keywordOf(id)), Zp5dTest::escapedValue(value));
    return text + QStringLiteral(" />\n");
}

// Where a name stands: in a file for this view, inside these elements.
struct Place {
    View* view = nullptr;
    QStringList path;
    QString element;
};

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

CutlineDlg* cutlineTool()
{
    return dynamic_cast<CutlineDlg*>(ToolMgr::instance()->dialog(ToolCutline));
}

// The text of a statement of the rule: its words as a file spells them,
// "1" for numbers and expressions, "1" quoted for texts. A comment is
// written alone on its line: it takes the rest of the line.
QString statementText(const ZpcsRule& rule)
{
    QStringList words;
    for (int i = 0; i < rule.length; ++i) {
        const int s = rule.symbols[i];
        if (s == kZpcsExpr || s == ZPCS_INT || s == ZPCS_FLOAT)
            words << QStringLiteral("1");
        else if (s == ZPCS_STRING)
            words << QStringLiteral("\"1\"");
        else if (s == ZPCS_ONOFF)
            words << QStringLiteral("on");
        else if (s == ZPCS_COMMENT)
            words << QStringLiteral("# a comment");
        else if (const char* spelling = zpcs_keywordSpelling(s))
            words << QLatin1String(spelling);
        else
            words << QString(QChar(s));
    }
    return words.join(QLatin1Char(' '));
}

class SetFileLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearUserFunctions();
        mesh = f.open(QStringLiteral("diode2d.str"));
        ASSERT_TRUE(mesh && mesh->plot());
        // The mesh keeps a cutline, and its cross-section plot is a view.
        for (View* v : f.views())
            v->setSelected(v == mesh);
        f.attachCutlineTool(*mesh);
        ASSERT_NE(cutlineTool(), nullptr);
        cutlineTool()->makeSingleCut({0.75, 0.0}, {0.75, 1.0}, true);
        ASSERT_EQ(storedCutlineCount(*mesh->plot()), 1);
        Plot* sectionPlot = mesh->plot()->display.mesh.cutlines[0].plot;
        ASSERT_TRUE(sectionPlot);
        section = dynamic_cast<View*>(sectionPlot->view);
        ASSERT_NE(section, nullptr);
        xy = f.base().open(f.base().ivFile(QStringLiteral("iv.dat")));
        rsm = f.base().open(f.base().write(QStringLiteral("plane.rsm"), kPlane));
        hrx = f.base().open(f.base().write(QStringLiteral("table.csv"), kTable));
        ASSERT_TRUE(xy && rsm && hrx);
        ASSERT_EQ(xy->plot()->type, PlotTypeXY);
        ASSERT_EQ(rsm->plot()->type, PlotTypeRsm);
        ASSERT_EQ(hrx->plot()->type, PlotTypeHrx);
        // A label on each, so that the saved views hold labels too.
        for (View* v : {mesh, section, xy, rsm, hrx}) {
            ZPLabel label;
            label.text = QStringLiteral("note");
            v->plot()->addLabel(label);
        }
    }
    void TearDown() override { clearUserFunctions(); }

    // The view as a saved set file.
    QString saved(View& view)
    {
        const QString path = f.base().dir.filePath(QStringLiteral("saved.setx"));
        EXPECT_FALSE(WriteSetFile2D(path, view).isError());
        return readAll(path);
    }

    // What a refused file must leave as it was: the view as saved (its
    // plot, the global settings, the user functions), its labels and the
    // views. The labels are looked at apart: saving hundreds of thousands
    // of them twice a kind would cost more than the files' reading.
    struct State {
        QString saved;
        uint labels = 0;
        size_t views = 0;
        bool operator==(const State& o) const { return saved == o.saved && labels == o.labels && views == o.views; }
    };
    State state(View& view)
    {
        Plot& p = *view.plot();
        uint labels = qHash(p.labelCount);
        for (const ZPLabel& l : p.labels)
            labels = qHash(std::make_pair(qHash(l.text, labels),
                                          qHash(l.fromX) ^ qHash(l.fromY) ^ uint(l.align * 31 + l.rotation)));
        std::vector<ZPLabel> held;
        held.swap(p.labels);
        const int count = p.labelCount;
        p.labelCount = 0;
        State s{saved(view), labels, f.views().size()};
        p.labels.swap(held);
        p.labelCount = count;
        return s;
    }

    // The first place each element name stands in the saved views.
    std::map<QString, Place> writtenPlaces()
    {
        std::map<QString, Place> places;
        for (View* v : {mesh, section, xy, rsm, hrx}) {
            std::unique_ptr<Zp5d::CXmlInNode> root = parse(saved(*v));
            if (!root)
                continue;
            std::vector<std::pair<const Zp5d::CXmlInNode*, QStringList>> pending{{root.get(), {}}};
            while (!pending.empty()) {
                const auto [node, path] = pending.back();
                pending.pop_back();
                for (const Zp5d::CXmlInNode* child : node->children()) {
                    const QString name = kwName(keywordOf(child->id()));
                    places.emplace(name, Place{v, path, elementText(*child)});
                    pending.emplace_back(child, QStringList(path) << name);
                }
            }
        }
        return places;
    }

    // What the plot holds of a kind that the readers count with the file's.
    static long long held(View& view, const QString& name, const QString& parent)
    {
        const Plot& p = *view.plot();
        if (name == QLatin1String("label") && (parent.isNull() || parent == QLatin1String("plot")))
            return p.labelCount;
        if (name == QLatin1String("cutline") && (parent.isNull() || parent == QLatin1String("mesh2d")))
            return p.type == PlotTypeMesh ? storedCutlineCount(p) : 0;
        return 0;
    }

    // Makes the plot hold labels up to `total`, so that a file at the limit
    // fits a test; the labels it held before come back with restoreLabels.
    void holdLabels(View& view, long long total)
    {
        Plot& p = *view.plot();
        keptLabels = p.labels;
        std::vector<ZPLabel> more(size_t(total - p.labelCount));
        for (size_t i = 0; i < more.size(); ++i)
            more[i].text = QStringLiteral("held %1").arg(i);
        addPlotLabels(p, std::move(more));
    }
    void restoreLabels(View& view)
    {
        if (keptLabels.empty())
            return;
        Plot& p = *view.plot();
        p.labels = std::move(keptLabels);
        p.labelCount = int(p.labels.size());
        keptLabels.clear();
    }

    // The most of a kind a file read onto the view may hold with what the
    // plot holds: the row's limit, or what the plot allows of a kind saved
    // per level.
    static long long limitOf(View& view, const QString& name, const QString& parent)
    {
        return setFile2DElementCount(*view.plot()).limit(name, parent);
    }

    // How many of the kind a file may add to what the view holds; a limit
    // beyond a test file's size is met with labels the plot holds.
    long long room(View& view, const QString& name, const QString& parent, long long limit)
    {
        long long n = limit - held(view, name, parent);
        if (n > kMostInAFile && name == QLatin1String("label")) {
            holdLabels(view, limit - kMostInAFile);
            n = limit - held(view, name, parent);
        }
        EXPECT_LE(n, kMostInAFile) << "no way to hold " << name.toStdString() << " for a file at its limit";
        return n;
    }

    // Reads the file onto the view and says how it went: "ok", or the reason.
    std::string readXml(View& view, const QString& document, qint64* ms)
    {
        QElapsedTimer timer;
        timer.start();
        const QString name = QStringLiteral("limits.setx");
        const QKor::Error::Status status = ReadSetFile2DBytes(document.toUtf8(), name, view);
        *ms = timer.elapsed();
        return reasonOf(status, name);
    }
    std::string readLines(View& view, const QString& text, qint64* ms)
    {
        const QString path = f.base().write(QStringLiteral("limits.set"), text.toLatin1());
        QElapsedTimer timer;
        timer.start();
        const QKor::Error::Status status = readLegacySetFile2D(view, path);
        *ms = timer.elapsed();
        return reasonOf(status, path);
    }
    static std::string reasonOf(const QKor::Error::Status& status, const QString& path)
    {
        if (!status.isError())
            return "ok";
        const QString prefix = QStringLiteral("Unable to read Set File\n\"%1\"\n").arg(QDir::toNativeSeparators(path));
        const QString text = QString::fromUtf8(status.text());
        return (text.startsWith(prefix) ? text.mid(prefix.size()) : text).toStdString();
    }

    Fixture f;
    // A view of each plot type that keeps a set-file element of its own.
    View *mesh = nullptr, *section = nullptr, *xy = nullptr, *rsm = nullptr, *hrx = nullptr;
    std::vector<ZPLabel> keptLabels;
};

QString documentOf(const QStringList& path, const QString& element, long long n)
{
    return Zp5dTest::repeatedDocument(QStringLiteral("SetFile-2D"), path, element, n);
}

// Every name of the vocabulary, each where a saved view writes it (under
// the root when none does), at its limit and one past it.
TEST_F(SetFileLimits, EveryElementNameIsHeldToItsLimit)
{
    const std::map<QString, Place> places = writtenPlaces();
    // The saved views hold what the rows are about: a label, a cutline.
    ASSERT_TRUE(places.count(QStringLiteral("label")) && places.count(QStringLiteral("cutline")));
    for (const auto& [name, id] : setFile2DKeywords()) {
        const auto found = places.find(name);
        const Place place =
            found != places.end() ? found->second : Place{mesh, {}, QStringLiteral("<%1 />\n").arg(name)};
        const QString parent = place.path.isEmpty() ? kwName(K::setfile) : place.path.last();
        const QStringList around = QStringList(kwName(K::setfile)) + place.path;
        const Zp5d::SetFileElementKind& kind = Zp5d::setFileElementKind(SetFileFormat::Xml2D, name, parent);
        View& view = *place.view;
        SCOPED_TRACE(name.toStdString() + " in " + around.join('/').toStdString());
        long long n = room(view, name, parent, limitOf(view, name, parent));
        // The elements around it that have its name count too (by name, under the default).
        if (!kind.name)
            n -= around.count(name);

        const State before = state(view);
        qint64 ms = 0;
        EXPECT_EQ(readXml(view, documentOf(place.path, place.element, n + 1), &ms),
                  Zp5d::setFileElementRefusal(kind, name, limitOf(view, name, parent)).toStdString());
        EXPECT_TRUE(state(view) == before) << "a refused file changed the view";

        EXPECT_EQ(readXml(view, documentOf(place.path, place.element, n), &ms), "ok");
        EXPECT_LT(ms, kHangBoundMs);
        restoreLabels(view);
        clearUserFunctions();
    }
}

// The records of the functions element are counted from what its reader
// takes of it, each kind apart as the store keeps it, before any function is
// stored; the functions the store holds are replaced by position, so a file
// within the bound never takes a full list past it.
TEST_F(SetFileLimits, UserFunctionRecordsAreHeldToTheStoresBound)
{
    const auto document = [](const char* kind, int n, const QString& prefix) {
        QString element = QStringLiteral("<functions");
        for (int i = 0; i < n; ++i)
            element += QStringLiteral(" %1_name=\"%2%3\" %1_definition=\"%3*2\" %1_units=\"u\"")
                           .arg(QLatin1String(kind), prefix)
                           .arg(i);
        return documentOf({}, element + QStringLiteral(" />\n"), 1);
    };
    const struct {
        const char* kind;
        int type;
        View** view; // a plot that evaluates functions of the kind
    } kinds[] = {{"impurity", Impurity, &mesh}, {"graph", Graph, &xy}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        View& view = **k.view;
        const std::vector<UserFunction>& list = k.type == Graph ? FunctionStore::graphFunctions
                                                                 : FunctionStore::impurityFunctions;
        const Zp5d::SetFileElementKind& kind =
            Zp5d::setFileElementKind(SetFileFormat::Xml2D, functionRecordName(k.type), kwName(K::functions));
        ASSERT_NE(kind.name, nullptr);
        ASSERT_EQ(kind.limit, kMaxUserFunctions) << "the set file takes what the store keeps";
        const std::string refusal = Zp5d::setFileElementRefusal(kind, kind.name).toStdString();
        qint64 ms = 0;
        for (const bool full : {false, true}) {
            SCOPED_TRACE(full ? "onto a full list" : "onto an empty store");
            const State before = state(view);
            EXPECT_EQ(readXml(view, document(k.kind, kind.limit + 1, QStringLiteral("new")), &ms), refusal);
            EXPECT_TRUE(state(view) == before);
            EXPECT_EQ(list.size(), full ? size_t(kind.limit) : 0u);
            EXPECT_EQ(readXml(view, document(k.kind, kind.limit, QStringLiteral("new")), &ms), "ok");
            EXPECT_LT(ms, kHangBoundMs);
            ASSERT_EQ(list.size(), size_t(kind.limit));
            EXPECT_EQ(list.back().name, QStringLiteral("new%1").arg(kind.limit - 1));
            if (!full) {
                clearUserFunctions();
                FunctionStore store;
                for (int i = 0; i < kind.limit; ++i)
                    store.setFunction(k.type, i, {QStringLiteral("old%1").arg(i), QStringLiteral("1"), QString()});
            }
        }
        clearUserFunctions();
    }
}

// Both lists filled to the store's bound through the store itself, saved
// with the program's writer: the file loads back onto the view.
TEST_F(SetFileLimits, AStoreFilledToItsBoundIsSavedAndLoadsBack)
{
    FunctionStore store;
    for (const int type : {Impurity, Graph})
        for (int i = 0; i < kMaxUserFunctions; ++i)
            ASSERT_EQ(store.setFunction(type, i, {QStringLiteral("fn%1_%2").arg(type).arg(i), QStringLiteral("1"),
                                                  QStringLiteral("u")}),
                      1);
    ASSERT_EQ(store.setFunction(Impurity, kMaxUserFunctions, {QStringLiteral("past"), QStringLiteral("1"), {}}), 0);
    const auto names = [] {
        QStringList list;
        for (const auto* functions : {&FunctionStore::impurityFunctions, &FunctionStore::graphFunctions})
            for (const UserFunction& f : *functions)
                list << f.name;
        return list;
    };
    const QStringList stored = names();
    for (View* view : {mesh, xy}) {
        SCOPED_TRACE(plotTypeText(view->plot()->type).toStdString());
        qint64 ms = 0;
        EXPECT_EQ(readXml(*view, saved(*view), &ms), "ok");
        EXPECT_LT(ms, kHangBoundMs);
        EXPECT_EQ(names(), stored);
    }
}

// Every kind of statement, each rule of the kind in turn, eight to a line
// joined by ';' as the older files may hold them: one past the limit is
// refused before any runs, a file at the limit runs. The cutline the mesh
// holds and the labels of its plot count with the file's. A comment that
// ends a line, the usual way to annotate a hand-written file, is no
// statement: the file at the limit with one after every line runs, and each
// form of the kind runs as it does without it (no line more is named as
// one that does not run). Comment lines, indented or not, are no
// statements however many a file holds.
TEST_F(SetFileLimits, EveryStatementKindIsHeldToItsLimit)
{
    std::map<QString, QStringList> statements;
    QString commentWord;
    for (const ZpcsRule& rule : zpcs_statementRules()) {
        const QString word = QLatin1String(zpcs_statementWord(rule.number));
        if (rule.symbols[0] == ZPCS_COMMENT)
            commentWord = word;
        statements[word] << statementText(rule);
    }
    ASSERT_TRUE(statements.count(QStringLiteral("cutline")) && statements.count(QStringLiteral("label")));
    ASSERT_FALSE(commentWord.isEmpty());
    const QString note = QStringLiteral(" # a note on the line");
    // n statements of the forms in turn, each line ended by `after`.
    const auto file = [](const QStringList& forms, long long n, const QString& after = QString()) {
        QString text;
        for (long long i = 0; i < n; ++i) {
            const QString& s = forms[int(i % forms.size())];
            // A line that begins with its hash sign is a comment line, no
            // statement: the comment statement follows a blank.
            const bool comment = s.startsWith(QLatin1Char('#'));
            text += comment ? QStringLiteral(" ") + s : s;
            text += comment || i % 8 == 7 ? after + QStringLiteral("\n") : QStringLiteral(" ; ");
        }
        return text.endsWith(QLatin1String(" ; ")) ? text.left(text.size() - 3) + after + QLatin1Char('\n') : text;
    };
    // The status of each form alone on its line, and the lines named as not running.
    const auto eachAlone = [&](const QStringList& forms, const QString& after) {
        QString text;
        for (const QString& form : forms)
            text += form + after + QLatin1Char('\n');
        testing::internal::CaptureStderr();
        qint64 ms = 0;
        const std::string status = readLines(*mesh, text, &ms);
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        return status + " / lines named: " + std::to_string(err.count(QStringLiteral(": line ")));
    };
    for (const auto& [word, forms] : statements) {
        SCOPED_TRACE(word.toStdString() + ": " + forms.join(" | ").toStdString());
        qint64 ms = 0;
        if (word == commentWord) {
            const State before = state(*mesh);
            for (const QString& indent : {QString(), QStringLiteral("   ")}) {
                QString comments;
                for (int i = 0; i < 2000; ++i)
                    comments += indent + forms[0] + QLatin1Char('\n');
                EXPECT_EQ(readLines(*mesh, comments, &ms), "ok") << "indented by " << indent.size();
            }
            EXPECT_TRUE(state(*mesh) == before);
            continue;
        }
        const Zp5d::SetFileElementKind& kind = Zp5d::setFileElementKind(SetFileFormat::Lines2D, word);
        const long long n = room(*mesh, word, QString(), kind.limit);
        const State before = state(*mesh);
        EXPECT_EQ(readLines(*mesh, file(forms, n + 1, note), &ms),
                  Zp5d::setFileElementRefusal(kind, word).toStdString());
        EXPECT_TRUE(state(*mesh) == before) << "a refused file changed the view";
        EXPECT_EQ(readLines(*mesh, file(forms, n, note), &ms), "ok");
        EXPECT_LT(ms, kHangBoundMs);
        restoreLabels(*mesh);
        clearUserFunctions();
        const std::string plain = eachAlone(forms, QString());
        EXPECT_EQ(eachAlone(forms, note), plain);
        restoreLabels(*mesh);
        clearUserFunctions();
    }
}

// A mesh plot's coordinate shift is saved once per level it applies to (the
// levels an overlay load adds are named by their data, and one entry shifts
// all those of one data set), and a plot may hold more levels than the default of a kind: its
// saved view reads back onto a fresh view of the same levels and gives the
// same view. On a plot of few levels, or past a plot's levels, a file is
// still refused.
TEST_F(SetFileLimits, ASavedPlotOfManyLevelsReadsBack)
{
    constexpr int kLevels = 1100;
    const auto overlaid = [&]() {
        View* view = f.open(QStringLiteral("diode2d.str"));
        Plot& p = *view->plot();
        for (int i = 1; i < kLevels; ++i)
            p.addLevel(p.levels[0].slot, QString());
        return view;
    };
    View* saved = overlaid();
    Plot& p = *saved->plot();
    ASSERT_NE(p.shiftTable, nullptr);
    p.shiftTable->add(&p, p.levelName(1), QStringLiteral("x+0.5"), QStringLiteral("y"));
    const QString text = this->saved(*saved);
    // The file holds more of some kind than the default takes: else the test proves nothing.
    std::map<QString, long long> counts;
    {
        std::unique_ptr<Zp5d::CXmlInNode> root = parse(text);
        ASSERT_TRUE(root);
        std::vector<const Zp5d::CXmlInNode*> pending{root.get()};
        while (!pending.empty()) {
            const Zp5d::CXmlInNode* node = pending.back();
            pending.pop_back();
            for (const Zp5d::CXmlInNode* child : node->children()) {
                ++counts[kwName(keywordOf(child->id()))];
                pending.push_back(child);
            }
        }
    }
    const long long fallback = Zp5d::setFileElementKind(SetFileFormat::Xml2D, QStringLiteral("no such name")).limit;
    EXPECT_TRUE(std::any_of(counts.begin(), counts.end(), [&](const auto& c) { return c.second > fallback; }));

    View* fresh = overlaid();
    qint64 ms = 0;
    EXPECT_EQ(readXml(*fresh, text, &ms), "ok");
    EXPECT_EQ(this->saved(*fresh).toStdString(), text.toStdString());

    const QStringList path = {kwName(K::mesh2d)};
    const QString shift = QStringLiteral("<coord_coord_shift coord_lev_name=\"\" coord_x_formula=\"x\" />\n");
    const struct {
        const char* name;
        View* view;
        long long n;
        std::string reason;
    } rows[] = {
        {"one past the default on one level", mesh, fallback + 1,
         "The set file holds more than 1024 \"coord_coord_shift\" elements"},
        {"one past the plot's levels", fresh, kLevels + 1,
         "The set file holds more than 1100 \"coord_coord_shift\" elements"},
        {"the plot's levels", fresh, kLevels, "ok"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const State before = state(*row.view);
        EXPECT_EQ(readXml(*row.view, documentOf(path, shift, row.n), &ms), row.reason);
        if (row.reason != "ok") {
            EXPECT_TRUE(state(*row.view) == before) << "a refused file changed the view";
        }
    }
}

} // namespace
