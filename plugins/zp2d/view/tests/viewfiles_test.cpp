// The 2D view's file commands: the four file-information pages and their
// rows, printing (resolution rule, image shape, copies, allocation failure),
// rendering at any size, Save As through its dialog, and set-file loads as
// one undoable step with the reader chosen by the name.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/view/fileinfo2d.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/view/saveasdlg.h>
#include <zp2d/view/setfile2d.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewoutput.h>

#include <framework/views/actionid.h>
#include <framework/errors/errors.h>
#include <framework/errors/printfile.h>
#include <framework/journal/journal.h>
#include <framework/errors/reporter.h>
#include <framework/shell/longwork.h>
#include <framework/views/viewrun.h>

#include <framework/testsupport/widget_test_start.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace {

using namespace Zp2d;
using Zp2dTest::SlotBuilder;
using Zp2dTest::ViewFixture;

// A plot over the slots, one level each; the slots are freed by the fixture.
std::unique_ptr<Plot> plotOver(std::initializer_list<int> slots)
{
    // Each plot is of mesh type, whatever the slots hold. Levels are added in list order, so the
    // collectors' level text "1" means the first slot given and "2" the second.
    auto plot = std::make_unique<Plot>();
    plot->type = PlotTypeMesh;
    for (int slot : slots)
        plot->addLevel(slot, QStringLiteral("L"));
    return plot;
}

// Looks through the frames directly under the document's root, where a top-level table appears
// because QTextTable is a kind of QTextFrame. Null means either that the page is no QTextEdit or
// that it holds no table. The table belongs to the page's document, so the pointer dies with the
// page.
QTextTable* firstTable(QWidget* page)
{
    auto* edit = qobject_cast<QTextEdit*>(page);
    if (!edit)
        return nullptr;
    for (QTextFrame* frame : edit->document()->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    return nullptr;
}

// Selects from the cell's first position to its last and returns the text between. The table must
// not be null and the cell must exist, so callers assert the table first.
QString cellText(QTextTable* table, int row, int column)
{
    QTextTableCell cell = table->cellAt(row, column);
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c.selectedText();
}

class FileInfoRows : public ::testing::Test {
protected:
    ViewFixture f; // frees the slots it leaves
};

TEST_F(FileInfoRows, JunkParametersPerLevelThenGridPoints)
{
    SlotBuilder a;
    // Level 1 gives parameters 1, 2 and 3 plus the grid point row, and level 2 does the same: 4 +
    // 4 = 8 rows. Rows 0 to 3 therefore belong to the first slot and rows 4 to 7 to the second,
    // with the point counts, 3 and 2, at rows 3 and 7.
    a.junk(1, 1.5).junk(-3, 9).junk(2, 1234567.0).junk(3, 0.1).points({{0, 0}, {1, 0}, {0, 1}});
    SlotBuilder b;
    b.junk(1, 2).junk(2, 3).junk(3, 4).points({{0, 0}, {1, 0}});
    auto plot = plotOver({a.slot(), b.slot()});
    std::vector<JunkParameterRow> rows;
    collectJunkParameterRows(plot.get(), rows);
    ASSERT_EQ(rows.size(), 8u); // the negative id is left out
    EXPECT_EQ(rows[0].level, "1");
    EXPECT_EQ(rows[1].value, "1.23457e+06"); // 'g' with 6 digits
    EXPECT_EQ(rows[3].parameter, "Number of Grid Points");
    EXPECT_EQ(rows[3].value, "3");
    EXPECT_EQ(rows[4].level, "2");
    EXPECT_EQ(rows[7].value, "2");

    // No levels: a header-only junk table, the other pages their empty texts.
    Plot empty;
    // The pages come without a parent, so whoever asked for them owns them; here qDeleteAll at the
    // end of the test frees them.
    std::vector<QWidget*> pages;
    appendFileInfoPages(&empty, pages);
    ASSERT_EQ(pages.size(), 4u);
    const char* titles[] = {"Junk Parameters", "Bias Info", "Region Info", "Impurity Info"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pages[size_t(i)]->windowTitle(), titles[i]);
    QTextTable* junk = firstTable(pages[0]);
    ASSERT_NE(junk, nullptr);
    // One row is the header by itself: a plot without levels still gets a junk table, while the
    // three other pages replace theirs with a sentence.
    EXPECT_EQ(junk->rows(), 1);
    EXPECT_EQ(junk->columns(), 3);
    EXPECT_EQ(cellText(junk, 0, 2), "Value");
    const char* emptyTexts[] = {"No bias info", "No region info", "No impurity info"};
    for (int i = 1; i < 4; ++i) {
        auto* edit = qobject_cast<QTextEdit*>(pages[size_t(i)]);
        EXPECT_EQ(firstTable(edit), nullptr);
        EXPECT_EQ(edit->toPlainText(), emptyTexts[i - 1]);
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->parent(), nullptr);
    }
    qDeleteAll(pages);
}

