// Every element name of the 2D set file and every kind of statement of the
// older line-oriented 2D files is held to the set-file limits before
// anything of a file is applied: one past its kind's limit is refused whole,
// naming the kind and the file, and a file at the limit is read. Either way
// the read keeps within what the file's bytes allow (Zp5dTest::kKeptPerByte),
// and so does one element holding its attributes many times over, and one
// whose text is longer than a picture can show, the view then drawn. The names
// come from the reader's own keyword map and the kinds from the language's
// own statement rules, so a new one is covered without a new row; each name
// stands where the writer puts it in a saved view of each plot type.
#include <zp2d/setfile/tests/functionfixture.h>
#include <zp2d/setfile/tests/setfiletesting.h>
#include <zp2d/setfile/tests/statementforms.h>

#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/setfile/setfile2delements.h>
#include <zp2d/setfile/setfile2dvocab.h>

#include <zp2d/cmdlang/zpcs_grammar.h>
#include <zp2d/cmdlang/zpcs_scanner.h>
#include <zp2d/cmdlang/zpcs_tokens.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotlabels.h>
#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/legend.h>
#include <zp2d/utils/coordshifttable.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/tools/cutlinecore.h>
#include <zp2d/view/tools/cutlinedlg.h>

#include <framework/plotutils/showntext.h>
#include <framework/xmlsetfile/setfilelimits.h>
#include <framework/xmlsetfile/tests/keptbytes.h>
#include <framework/xmlsetfile/tests/repeateddocument.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
// A text far longer than a picture can show, and the picture, of a view's size.
constexpr int kLongText = 1 << 16;
const QSize kPicture(400, 300);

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

// The views a limit is read onto, one of each plot type that keeps a
// set-file element of its own, and what the limits tests do with them. A
// kind leaves them as it found them (the labels it made the plot hold taken
// back, the functions cleared), so that the kinds of a shard share one set.
class LimitViews {
public:
    // Makes the views; a step that fails is a fatal failure of the caller.
    void make()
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
        made = true;
    }
    bool ready() const { return made; }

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
            Zp5dTest::forEachElement(
                *root, [](const Zp5d::CXmlInNode& e) { return kwName(keywordOf(e.id())); },
                [&](const Zp5d::CXmlInNode& e, const QStringList& path, const QString& name) {
                    places.emplace(name, Place{v, path, elementText(e)});
                });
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
        // Half a million of them, given in the plot's order (the held ones
        // sort before the plot's own "note") with one text shared by all:
        // the plot takes them without sorting them, and without a text
        // made for each.
        std::vector<ZPLabel> all(size_t(total - p.labelCount));
        const QString text = QStringLiteral("held");
        for (ZPLabel& label : all)
            label.text = text;
        all.insert(all.end(), keptLabels.begin(), keptLabels.end());
        p.labels.clear();
        p.labelCount = 0;
        addPlotLabels(p, std::move(all));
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

    // Reads the file onto the view as readXml does, measuring what the read
    // keeps and the views it opens; the outcome in *outcome.
    Zp5dTest::KeptBytes keptByXml(View& view, const QString& document, std::string* outcome)
    {
        const QByteArray bytes = document.toUtf8();
        const size_t views = f.views().size();
        qint64 ms = 0;
        Zp5dTest::KeptBytes kept = Zp5dTest::keptBy(bytes.size(), [&] { *outcome = readXml(view, document, &ms); });
        kept.views = (long long)f.views().size() - (long long)views;
        return kept;
    }
    Zp5dTest::KeptBytes keptByLines(View& view, const QString& text, std::string* outcome)
    {
        const size_t views = f.views().size();
        qint64 ms = 0;
        Zp5dTest::KeptBytes kept =
            Zp5dTest::keptBy(text.toLatin1().size(), [&] { *outcome = readLines(view, text, &ms); });
        kept.views = (long long)f.views().size() - (long long)views;
        return kept;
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

private:
    bool made = false;
};

// The cases that make their own views.
class SetFileLimits : public ::testing::Test, protected LimitViews {
protected:
    void SetUp() override { make(); }
    void TearDown() override { clearUserFunctions(); }
};

