// The information documents and the surface save. The save's danger is the
// user's file: a failed write must report failure and leave the file that was
// there untouched, and a saved surface must open again with each interface
// triangle once, listed in both regions.
#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>

#include <framework/settings/settings.h>

#include <testsupport/file_size_limit.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace Zp3d;

namespace {

// Each test gets its own fixture object, and so its own temporary directory, which Qt removes
// together with the fixture.
struct InfoAndSave : ::testing::Test {
    QTemporaryDir dir;

    void SetUp() override { Zp5d::Settings::createAll(); }

    // Takes over the raw pointer that createFromStructure hands out through its last argument. A
    // status other than kind 8 is only recorded as a failure, so the calling test still runs on
    // with whatever pointer came back.
    static std::unique_ptr<GDBStructure> build(KDBStructure& s)
    {
        GDBStructure* g = nullptr;
        const QKor::Error::Status status = GDBStructure::createFromStructure("/data/cube2.str", s, nullptr, &g);
        EXPECT_EQ(status.kind(), 8) << status.text();
        return std::unique_ptr<GDBStructure>(g);
    }
    // The database passed in is destroyed once the call is over, so tests that use this overload
    // also rely on the built structure keeping no pointers into its source.
    static std::unique_ptr<GDBStructure> build(std::unique_ptr<KDBStructure> s) { return build(*s); }