TEST_F(FileInfoRows, BiasRowsLeaveOutUserFunctionsAndUserData)
{
    ElectricalInfo::add(4001, QStringLiteral("Vgate"), QStringLiteral("V"));
    ElectricalInfo::add(5001, QStringLiteral("UserFn"), QStringLiteral("A"));
    ElectricalInfo::add(5210, QStringLiteral("UserData"), QStringLiteral("A"));
    ElectricalInfo::add(4002, QStringLiteral("Area"), QStringLiteral("cm~@"));
    // ktf_registerquantity hands out a new id for a quantity built on the base id given. The three
    // cases differ in that base: 5001 and 5205 take their derived quantity out of the rows, 5002
    // does not.
    const int fromFunction = ktf_registerquantity(5001, QStringLiteral("UserFn(1)"));
    const int fromOther = ktf_registerquantity(5002, QStringLiteral("Other(1)"));
    const int fromData = ktf_registerquantity(5205, QStringLiteral("Data(1)"));
    ElectricalInfo::add(fromOther, QStringLiteral("Other(1)"), QStringLiteral("V"));

    SlotBuilder a;
    // The ids and the {minimum, maximum} pairs run in parallel. Of the nine, 4001, fromOther and
    // 4002 are kept, in this order. The plain id 5002 is left out although fromOther, registered
    // on it, stays.
    a.biasSet({4001, 5001, 5150, 5210, fromFunction, fromOther, fromData, 5002, 4002},
              {{0, 2}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {-1, 7.25}, {0, 1}, {1, 3}, {1, 3}});
    // This second level adds no rows and must not disturb those of the first, so the three rows
    // expected below all come from slot a.
    SlotBuilder none; // a structure without bias sets
    auto plot = plotOver({a.slot(), none.slot()});
    std::vector<BiasInfoRow> rows;
    collectBiasRows(plot.get(), rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Vgate");
    EXPECT_EQ(rows[0].maximum, "2");
    EXPECT_EQ(rows[1].id, QString::number(fromOther)); // base 5002 stays
    EXPECT_EQ(rows[1].minimum, "-1");
    EXPECT_EQ(rows[1].maximum, "7.25");
    EXPECT_EQ(rows[2].name, "Area");
    EXPECT_EQ(rows[2].units, "cm2"); // tilde codes rewritten

    auto bare = plotOver({none.slot()});
    // Emptied first, so that an empty result says something about this call and not about the rows
    // collected before.
    rows.clear();
    collectBiasRows(bare.get(), rows);
    EXPECT_TRUE(rows.empty());
    // A bias-set index outside the slot's sets gives no rows either.
    plot->levels[0].biasSet = 3;
    collectBiasRows(plot.get(), rows);
    EXPECT_TRUE(rows.empty());
}

TEST_F(FileInfoRows, RegionAndImpurityRows)
{
    MaterialInfo::add(901, QStringLiteral("Oxide"), 1);
    ImpurityInfo::add(7, QStringLiteral("Boron"), QStringLiteral("cm~-3"), true, -1);
    ImpurityInfo::add(7101, QStringLiteral("Potential"), QStringLiteral("V"), false, -1);
    SlotBuilder a;
    a.points({{0, 0}, {1, 0}, {0, 1}}).region(901).triangle(0, 1, 2, 0);
    // The counts are set by hand to differ from the geometry: the region's one triangle has three
    // corners, yet the row must say 4 points. The page reports the counts stored in the region and
    // does not work them out from the mesh.
    a.data()->regions[0].edgeIdCount = 3;
    a.data()->regions[0].pointIdCount = 4;
    a.data()->regions[0].parameterCount = 2;
    // Three quantities at positions 0, 1 and 2. The one with the negative id gets no row, but the
    // others keep the indexes 1 and 2. Minimum and maximum are taken over the nodes: for Boron
    // 1e15 is the largest of the three values, for Potential -0.5 is the smallest.
    a.nodes(0).quantity(-101, {0, 0, 0}).quantity(7, {1e15, 123456789, 5}).quantity(7101, {-0.5, 0, 1.25});
    auto plot = plotOver({a.slot()});

    std::vector<RegionInfoRow> regions;
    collectRegionRows(plot.get(), regions);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].region, "1");
    EXPECT_EQ(regions[0].material, "Oxide");
    EXPECT_EQ(regions[0].borders, "3");
    EXPECT_EQ(regions[0].points, "4");
    EXPECT_EQ(regions[0].parameters, "2");

    std::vector<ImpurityInfoRow> rows;
    collectImpurityRows(plot.get(), rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].index, "1"); // the skipped id keeps its position
    EXPECT_EQ(rows[0].name, "Boron");
    EXPECT_EQ(rows[0].maximum, "1e+15");
    // The scale follows the flag given to ImpurityInfo::add above: true for Boron gives Log, false
    // for Potential gives Linear.
    EXPECT_EQ(rows[0].scale, "Log");
    EXPECT_EQ(rows[1].index, "2");
    EXPECT_EQ(rows[1].minimum, "-0.5");
    EXPECT_EQ(rows[1].scale, "Linear");

    QWidget* page = makeImpurityInfoPage(rows);
    QTextTable* table = firstTable(page);
    ASSERT_NE(table, nullptr);
    // A header and two data rows. Column 1 holds the index, so the cell at row 2, column 1 is that
    // of Potential.
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 8);
    EXPECT_EQ(cellText(table, 0, 6), "Scale");
    EXPECT_EQ(cellText(table, 2, 1), "2");
    delete page;
}