// The kinds of a walk, each a case of its own so that the walk runs in
// shards; the views are made once for the kinds of a shard.
class KindWalk : public ::testing::TestWithParam<QString> {
protected:
    static void SetUpTestSuite()
    {
        views = std::make_unique<LimitViews>();
        views->make();
    }
    static void TearDownTestSuite()
    {
        views.reset();
        clearUserFunctions();
    }
    static std::unique_ptr<LimitViews> views;
};
std::unique_ptr<LimitViews> KindWalk::views;

// A case's name: the kind's, in the letters a test name may hold.
std::string kindCaseName(const ::testing::TestParamInfo<QString>& info)
{
    return Zp5dTest::kindCaseName(info.param);
}

QString documentOf(const QStringList& path, const QString& element, long long n)
{
    return Zp5dTest::repeatedDocument(QStringLiteral("SetFile-2D"), path, element, n);
}

std::vector<QString> elementNames()
{
    std::vector<QString> names;
    for (const auto& [name, id] : setFile2DKeywords())
        names.push_back(name);
    return names;
}

// Every name of the vocabulary, each where a saved view writes it (under
// the root when none does), at its limit and one past it.
class EveryElementName : public KindWalk {
protected:
    static void SetUpTestSuite()
    {
        KindWalk::SetUpTestSuite();
        if (views->ready())
            places = views->writtenPlaces();
    }
    static void TearDownTestSuite()
    {
        places.clear();
        KindWalk::TearDownTestSuite();
    }
    static std::map<QString, Place> places;
};
std::map<QString, Place> EveryElementName::places;

TEST_P(EveryElementName, IsHeldToItsLimit)
{
    ASSERT_TRUE(views && views->ready());
    LimitViews& v = *views;
    // The saved views hold what the rows are about: a label, a cutline.
    ASSERT_TRUE(places.count(QStringLiteral("label")) && places.count(QStringLiteral("cutline")));
    const QString& name = GetParam();
    const auto found = places.find(name);
    const Place place = found != places.end() ? found->second : Place{v.mesh, {}, QStringLiteral("<%1 />\n").arg(name)};
    const QString parent = place.path.isEmpty() ? kwName(K::setfile) : place.path.last();
    const QStringList around = QStringList(kwName(K::setfile)) + place.path;
    const Zp5d::SetFileElementKind& kind = Zp5d::setFileElementKind(SetFileFormat::Xml2D, name, parent);
    View& view = *place.view;
    SCOPED_TRACE(name.toStdString() + " in " + around.join('/').toStdString());
    long long n = v.room(view, name, parent, LimitViews::limitOf(view, name, parent));
    // The elements around it that have its name count too (by name, under the default).
    if (!kind.name)
        n -= around.count(name);

    const LimitViews::State before = v.state(view);
    std::string outcome;
    // What a read of the place without the element keeps: the base of the others.
    const Zp5dTest::KeptBytes baseline = v.keptByXml(view, documentOf(place.path, QString(), 0), &outcome);
    ASSERT_EQ(outcome, "ok");
    const Zp5dTest::KeptBytes refused = v.keptByXml(view, documentOf(place.path, place.element, n + 1), &outcome);
    EXPECT_EQ(outcome, Zp5d::setFileElementRefusal(kind, name, LimitViews::limitOf(view, name, parent)).toStdString());
    EXPECT_TRUE(v.state(view) == before) << "a refused file changed the view";
    EXPECT_EQ(Zp5dTest::beyondItsBytes(refused, baseline), "") << "one past the limit";

    qint64 ms = 0;
    QElapsedTimer timer;
    timer.start();
    const Zp5dTest::KeptBytes taken = v.keptByXml(view, documentOf(place.path, place.element, n), &outcome);
    ms = timer.elapsed();
    EXPECT_EQ(outcome, "ok");
    EXPECT_LT(ms, kHangBoundMs);
    // The labels the plot holds to meet a limit beyond a test file are
    // placed again with the file's: that is their cost, not the file's. The
    // file's own is measured on the plot without them.
    const bool heldLabels = !v.keptLabels.empty();
    if (!heldLabels) {
        EXPECT_EQ(Zp5dTest::beyondItsBytes(taken, baseline), "") << "at the limit";
    }
    v.restoreLabels(view);
    clearUserFunctions();
    if (heldLabels) {
        const Zp5dTest::KeptBytes alone = v.keptByXml(view, documentOf(place.path, place.element, n), &outcome);
        EXPECT_EQ(outcome, "ok");
        EXPECT_EQ(Zp5dTest::beyondItsBytes(alone, baseline), "") << "onto the plot's own labels";
    }

    // One element with its attributes over and over: read, or refused for a
    // count of its own (records of the functions element), within its bytes.
    const QString repeated = Zp5dTest::withAttributesRepeated(place.element, name);
    if (!repeated.isNull()) {
        const Zp5dTest::KeptBytes many = v.keptByXml(view, documentOf(place.path, repeated, 1), &outcome);
        EXPECT_EQ(Zp5dTest::beyondItsBytes(many, baseline), "") << "its attributes repeated: " << outcome;
        clearUserFunctions();
    }

    // Each text the element may give the picture (a title, a footer, a
    // label, a key, an axis title, a name), longer than a picture can show:
    // refused, or read and the view drawn within its bytes, no text laid out
    // beyond what the picture can show.
    const int mostShown = Zp5d::kShownCharactersPerPixel * std::max(kPicture.width(), kPicture.height());
    const Zp5dTest::KeptBytes drawnBaseline = Zp5dTest::keptBy(0, [&] { view.renderImage(kPicture.width(), kPicture.height()); });
    for (const auto& [attribute, value] : Zp5dTest::attributesOf(place.element)) {
        if (!Zp5dTest::mayBeText(value))
            continue;
        SCOPED_TRACE("a long " + attribute.toStdString());
        const QString document = documentOf(
            place.path, Zp5dTest::withAttributeValue(place.element, attribute, Zp5dTest::longText(kLongText)), 1);
        int longest = 0;
        const TextRecorder texts = setTextRecorder([&](const DrawnText& t) { longest = std::max(longest, int(t.text.size())); });
        const LegendTextRecorder keys =
            setLegendTextRecorder([&](const LegendText& t) { longest = std::max(longest, int(t.text.size())); });
        QImage picture;
        const Zp5dTest::KeptBytes drawn = Zp5dTest::keptBy(document.toUtf8().size(), [&] {
            qint64 ms = 0;
            outcome = v.readXml(view, document, &ms);
            if (outcome == "ok")
                picture = view.renderImage(kPicture.width(), kPicture.height());
        });
        setTextRecorder(texts);
        setLegendTextRecorder(keys);
        EXPECT_EQ(Zp5dTest::beyondItsBytes(drawn, drawnBaseline), "") << outcome;
        EXPECT_LE(longest, mostShown) << outcome;
        if (outcome == "ok") {
            EXPECT_EQ(picture.size(), kPicture);
        }
        v.restoreLabels(view);
        clearUserFunctions();
    }
}