    // Finds the first table directly under the root frame. A null result is a valid answer: the
    // bias document without data is plain text and has no table.
    static QTextTable* tableOf(QTextDocument* d)
    {
        for (QTextFrame* frame : d->rootFrame()->childFrames())
            if (auto* table = qobject_cast<QTextTable*>(frame))
                return table;
        return nullptr;
    }
    static QString cellText(QTextTable* t, int row, int column)
    {
        const QTextTableCell cell = t->cellAt(row, column);
        // The selection runs from the first to the last cursor position inside the cell, so
        // neighbouring cells stay out of the text.
        QTextCursor c = cell.firstCursorPosition();
        c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return c.selectedText();
    }
    // Every row as its cells' texts (a merged cell once).
    static std::vector<QStringList> rows(QTextDocument* d)
    {
        std::vector<QStringList> out;
        QTextTable* t = tableOf(d);
        if (!t)
            return out;
        for (int r = 0; r < t->rows(); ++r) {
            QStringList cells;
            // Qt returns the same cell for each column that a merged cell covers, and column()
            // names its first one. The "Total" cell spans columns 0 and 1, so c = 1 is skipped and
            // that row yields six texts instead of seven.
            for (int c = 0; c < t->columns(); ++c)
                if (t->cellAt(r, c).column() == c)
                    cells << cellText(t, r, c);
            out.push_back(cells);
        }
        return out;
    }
    // Reads into a new database, so the checks that follow see what reached the disk and not the
    // state of the structure that was saved.
    static std::unique_ptr<KDBStructure> read(const QString& path)
    {
        std::unique_ptr<KDBStructure> s(new KDBStructure());
        EXPECT_TRUE(s->readFile(QFile::encodeName(path).constData()));
        return s;
    }
    static QByteArray contents(const QString& path)
    {
        // An unreadable file and an empty one both give an empty array, so a comparison proves
        // something only against text that is not empty.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// Tetrahedrons and triangles are summed over the regions, but vertices are counted once in the
// total: 8 + 8 less the 4 on the interface gives 12.
TEST_F(InfoAndSave, MeshInfoRowsAndTotal)
{
    auto g = build(Fixtures::cube2());
    QTextDocument* d = g->meshInfo();
    // A second call must return the same document, not a new one for each request.
    EXPECT_EQ(g->meshInfo(), d);
    const std::vector<QStringList> expected = {
        {"Region", "Material Name", "Tetrahedrons", "Prisms", "Triangles", "Quads", "Vertices"},
        {"0", "Silicon", "6", "0", "12", "0", "8"},
        {"1", "Oxide", "6", "0", "12", "0", "8"},
        {"Total", "12", "0", "24", "0", "12"},
    };
    EXPECT_EQ(rows(d), expected);
    QTextTable* t = tableOf(d);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->cellAt(3, 0).columnSpan(), 2);
    QTextCursor total = t->cellAt(3, 0).firstCursorPosition();
    EXPECT_EQ(total.blockFormat().alignment(), Qt::AlignRight);
    // A cursor's character format describes the character before it. At the start of the cell that
    // is not the cell's text, so the cursor moves one character in first.
    total.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(total.charFormat().fontWeight(), 75);
    QTextCursor count = t->cellAt(1, 2).firstCursorPosition();
    EXPECT_EQ(count.blockFormat().alignment(), Qt::AlignRight);
    count.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(count.charFormat().fontWeight(), 50);
    EXPECT_EQ(t->cellAt(1, 1).firstCursorPosition().blockFormat().alignment(), Qt::AlignLeft);

    // A region whose material has no group.
    auto h = build(Fixtures::cube2());
    // The code is changed on a fresh structure before its first meshInfo call, because g has
    // already made the document that it keeps returning.
    h->regions[1]->materialCode = 99;
    EXPECT_EQ(rows(h->meshInfo())[2][1], "(null)");
}

TEST_F(InfoAndSave, ParameterAndBiasDocuments)
{
    auto g = build(Fixtures::cube2());
    EXPECT_EQ(rows(g->parameterInfo()),
              (std::vector<QStringList>{{"Parameter", "Value"}, {"Number of Grid Points", "12"}}));
    // Without bias data the document holds a sentence in place of a table with only a header.
    EXPECT_EQ(tableOf(g->biasInfo()), nullptr);
    EXPECT_EQ(g->biasInfo()->toPlainText(), "No bias info");

    auto s = Fixtures::cube2();
    s->setParameter(21, 1);
    // An id with no known name must still be listed, with the number in its label. The value also
    // shows the rounding to six significant digits: 0.000123456789 becomes 0.000123457.
    s->setParameter(987654, 0.000123456789);
    KDBDataTable* t = s->addTable(1);
    // One bias table with a single column and row is enough for a bias document: column id 2 and
    // value 0.5 become the row "Voltage #01", "0.5V".
    t->columnIds[0] = 2;
    t->addRow()[0] = 0.5;
    auto h = build(*s);
    const auto parameters = rows(h->parameterInfo());
    // Header, the two parameters set above and the grid point count, which stays last whatever
    // parameters come before it.
    ASSERT_EQ(parameters.size(), 4u);
    EXPECT_EQ(parameters[2], (QStringList{"(unknown junkparam 987654)", "0.000123457"}));
    EXPECT_EQ(parameters[3], (QStringList{"Number of Grid Points", "12"}));
    EXPECT_EQ(rows(h->biasInfo()), (std::vector<QStringList>{{"Name", "Value"}, {"Voltage #01", "0.5V"}}));
}

TEST_F(InfoAndSave, QuantityDocuments)
{
    auto g = build(Fixtures::cube2());
    const auto impurities = rows(g->impurityInfo());
    // One header and seven quantities. The Index column is the position in the structure's list,
    // while Id is the number the database uses, so index 2 goes with id 100.
    ASSERT_EQ(impurities.size(), 8u);
    EXPECT_EQ(impurities[0], (QStringList{"Index", "Id", "Name", "Min", "Max", "Scale", "Units"}));
    EXPECT_EQ(impurities[1], (QStringList{"0", "5", "Boron", "1e+12", "1e+17", "Log", QString::fromUtf16(u"/cm\u00B3")}));
    EXPECT_EQ(impurities[3], (QStringList{"2", "100", "Potential", "0", "2", "Linear", "V"}));
    // The three velocity components keep their own rows in the scalar document and are joined here
    // into one row, with their indices and ids in component order.
    EXPECT_EQ(rows(g->vectorImpurityInfo()),
              (std::vector<QStringList>{{"Indices", "Ids", "Name", "Scale", "Units"},
                                        {"4 / 5 / 6", "8 / 9 / 240", "Velocity", "Linear", "cm/s"}}));
}

TEST_F(InfoAndSave, SavedSurfaceOpensAgain)
{
    auto g = build(Fixtures::cube2());
    const QString path = dir.filePath("surface.str");
    const QKor::Error::Status status = g->saveStructure(path);
    ASSERT_EQ(status.kind(), 8) << status.text();

    auto s = read(path);
    // Each region has 12 surface triangles, and the two on the interface are stored once: 12 + 12
    // - 2 = 22. A count of 24 would mean that the interface was written twice.
    EXPECT_EQ(s->triangleCount(), 22);
    EXPECT_EQ(s->tetrahedronCount(), 0);
    ASSERT_EQ(s->regionCount(), 2);
    EXPECT_STREQ(s->creator.text(), "make3dfixture");
    // Sets drop repeats, so a triangle listed twice in one region would bring the size below 12.
    // They are also sorted, which set_intersection needs.
    std::set<int32_t> lists[2];
    for (int r = 0; r < 2; ++r)
        for (int32_t k = 0; k < s->regionList[r]->border.count(); ++k)
            lists[r].insert(s->regionList[r]->border[k]);
    EXPECT_EQ(lists[0].size(), 12u);
    EXPECT_EQ(lists[1].size(), 12u);
    std::vector<int32_t> both;
    std::set_intersection(lists[0].begin(), lists[0].end(), lists[1].begin(), lists[1].end(), std::back_inserter(both));
    ASSERT_EQ(both.size(), 2u);
    // The two shared triangles must be the interface itself, so all their corners lie in the plane
    // z = 1.
    for (int32_t t : both)
        for (int32_t p : s->triangleList[t]->points)
            EXPECT_EQ(s->coordinate(p)->z, 1.0);
    EXPECT_STREQ(s->regionList[0]->textAttribute43(), "substrate");
    EXPECT_EQ(s->regionList[1]->material, 1);
    // One node per point and region: the interface points have two.
    ASSERT_EQ(s->pointCount(), 12);
    for (int32_t p = 0; p < 12; ++p) {
        const KDBCoordinate* point = s->coordinate(p);
        // The 4 interface points carry two nodes and the other 8 carry one, so values on either
        // side of the interface can differ while the point is stored once.
        EXPECT_EQ(point->nodeCount(), point->z == 1.0 ? 2 : 1) << p;
        std::set<int32_t> regions;
        for (int32_t k = 0; k < point->nodeCount(); ++k)
            regions.insert(point->nodeAt(k)->regionIndex());
        // As many different regions as nodes means that the two nodes of an interface point do not
        // both belong to the same region.
        EXPECT_EQ(int(regions.size()), point->nodeCount());
    }

    // Built again: the same surface, the quantities and their values.
    auto again = build(*s);
    // In memory each region has its own copy of the interface faces, so the 22 stored triangles
    // become 24 faces again. No elements come back, because only the surface was saved.
    EXPECT_EQ(again->faces.size(), 24u);
    EXPECT_EQ(again->elements.size(), 0u);
    ASSERT_EQ(again->impurities.size(), 7u);
    EXPECT_EQ(again->impurities[0]->name, "Boron");
    EXPECT_EQ(again->impurities[0]->maximum, 1e17);
    EXPECT_EQ(again->impurities[2]->maximum, 2.0);
    EXPECT_EQ(again->materials[1]->name, "Oxide");
    EXPECT_EQ(again->vectorImpurities.size(), 1u);
}

TEST_F(InfoAndSave, SavedNamesKeepTheirCharacters)
{
    auto g = build(Fixtures::cube2());
    // The names are changed on the built structure, since that is what saveStructure writes. The
    // letters lie outside ASCII, and the subscript two is outside Latin-1 as well, so a narrowing
    // conversion on either way would show.
    g->regions[0]->name = QString::fromUtf8("r\xC3\xA9gion");
    g->materials[0]->name = QString::fromUtf8("Si\xE2\x82\x82");
    g->regions[1]->electrode = true;
    const QString path = dir.filePath("names.str");
    ASSERT_EQ(g->saveStructure(path).kind(), 8);
    auto h = build(*read(path));
    EXPECT_EQ(h->regions[0]->name, QString::fromUtf8("r\xC3\xA9gion"));
    EXPECT_EQ(h->materials[0]->name, QString::fromUtf8("Si\xE2\x82\x82"));
    EXPECT_TRUE(h->regions[1]->electrode);
}

TEST_F(InfoAndSave, SavedPrismSurfaceIsSplitIntoTriangles)
{
    // The saved file has no prisms, so each four-sided face has to be cut in two: 6 × 2 + 2 + 1 =
    // 15 triangles.
    auto g = build(Fixtures::prism2());
    const QString path = dir.filePath("prisms.str");
    ASSERT_EQ(g->saveStructure(path).kind(), 8);
    auto s = read(path);
    // Six quads as twelve triangles, the two end triangles and the electrode's one.
    EXPECT_EQ(s->triangleCount(), 15);
    // The electrode is region 1, and its single triangle must be listed there.
    EXPECT_EQ(s->regionList[1]->border.count(), 1);
    EXPECT_EQ(s->prismCount(), 0);
}

TEST_F(InfoAndSave, UnwritableTargetsReportAndLeaveNoFile)
{
    auto g = build(Fixtures::cube2());
    const QString missing = dir.filePath("no/such/dir/x.str");
    const QKor::Error::Status status = g->saveStructure(missing);
    // Kind and code are checked apart from the wording. The text must name the full path and end
    // with the system's own reason, so the user can tell a missing directory from a full disk.
    EXPECT_EQ(status.kind(), 3);
    EXPECT_EQ(status.code(), 8);
    EXPECT_STREQ(status.title(), "Can Not Write File");
    EXPECT_EQ(std::string(status.text()),
              "Unable to write to the file\n\"" + missing.toStdString() + "\".\nNo such file or directory");

    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // The directory stays readable and searchable and loses only write permission, so it can still
    // be listed while no file can be created in it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // A user such as root can write in spite of the mode bits, and then the save would rightly
    // succeed. The test is skipped there, after giving the permissions back.
    if (access(QFile::encodeName(locked).constData(), W_OK) == 0) {
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "permissions do not bind this user";
    }
    const QKor::Error::Status denied = g->saveStructure(locked + "/x.str");
    // Restored before the checks, so that a file left inside by mistake could still be removed
    // along with the temporary directory.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_STREQ(denied.title(), "Can Not Write File");
    // Hidden entries are listed too, because a temporary file may have a name that starts with a
    // dot.
    EXPECT_TRUE(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(InfoAndSave, AFailedWriteKeepsTheOldFile)
{
    auto g = build(Fixtures::cube2());
    const QString path = dir.filePath("kept.str");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's data\n");
    }
    // Group read is added so that the old file's mode differs from a plain owner-only one. The end
    // of the test relies on this bit to see that permissions are carried over.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QKor::Error::Status failed;
    {
        // The disk fills after 256 bytes of the new file.
        ScopedFileSizeLimit full(256);
        // The limit must really be in force, or the save would succeed and the test would prove
        // nothing. It ends with this block, before the checks and the second save.
        ASSERT_TRUE(full.active());
        failed = g->saveStructure(path);
    }
    EXPECT_EQ(failed.code(), 8);
    // Exceeding the size limit is reported as EFBIG. Its message is in the local encoding and the
    // status text in UTF-8, so both are converted before the search.
    EXPECT_NE(QString::fromUtf8(failed.text()).indexOf(QString::fromLocal8Bit(std::strerror(EFBIG))), -1)
        << failed.text();
    EXPECT_EQ(contents(path), QByteArray("the user's data\n"));
    // Only the old file may remain: the partly written 256 bytes must not stay behind under
    // another name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // Written in full, the new file replaces the old one and keeps its permissions.
    ASSERT_EQ(g->saveStructure(path).kind(), 8);
    EXPECT_TRUE(contents(path).startsWith("v make3dfixture"));
    // The mask covers group read, other read and group write. Group read alone must be set, so
    // permissions were neither dropped nor widened.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup),
              QFile::ReadGroup);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