TEST_F(FileInfoRows, TableLayoutContract)
{
    // The six strings fill the row's fields in order: level, id, name, minimum, maximum and units.
    // None is empty, which the cursor steps below rely on.
    std::vector<BiasInfoRow> rows{{"1", "4001", "Vgate", "0", "2", "V"}};
    std::unique_ptr<QWidget> page(makeBiasInfoPage(rows));
    QTextTable* table = firstTable(page.get());
    ASSERT_NE(table, nullptr);
    const QTextTableFormat format = table->format();
    EXPECT_EQ(format.width(), QTextLength(QTextLength::PercentageLength, 100));
    EXPECT_EQ(format.border(), 1);
    EXPECT_EQ(format.cellPadding(), 3);
    EXPECT_EQ(format.cellSpacing(), 0);
    EXPECT_EQ(format.margin(), 0);
    for (int c = 0; c < 6; ++c) {
        QTextCursor header = table->cellAt(0, c).firstCursorPosition();
        // charFormat() describes the character before the cursor, so the cursor first steps over
        // one character of the cell's text. In an empty cell this step would leave the cell and
        // read the format of a neighbour.
        header.movePosition(QTextCursor::NextCharacter);
        EXPECT_EQ(header.charFormat().fontWeight(), 75);
        EXPECT_EQ(header.blockFormat().alignment(), Qt::AlignCenter);
        QTextCursor data = table->cellAt(1, c).firstCursorPosition();
        data.movePosition(QTextCursor::NextCharacter);
        EXPECT_EQ(data.charFormat().fontWeight(), QFont::Normal);
        EXPECT_EQ(data.blockFormat().alignment(), Qt::AlignLeft);
    }
    EXPECT_EQ(cellText(table, 1, 2), "Vgate");
}

TEST(ViewFilesRules, PrintResolutionAndImageShape)
{
    // The resolution stays while the extent is below 32768 and is otherwise divided by the
    // smallest whole number that brings the extent under that limit. 40000 / 2 = 20000 fits, so
    // 1200 becomes 600; 70000 / 2 = 35000 is still too much, 70000 / 3 fits, so 1200 becomes 400.
    EXPECT_EQ(printResolution(1200, 30000.0), 1200);
    EXPECT_EQ(printResolution(1200, 32767.9), 1200);
    EXPECT_EQ(printResolution(1200, 32768.0), 600);
    EXPECT_EQ(printResolution(1200, 40000.0), 600);
    EXPECT_EQ(printResolution(1200, 70000.0), 400);
    // Page-wide unless that is higher than the page: then page-high, same shape.
    const struct {
        // Worked for the page of 1000 x 1400: a 400 x 200 view becomes 1000 x 500. A 200 x 400
        // view would need a height of 2000, so it becomes 1400 high and 700 wide. For 260 x 660
        // the width is 1400 * 260 / 660 = 551.5, cut to 551. A view without a size gives a square
        // as wide as the page. On the page 5000 high the height of 2000 fits, so that picture
        // stays page-wide.
        QSizeF page;
        int viewWidth, viewHeight;
        QSize image;
    } shapes[] = {
        {{1000, 1400}, 400, 200, {1000, 500}},
        {{1000, 1400}, 200, 400, {700, 1400}},
        {{1000, 1400}, 260, 660, {551, 1400}},
        {{1000, 1400}, 1000, 1400, {1000, 1400}},
        {{1000, 1400}, 0, 0, {1000, 1000}},
        {{1000, 5000}, 400, 200, {1000, 500}},
        {{1000, 5000}, 200, 400, {1000, 2000}},
    };
    for (const auto& k : shapes)
        EXPECT_EQ(Zp5d::printPictureSize(k.page, k.viewWidth, k.viewHeight), k.image) << k.viewWidth << "x" << k.viewHeight;
    // A count of zero still prints one copy; a positive count is taken as it is.
    EXPECT_EQ(printCopies(0), 1);
    EXPECT_EQ(printCopies(3), 3);
}