INSTANTIATE_TEST_SUITE_P(Vocabulary, EveryElementName, ::testing::ValuesIn(elementNames()), kindCaseName);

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

// The forms of each kind of statement, by the word it begins with: every
// rule of the kind, as the language's own rules list them.
const std::map<QString, QStringList>& statementForms()
{
    static const std::map<QString, QStringList> forms = [] {
        std::map<QString, QStringList> byWord;
        for (const ZpcsRule& rule : zpcs_statementRules())
            byWord[QLatin1String(zpcs_statementWord(rule.number))] << SetFileTest::statementForm(rule);
        return byWord;
    }();
    return forms;
}

std::vector<QString> statementWords()
{
    std::vector<QString> words;
    for (const auto& [word, forms] : statementForms())
        words.push_back(word);
    return words;
}

// The word of the comment statement, which takes the rest of its line.
QString commentWord()
{
    for (const ZpcsRule& rule : zpcs_statementRules())
        if (rule.symbols[0] == ZPCS_COMMENT)
            return QLatin1String(zpcs_statementWord(rule.number));
    return QString();
}

// n statements of the forms, each rule in turn, eight to a line joined by
// ';' as the older files may hold them, each line ended by `after`.
QString statementFile(const QStringList& forms, long long n, const QString& after = QString())
{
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
}