TEST(ViewFilesRules, SetFileSuffixRouting)
{
    // The last suffix decides, in any case of letters. A name that merely contains .setx,
    // continues after it, or is the bare word without a dot goes to the legacy reader.
    for (const char* name : {"a.SETX", "a.SetX", "dir.d/v.setx"})
        EXPECT_TRUE(isXmlSetFileName(QString::fromLatin1(name))) << name;
    for (const char* name : {"a.set", "a.setx.bak", "noext", "setx", "a.setxx"})
        EXPECT_FALSE(isXmlSetFileName(QString::fromLatin1(name))) << name;
}

// Counts the pages of a PDF file written by Qt.
int pdfPages(const QString& path)
{
    // Returns -1 when the file cannot be opened, so a missing file is not mistaken for one with
    // zero pages.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    int pages = 0;
    // The searched text is 11 characters long, so the byte at at + 11 is the one right after it.
    // An "s" there means "/Type /Pages", the node that groups the pages, which is not counted. A
    // file of three pages has three plain matches. The search needs exactly this spacing and
    // uncompressed page objects.
    for (int at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1))
        if (bytes.mid(at + 11, 1) != "s")
            ++pages;
    return pages;
}

// Swaps the process-wide output seams and report sink for a test's length. The replacements
// capture the fixture or locals of the test, so TearDown has to put the old ones back before these
// go; a later test would otherwise call into destroyed objects.
class ViewOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests start from a copy of these saved seams and replace single members, so the members
        // they leave alone keep their real behaviour.
        saved = viewOutputSeams();
        previousSink = Zp5d::setReportSink([this](const QKor::Error::Status& s) { reports << s.text(); });
    }
    void TearDown() override
    {
        setViewOutputSeams(saved);
        Zp5d::setReportSink(previousSink);
    }
    // The test passes its own printer, since the format, file name and resolution must be in place
    // before it reads pageRect(). The file lands in the fixture's directory, where pdfPages() can
    // look for it afterwards.
    void pdfPrinter(QPrinter& printer, const QString& name)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(f.dir.filePath(name));
        printer.setResolution(72); // small images, A4 is 595 points wide
    }

    ViewFixture f;
    ViewOutputSeams saved;
    Zp5d::ReportSink previousSink;
    QStringList reports;
};

TEST_F(ViewOutput, PrintsOnePageWideImagePerCopy)
{
    View* view = f.open(f.ivFile("iv.dat"), 400, 200);
    ASSERT_NE(view, nullptr);
    view->plot()->title = QStringLiteral("Drain current");
    QSize asked;
    ViewOutputSeams s = saved;
    // Records the size asked for and still returns a real image, so printing goes on to the end.
    // Each print overwrites the size, which lets the tall view below be checked with the same
    // variable.
    s.makePrintImage = [&](int w, int h) {
        asked = QSize(w, h);
        return QImage(w, h, QImage::Format_ARGB32);
    };
    setViewOutputSeams(s);

    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(printer, "three.pdf");
    printer.setCopyCount(3);
    const int pageWidth = int(printer.pageRect(QPrinter::DevicePixel).width());
    ASSERT_TRUE(printPlot(*view, printer));
    // The view is twice as wide as high, so the picture is page-wide and half as high. With a page
    // 501 pixels wide this would be 501 x 250, the fraction being cut as in printPictureSize().
    EXPECT_EQ(asked, QSize(pageWidth, pageWidth / 2));
    EXPECT_EQ(printer.creator(), "Zephrane");
    EXPECT_EQ(printer.docName(), "Drain current");
    EXPECT_EQ(pdfPages(f.dir.filePath("three.pdf")), 3);
    // The wait cursor is an application-wide stack; a null override cursor shows that the print
    // took off whatever it had put on.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    QPrinter single(QPrinter::HighResolution);
    pdfPrinter(single, "one.pdf");
    ASSERT_TRUE(printPlot(*view, single));
    EXPECT_EQ(pdfPages(f.dir.filePath("one.pdf")), 1);

    // A view twice as high as wide prints whole: page-high, half as wide.
    View* tall = f.open(f.ivFile("tall.dat"), 200, 400);
    ASSERT_NE(tall, nullptr);
    QPrinter page(QPrinter::HighResolution);
    pdfPrinter(page, "tall.pdf");
    const int pageHeight = int(page.pageRect(QPrinter::DevicePixel).height());
    ASSERT_TRUE(printPlot(*tall, page));
    EXPECT_EQ(asked.height(), pageHeight);
    // One pixel of tolerance, because the width comes from a page height that may carry a
    // fraction, while the expected value halves an already truncated one.
    EXPECT_NEAR(asked.width(), pageHeight / 2, 1);
}

// Painting the page-sized picture and writing the pages (compressed into a
// PDF) took the window away for many seconds: the event loop turns while
// they are done, with remote requests held back and the view held against a
// close, and the file is the same.
TEST_F(ViewOutput, ThePagesAreWrittenWhileTheWindowKeepsPainting)
{
    View* view = f.open(f.ivFile("iv.dat"), 400, 200);
    ASSERT_NE(view, nullptr);
    bool turned = false;
    bool requestsHeld = false;
    bool viewHeld = false;
    // A zero timer fires when an event loop turns, and the test runs none itself. If it has fired
    // by the time printPlot() returns, printPlot() turned the loop. The two holds are read inside
    // the callback because they are released again before the return, as the checks after the
    // print confirm.
    QTimer::singleShot(0, [&] {
        turned = true;
        requestsHeld = Zp5d::RemoteRequestsWait::active();
        viewHeld = Zp5d::CViewRun::holds(view);
    });
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(printer, "turning.pdf");
    printer.setCopyCount(2);
    ASSERT_TRUE(printPlot(*view, printer));
    EXPECT_TRUE(turned);
    EXPECT_TRUE(requestsHeld);
    EXPECT_TRUE(viewHeld);
    EXPECT_FALSE(Zp5d::CViewRun::holds(view));
    EXPECT_FALSE(Zp5d::RemoteRequestsWait::active());
    EXPECT_EQ(pdfPages(f.dir.filePath("turning.pdf")), 2);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(ViewOutput, PrintFailuresRestoreTheCursor)
{
    View* view = f.open(f.ivFile("iv.dat"));
    ASSERT_NE(view, nullptr);
    ViewOutputSeams s = saved;
    // Stands for a picture too large for memory. printPlot() must catch the exception, return
    // false and report it once, and since the picture cannot be made, no output file may be left
    // behind.
    s.makePrintImage = [](int, int) -> QImage { throw std::bad_alloc(); };
    setViewOutputSeams(s);
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(printer, "none.pdf");
    EXPECT_FALSE(printPlot(*view, printer));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], "Cannot allocate enough memory to print");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(QFile::exists(f.dir.filePath("none.pdf")));

    // A null image: nothing printed, nothing shown.
    s.makePrintImage = [](int, int) { return QImage(); };
    setViewOutputSeams(s);
    EXPECT_FALSE(printPlot(*view, printer));
    // Still the one report from the failed allocation above: a null image ends the print without
    // adding another.
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // File Print: a cancelled dialog prints nothing.
    int dialogs = 0;
    // While this object lives, dialogs are handed to the function instead of waiting for a user.
    // Rejecting the dialog and returning its result plays the part of Cancel.
    const Zp5d::DialogRunnerInPlace runner([&](QDialog* dialog) {
        EXPECT_NE(qobject_cast<QPrintDialog*>(dialog), nullptr) << dialog->metaObject()->className();
        ++dialogs;
        dialog->reject();
        return dialog->result();
    });
    s.makePrintImage = [](int, int) -> QImage {
        ADD_FAILURE() << "printed after a cancelled dialog";
        return QImage();
    };
    setViewOutputSeams(s);
    view->triggerAction(Zp5d::ActionIds::FilePrint, false);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(ViewOutput, RenderImageAtAnySize)
{
    // A view into which no plot was opened has nothing to render and returns a null image,
    // whatever size is asked for.
    View empty(&f.manager, 50, 40);
    EXPECT_TRUE(empty.renderImage(300, 200).isNull());
    View* view = f.open(f.ivFile("iv.dat"), 120, 90);
    ASSERT_NE(view, nullptr);
    // The size asked for differs from the view's own 120 x 90 in both directions, so an image made
    // at the view's size would not pass.
    const QImage image = view->renderImage(640, 480);
    EXPECT_EQ(image.size(), QSize(640, 480));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    bool drawn = false;
    // Samples every fourth pixel both ways, at most 120 x 160 of them, and stops at the first that
    // is not opaque white.
    for (int y = 0; y < image.height() && !drawn; y += 4)
        for (int x = 0; x < image.width() && !drawn; x += 4)
            drawn = image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(drawn);
}