// Every kind of statement, each rule of the kind in turn: one past the
// limit is refused before any runs, a file at the limit runs. The cutline
// the mesh holds and the labels of its plot count with the file's. A comment
// that ends a line, the usual way to annotate a hand-written file, is no
// statement: the file at the limit with one after every line runs, and each
// form of the kind runs as it does without it (no line more is named as one
// that does not run). Comment lines, indented or not, are no statements
// however many a file holds.
using EveryStatementKind = KindWalk;

TEST_P(EveryStatementKind, IsHeldToItsLimit)
{
    ASSERT_TRUE(views && views->ready());
    LimitViews& v = *views;
    ASSERT_TRUE(statementForms().count(QStringLiteral("cutline")) && statementForms().count(QStringLiteral("label")));
    ASSERT_FALSE(commentWord().isEmpty());
    const QString& word = GetParam();
    const QStringList& forms = statementForms().at(word);
    SCOPED_TRACE(word.toStdString() + ": " + forms.join(" | ").toStdString());
    qint64 ms = 0;
    if (word == commentWord()) {
        const LimitViews::State before = v.state(*v.mesh);
        for (const QString& indent : {QString(), QStringLiteral("   ")}) {
            QString comments;
            for (int i = 0; i < 2000; ++i)
                comments += indent + forms[0] + QLatin1Char('\n');
            EXPECT_EQ(v.readLines(*v.mesh, comments, &ms), "ok") << "indented by " << indent.size();
        }
        EXPECT_TRUE(v.state(*v.mesh) == before);
        return;
    }
    const QString note = QStringLiteral(" # a note on the line");
    const Zp5d::SetFileElementKind& kind = Zp5d::setFileElementKind(SetFileFormat::Lines2D, word);
    const long long n = v.room(*v.mesh, word, QString(), kind.limit);
    const LimitViews::State before = v.state(*v.mesh);
    std::string outcome;
    // What a read of a file without a statement keeps: the base of the others.
    const Zp5dTest::KeptBytes baseline = v.keptByLines(*v.mesh, QString(), &outcome);
    const Zp5dTest::KeptBytes refused = v.keptByLines(*v.mesh, statementFile(forms, n + 1, note), &outcome);
    EXPECT_EQ(outcome, Zp5d::setFileElementRefusal(kind, word).toStdString());
    EXPECT_TRUE(v.state(*v.mesh) == before) << "a refused file changed the view";
    EXPECT_EQ(Zp5dTest::beyondItsBytes(refused, baseline), "") << "one past the limit";
    QElapsedTimer timer;
    timer.start();
    const Zp5dTest::KeptBytes taken = v.keptByLines(*v.mesh, statementFile(forms, n, note), &outcome);
    ms = timer.elapsed();
    EXPECT_EQ(outcome, "ok");
    EXPECT_LT(ms, kHangBoundMs);
    // The labels the plot holds to meet a limit beyond a test file are
    // placed again with the file's: that is their cost, not the file's. The
    // file's own is measured on the plot without them.
    const bool heldLabels = !v.keptLabels.empty();
    if (!heldLabels) {
        EXPECT_EQ(Zp5dTest::beyondItsBytes(taken, baseline), "") << "at the limit";
    }
    v.restoreLabels(*v.mesh);
    clearUserFunctions();
    if (heldLabels) {
        const Zp5dTest::KeptBytes alone = v.keptByLines(*v.mesh, statementFile(forms, n, note), &outcome);
        EXPECT_EQ(outcome, "ok");
        EXPECT_EQ(Zp5dTest::beyondItsBytes(alone, baseline), "") << "onto the plot's own labels";
        v.restoreLabels(*v.mesh);
    }

    // The status of each form alone on its line, and the count of lines named as not running.
    const auto eachAlone = [&](const QString& after) {
        QString text;
        for (const QString& form : forms)
            text += form + after + QLatin1Char('\n');
        testing::internal::CaptureStderr();
        const std::string status = v.readLines(*v.mesh, text, &ms);
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        v.restoreLabels(*v.mesh);
        clearUserFunctions();
        return status + " / lines named: " + std::to_string(err.count(QStringLiteral(": line ")));
    };
    const std::string plain = eachAlone(QString());
    EXPECT_EQ(eachAlone(note), plain);
}

INSTANTIATE_TEST_SUITE_P(Language, EveryStatementKind, ::testing::ValuesIn(statementWords()), kindCaseName);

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