TEST_F(ViewOutput, SaveAsPassesTheDialogsChoices)
{
    View* view = f.open(f.ivFile("iv.dat"));
    ASSERT_NE(view, nullptr);
    struct Call {
        int format;
        bool displayedOnly;
        QString name;
    };
    std::vector<Call> calls;
    ViewOutputSeams s = saved;
    // Takes the place of the real export and notes what it was asked to do. The order of the calls
    // matters below: it is the order of the accepted cases.
    s.exportPlotFile = [&](QFile&, Plot& plot, int format, bool displayedOnly, const QString& name) {
        EXPECT_EQ(&plot, view->plot());
        calls.push_back({format, displayedOnly, name});
    };
    setViewOutputSeams(s);

    // The dialog as the view runs it: its caption, start folder, filters in
    // the order of the formats, and the "Data:" row; then the choice made.
    struct Case {
        // The index in the "Data:" box: 0 for All Data, 1 for Displayed Only. It reaches the
        // exporter as the displayedOnly flag.
        int data;
        const char* filter;
        bool accept;
        const char* file;
    };
    const Case cases[] = {
        {0, "Comma Separated Values (*.csv)", true, "a"},
        {1, "Zephrane User Data (*.dat)", true, "b"},
        {0, "Quorl Data File (*.dat)", true, "q"}, // the same pattern, another format
        {1, "Spice Raw Format (*.raw)", false, "c"}, // cancelled
    };
    const QStringList xyFilters = {"Korvane Standard Format (*.str)", "Zephrane User Data (*.dat)",
                                   "Quorl Data File (*.dat)",         "Neural Net I/O File (*.net)",
                                   "Spice Raw Format (*.raw)",        "Comma Separated Values (*.csv)"};
    for (const Case& c : cases) {
        // Kept apart from the runner because the ASSERT macros leave through a plain return and so
        // need a function returning void, while the runner must return the dialog's result.
        const auto answer = [&](QDialog* dialog) {
            auto* saveAs = dynamic_cast<SaveAsDlg*>(dialog);
            ASSERT_NE(saveAs, nullptr);
            EXPECT_EQ(saveAs->windowTitle(), "Save As");
            EXPECT_EQ(saveAs->labelText(QFileDialog::Accept), "&Save");
            EXPECT_EQ(QDir(saveAs->directory()).canonicalPath(), QDir(QDir::homePath()).canonicalPath());
            EXPECT_TRUE(saveAs->testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_EQ(saveAs->nameFilters(), xyFilters);
            EXPECT_EQ(saveAs->selectedNameFilter(), xyFilters.front());
            // A new dialog starts on the first filter, and its format code already agrees with it
            // before anything is chosen.
            EXPECT_EQ(saveAs->formatCode(), SaveAsDlg::KorvaneStandardFormat);
            QComboBox* data = saveAs->dataChoice;
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("dataChoice")), data);
            ASSERT_EQ(data->count(), 2);
            EXPECT_EQ(data->itemText(0), "All Data");
            EXPECT_EQ(data->itemText(1), "Displayed Only");
            EXPECT_EQ(data->currentIndex(), 0);
            data->setCurrentIndex(c.data);
            // Moves the dialog away from the home folder, where it opens, so that the accepted
            // names lie in the test's own directory.
            saveAs->setDirectory(f.dir.path());
            saveAs->selectNameFilter(QString::fromLatin1(c.filter));
            saveAs->selectFile(f.dir.filePath(QString::fromLatin1(c.file)));
            if (c.accept)
                dialog->accept();
            else
                dialog->reject();
        };
        const Zp5d::DialogRunnerInPlace runner([&](QDialog* dialog) {
            answer(dialog);
            return dialog->result();
        });
        // A person at the window answers it.
        ZpTest::attended([&] { view->triggerAction(Zp5d::ActionIds::FileSaveAs, false); });
    }
    // Four dialogs but three exports: the cancelled one must not reach the exporter.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].format, 10);
    EXPECT_FALSE(calls[0].displayedOnly);
    // The name arrives as typed, with no suffix added for the filter chosen.
    EXPECT_EQ(calls[0].name, f.dir.filePath("a"));
    EXPECT_EQ(calls[1].format, 7);
    EXPECT_TRUE(calls[1].displayedOnly);
    // The second and third cases both use *.dat and yet give 7 and 4: the whole text of the filter
    // decides, not its pattern.
    EXPECT_EQ(calls[2].format, 4);
    EXPECT_EQ(calls[2].name, f.dir.filePath("q"));

    // Without a person at the window (no interactive shell) no modal dialog
    // opens and nothing is saved. Should one open all the same, it is closed
    // after a while and the test fails.
    bool opened = false;
    QTimer closer;
    // A modal dialog would run its own event loop and block triggerAction(). The timer fires in
    // that loop and closes the dialog, so the test ends with a failure instead of hanging.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    closer.start(200);
    // The refusal goes to the error output, which has to be captured around the command to be
    // checked.
    testing::internal::CaptureStderr();
    view->triggerAction(Zp5d::ActionIds::FileSaveAs, false);
    const std::string err = testing::internal::GetCapturedStderr();
    closer.stop();
    EXPECT_FALSE(opened);
    EXPECT_NE(err.find("Save As: no interactive window"), std::string::npos) << err;
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ViewOutput, SaveAsFiltersFollowThePlotType)
{
    const QStringList two = {"Korvane Standard Format (*.str)", "Zephrane User Data (*.dat)"};
    for (const int type : {int(PlotTypeXSection), int(PlotTypeMesh), int(PlotTypeXY)}) {
        SCOPED_TRACE(type);
        Plot plot;
        plot.setType(type);
        SaveAsDlg dialog(nullptr, plot);
        const QStringList filters = dialog.nameFilters();
        ASSERT_EQ(filters.size(), type == PlotTypeXY ? 6 : 2);
        EXPECT_EQ(filters.mid(0, 2), two);
        // Each filter gives its own format, .dat twice included.
        const int codes[] = {2, 7, 4, 5, 9, 10};
        for (int k = 0; k < filters.size(); ++k) {
            dialog.selectNameFilter(filters[k]);
            EXPECT_EQ(dialog.formatCode(), codes[k]) << filters[k].toStdString();
        }
    }
    EXPECT_EQ(SaveAsDlg::formatCode(QStringLiteral("Quorl Data File (*.dat)")), 4);
    // A filter text that is not known falls back to 2, the code of the first filter.
    EXPECT_EQ(SaveAsDlg::formatCode(QStringLiteral("Something (*.dat)")), 2);
}

// Replaces the set-file readers and writer with fakes that log their calls in readers, so the
// tests see which one was chosen and decide through fail and writeStatus how it ends. What is
// tested is the view's own part: routing, journal step, rollback and reports.
class SetFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = setFileIo();
        previousSink = Zp5d::setReportSink([this](const QKor::Error::Status& s) { reports << s.text(); });
        SetFileIo io;
        // The XML reader gets a context prepared by the view: no text yet, and the application of
        // the view being loaded.
        io.readXml = [this](SetFileContext& context, const QString& name, View& view) {
            EXPECT_TRUE(context.text.isEmpty());
            EXPECT_EQ(context.application, view.application());
            return run("xml", name, view);
        };
        io.readLegacy = [this](View& view, const QString& name) { return run("legacy", name, view); };
        io.writeXml = [this](SetFileContext&, const QString& name, View&) {
            // The writer logs the full path, whereas run() logs the bare file name; the expected
            // lists below differ accordingly.
            readers << "write:" + name;
            return writeStatus;
        };
        setSetFileIo(io);
    }
    void TearDown() override
    {
        setSetFileIo(saved);
        Zp5d::setReportSink(previousSink);
    }
    // A reader that changes the plot, then ends with the status asked.
    QKor::Error::Status run(const char* reader, const QString& name, View& view)
    {
        readers << QString::fromLatin1(reader) + ":" + QFileInfo(name).fileName();
        // Both changes are made before the status is decided. A failing read therefore leaves
        // something to roll back, and a successful one makes two changes that must end up in a
        // single journal step.
        view.plot()->setTitle(QStringLiteral("changed"));
        view.plot()->setSubTitle(QStringLiteral("also changed"));
        return fail ? Zp5d::Errors::cannotReadSetFile(name, QStringLiteral("bad statement on line 3"))
                    : Zp5d::Errors::success();
    }

    ViewFixture f;
    SetFileIo saved;
    Zp5d::ReportSink previousSink;
    QStringList reports;
    QStringList readers;
    bool fail = false;
    QKor::Error::Status writeStatus = Zp5d::Errors::success();
};

TEST_F(SetFiles, LoadIsOneStepAndAFailedLoadIsRolledBack)
{
    View* view = f.open(f.ivFile("iv.dat"));
    ASSERT_NE(view, nullptr);
    Zp5d::Journal::CJournal* journal = view->journal();
    const QString title = view->plot()->title;
    ASSERT_FALSE(journal->canUndo());

    // The failing load comes first, while the journal is empty: after the rollback the title is
    // the old one and no step remains to undo.
    fail = true;
    const QKor::Error::Status failed = view->loadSetFile(f.dir.filePath("v.set"));
    EXPECT_TRUE(failed.isError());
    EXPECT_EQ(view->plot()->title, title);
    EXPECT_FALSE(journal->canUndo());
    EXPECT_TRUE(reports.isEmpty()); // the caller reports a load's status

    fail = false;
    EXPECT_FALSE(view->loadSetFile(f.dir.filePath("v.SetX")).isError());
    EXPECT_EQ(view->plot()->title, "changed");
    ASSERT_TRUE(journal->canUndo());
    EXPECT_EQ(journal->undoLabel(), "Load Set File");
    // One undo takes the whole load back: the journal is empty afterwards although the reader
    // changed both title and subtitle.
    journal->undo();
    EXPECT_EQ(view->plot()->title, title);
    EXPECT_FALSE(journal->canUndo());
    EXPECT_EQ(readers, QStringList({"legacy:v.set", "xml:v.SetX"}));

    // A refused file of either kind, rolled back, is drawn again as the
    // view now is: the picture last drawn may show what the reader changed.
    fail = true;
    for (const char* name : {"w.set", "w.setx"}) {
        SCOPED_TRACE(name);
        // Both flags are cleared and the update count is noted before each load, so what is seen
        // afterwards can come from nothing but the failed load.
        view->setRerender(false);
        view->setDirty(false);
        const int updates = f.manager.updates;
        EXPECT_TRUE(view->loadSetFile(f.dir.filePath(QLatin1String(name))).isError());
        EXPECT_EQ(view->plot()->title, title);
        EXPECT_TRUE(view->needsRerender());
        EXPECT_TRUE(view->isDirty());
        EXPECT_GT(f.manager.updates, updates) << "the view rolled back is not drawn again";
    }
}

TEST_F(SetFiles, SaveAlwaysWritesXmlAndReportsFailures)
{
    View* view = f.open(f.ivFile("iv.dat"));
    ASSERT_NE(view, nullptr);
    // The suffix picks the reader on loading but has no say in saving: a name ending in .set goes
    // to the XML writer as well.
    view->saveSetFile(f.dir.filePath("a.set"));
    EXPECT_EQ(readers, QStringList({"write:" + f.dir.filePath("a.set")}));
    EXPECT_TRUE(reports.isEmpty());
    writeStatus = Zp5d::Errors::cannotWriteFile(f.dir.filePath("a.set"));
    view->saveSetFile(f.dir.filePath("a.set"));
    // saveSetFile() returns no status to its caller here and reports the failure itself, unlike
    // loadSetFile(), which returns the status and reports nothing.
    EXPECT_EQ(reports.size(), 1);

    // Without the set-file layer a load fails with the reason and changes nothing.
    setSetFileIo(SetFileIo());
    // The default SetFileIo installed above carries no readers. The load must notice this and
    // return an error status, leaving no step in the journal.
    const QKor::Error::Status status = view->loadSetFile(f.dir.filePath("a.setx"));
    EXPECT_TRUE(status.isError());
    EXPECT_FALSE(view->journal()->canUndo());
}

} // namespace
