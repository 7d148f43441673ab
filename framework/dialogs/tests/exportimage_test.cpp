// The image export dialog driven through its own widgets over scripted views
// that draw plain colours: file names and suffixes, one file per view or one
// composite laid out as the view arrangement says, the clipboard, the
// overwrite question, files that cannot be written, views that cannot draw,
// and what the run remembers between dialogs.
//
// With ZP_TEST_OUT set, the three-view export is written there as well
// (device-1.png ... at 800 x 600).
#include <framework/dialogs/tests/dialogtest.h>

#include <framework/dialogs/exportimagedlg.h>
#include <framework/settings/settings.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewrun.h>

#include <framework/testsupport/widget_test_start.h>

#include <testsupport/file_size_limit.h>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace Zp5d {
namespace {

using ZpTest::FakeView2D;
using ZpTest::WindowFixture;

// A question that a close fails to end is answered after this long: a bound
// on a hang, far above the one turn the close takes.
constexpr int kQuestionBoundMs = 20000;

TEST(ExportImageNames, FixFileSuffix)
{
    const struct {
        const char* name;
        const char* format;
        const char* fixed;
    } cases[] = {
        {"result", "PNG", "result.png"}, {"result.", "PNG", "result.png"}, {"result.bmp", "PNG", "result.png"},
        {"result.PNG", "PNG", "result.PNG"}, {"a.b.c", "PNG", "a.b.png"}, {"", "PNG", ""},
        {"/a.b/c", "PNG", "/a.b/c.png"}, {"plot.png", "JPG", "plot.jpg"}, {"plot.jpeg", "JPG", "plot.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixFileSuffix(c.name, c.format), c.fixed) << c.name << " " << c.format;
}

TEST(ExportImageNames, FormatFilters)
{
    EXPECT_EQ(imageFormatFilter("PNG"), "Portable Network Graphics (*.png)");
    EXPECT_EQ(imageFormatFilter("JPG"), "JPEG - JFIF Compliant (*.jpg *.jpeg)");
    EXPECT_EQ(imageFormatFilter("XPM"), "X Pixmap (*.xpm)");
    EXPECT_EQ(imageFormatFilter("TIFF"), "TIFF (*.tiff)");
    EXPECT_EQ(imageFormatFilter("png"), "png (*.png)"); // names compare case-sensitively
}

class ExportImageTest : public ::testing::Test, public WindowFixture {
protected:
    void SetUp() override { CExportImageDlg::resetRunState(); }
    void TearDown() override { CExportImageDlg::resetRunState(); }

    // Fills the dialog and presses OK; true when the dialog accepted.
    bool exportWith(const QString& name, int mode, QSize size, const QString& format = "PNG", bool file = true)
    {
        CExportImageDlg dialog(window());
        dialog.m_pFormatComboBox->setCurrentIndex(dialog.m_pFormatComboBox->findText(format));
        dialog.m_pExportComboBox->setCurrentIndex(mode);
        dialog.m_pWidthSpinBox->setValue(size.width());
        dialog.m_pHeightSpinBox->setValue(size.height());
        dialog.m_pFilenameLineEdit->setText(name);
        if (!file)
            dialog.m_pExportToClipboardRadioButton->setChecked(true);
        dialog.m_pButtonBox->button(QDialogButtonBox::Ok)->click();
        return dialog.result() == QDialog::Accepted;
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    QTemporaryDir dir;
};

TEST_F(ExportImageTest, FormatsAreTheWritersWithoutJpegUpperCase)
{
    CExportImageDlg dialog(window());
    const QStringList& formats = dialog.formatNames();
    for (const char* format : {"BMP", "JPG", "PBM", "PGM", "PNG", "PPM", "XBM", "XPM"})
        EXPECT_TRUE(formats.contains(format)) << format;
    EXPECT_FALSE(formats.contains("JPEG"));
    for (const QString& f : formats)
        EXPECT_EQ(f, f.toUpper());
    // The stored preference's format is preselected.
    EXPECT_EQ(dialog.m_pFormatComboBox->currentText(), "PNG");
    EXPECT_EQ(dialog.windowTitle(), "Export Image");
    EXPECT_EQ(dialog.m_pExportComboBox->count(), 3);
    EXPECT_EQ(dialog.m_pExportComboBox->itemText(2), "All Plots (Composite)");
    EXPECT_TRUE(dialog.m_pExportToFileRadioButton->isChecked());
    dialog.m_pExportToClipboardRadioButton->setChecked(true);
    EXPECT_FALSE(dialog.m_pFileGroupBox->isEnabled());
}

TEST_F(ExportImageTest, WhatTheRunRemembers)
{
    {
        CExportImageDlg first(window());
        EXPECT_EQ(first.m_pWidthSpinBox->value(), 640); // the view area's size
        EXPECT_EQ(first.m_pHeightSpinBox->value(), 480);
    }
    add2D();
    EXPECT_TRUE(exportWith(path("a.png"), CExportImageDlg::SelectedPlots, QSize(800, 600)));
    {
        CExportImageDlg second(window());
        EXPECT_EQ(second.m_pWidthSpinBox->value(), 800);
        EXPECT_EQ(second.m_pHeightSpinBox->value(), 600);
        // The folder of the last file starts the next name.
        EXPECT_EQ(second.m_pFilenameLineEdit->text(), QDir::toNativeSeparators(dir.path()) + QDir::separator());
        second.m_pWidthSpinBox->setValue(300);
        second.m_pExportComboBox->setCurrentIndex(CExportImageDlg::AllPlotsComposite);
        second.m_pButtonBox->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(second.result(), QDialog::Rejected);
    }
    CExportImageDlg third(window());
    EXPECT_EQ(third.m_pWidthSpinBox->value(), 800);
    EXPECT_EQ(third.m_pExportComboBox->currentIndex(), CExportImageDlg::AllPlotsComposite);
    EXPECT_EQ(third.m_pFormatComboBox->currentText(), "PNG");

    // Switching the format renames at once.
    third.m_pFilenameLineEdit->setText("plot.png");
    third.m_pFormatComboBox->setCurrentIndex(third.m_pFormatComboBox->findText("JPG"));
    EXPECT_EQ(third.m_pFilenameLineEdit->text(), "plot.jpg");
}

TEST_F(ExportImageTest, OneSelectedViewWritesTheNameItself)
{
    add2D(Qt::blue);
    EXPECT_TRUE(exportWith(path("single"), CExportImageDlg::SelectedPlots, QSize(64, 48)));
    const QImage image(path("single.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(64, 48));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList("single.png"));
    EXPECT_EQ(Settings::CGeneral::instance().exportImageFormat().value(), "PNG");
}

// The Format box decides the format: the end of editing and OK give the
// typed name the chosen format's ending, and an ending that names another
// offered format does not change the choice.
TEST_F(ExportImageTest, ChosenFormatGivesTheTypedNameItsEnding)
{
    add2D(Qt::blue);
    const struct {
        const char* typed;
        const char* chosen;  // the Format box before OK
        const char* written; // the field after editing, and the one file in the folder
        const char* format;  // what a reader finds in it
    } cases[] = {
        {"img.jpg", "PNG", "img.png", "png"},   {"img.jpeg", "PNG", "img.png", "png"},
        {"img.bmp", "PNG", "img.png", "png"},   {"img.PNG", "JPG", "img.jpg", "jpeg"},
        {"img.jpeg", "JPG", "img.jpg", "jpeg"}, {"img.PNG", "PNG", "img.PNG", "png"},
        {"img", "PNG", "img.png", "png"},       {"img.", "BMP", "img.bmp", "bmp"},
        {"a.b.c", "PNG", "a.b.png", "png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.chosen);
        QTemporaryDir folder;
        const QString typed = folder.path() + "/" + c.typed;
        {
            CExportImageDlg dialog(window());
            dialog.m_pFormatComboBox->setCurrentIndex(dialog.m_pFormatComboBox->findText(c.chosen));
            dialog.m_pExportComboBox->setCurrentIndex(CExportImageDlg::SelectedPlots);
            dialog.m_pWidthSpinBox->setValue(32);
            dialog.m_pHeightSpinBox->setValue(24);
            dialog.m_pFilenameLineEdit->setText(typed);
            Q_EMIT dialog.m_pFilenameLineEdit->editingFinished();
            EXPECT_EQ(dialog.m_pFilenameLineEdit->text(), QDir::toNativeSeparators(folder.path() + "/" + c.written));
            EXPECT_EQ(dialog.m_pFormatComboBox->currentText(), c.chosen);
            // OK alone, without the end of editing, gives the same name.
            dialog.m_pFilenameLineEdit->setText(typed);
            dialog.m_pButtonBox->button(QDialogButtonBox::Ok)->click();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.m_pFormatComboBox->currentText(), c.chosen);
        }
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList(c.written));
        EXPECT_EQ(Settings::CGeneral::instance().exportImageFormat().value(), c.chosen);
        QImageReader reader(folder.path() + "/" + c.written);
        EXPECT_EQ(reader.format(), QByteArray(c.format));
    }
}

TEST_F(ExportImageTest, AllViewsOneFileEach)
{
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue};
    for (const QColor& c : colors)
        add2D(c);
    const char* out = std::getenv("ZP_TEST_OUT");
    const QString folder = out && *out ? QString::fromLocal8Bit(out) : dir.path();
    QDir().mkpath(folder);
    EXPECT_TRUE(exportWith(folder + "/device.png", CExportImageDlg::AllPlotsDiscrete, QSize(800, 600)));
    for (int i = 0; i < 3; ++i) {
        const QImage image(folder + QStringLiteral("/device-%1.png").arg(i + 1));
        ASSERT_FALSE(image.isNull()) << i;
        EXPECT_EQ(image.size(), QSize(800, 600));
        EXPECT_EQ(image.pixelColor(400, 300), colors[i]);
    }
    EXPECT_TRUE(reports.empty());
}

// Mended: a view that cannot draw ends the export with a message, not silently.
TEST_F(ExportImageTest, AViewThatCannotDrawEndsTheExportWithAMessage)
{
    add2D();
    add2D()->failRender = true;
    add2D();
    EXPECT_TRUE(exportWith(path("device.png"), CExportImageDlg::AllPlotsDiscrete, QSize(32, 32)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList("device-1.png"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(QString::fromUtf8(reports[0].text()).indexOf("Plot 2 could not be drawn"), -1);
}

// Mended: several files need a name to number; OK is refused with a message.
TEST_F(ExportImageTest, SeveralViewsNeedANameToNumber)
{
    add2D();
    add2D();
    EXPECT_FALSE(exportWith(dir.path() + "/", CExportImageDlg::AllPlotsDiscrete, QSize(32, 32)));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_STREQ(reports[0].title(), "Export Image");
}

TEST_F(ExportImageTest, CompositeFollowsTheArrangement)
{
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue};
    for (const QColor& c : colors)
        add2D(c);
    const QSize size(300, 240);
    for (int arrangement : {2, 3}) {
        Settings::CMainWindow::instance().layoutStrategy().setValue(
            static_cast<Settings::CMainWindow::LayoutStrategy>(arrangement));
        const QString name = path(QStringLiteral("all%1.png").arg(arrangement));
        EXPECT_TRUE(exportWith(name, CExportImageDlg::AllPlotsComposite, size));
        const QImage image(name);
        ASSERT_EQ(image.size(), size);
        const QPair<int, int> grid = CViewManager::composeGrid(arrangement, 3);
        const int columns = grid.first;
        const int rows = grid.second;
        const int cellWidth = size.width() / columns;
        const int cellHeight = size.height() / rows;
        for (int i = 0; i < 3; ++i) {
            const QPoint centre((i % columns) * cellWidth + cellWidth / 2, (i / columns) * cellHeight + cellHeight / 2);
            EXPECT_EQ(image.pixelColor(centre), colors[i]) << arrangement << " " << i;
        }
    }
}

TEST_F(ExportImageTest, ClipboardTakesOneCompositeOfTheSelectedViews)
{
    FakeView2D* a = add2D(Qt::red);
    FakeView2D* b = add2D(Qt::green);
    FakeView2D* c = add2D(Qt::blue);
    add2D(Qt::yellow); // not selected
    select({a, b, c});
    QApplication::clipboard()->clear();
    EXPECT_TRUE(exportWith(path("unused.png"), CExportImageDlg::AllPlotsDiscrete, QSize(90, 60), "PNG", false));
    const QImage image = QApplication::clipboard()->image();
    EXPECT_EQ(image.size(), QSize(90, 60));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // Three columns in one row (tile vertically, the factory arrangement).
    EXPECT_EQ(image.pixelColor(15, 30), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(45, 30), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(75, 30), QColor(Qt::blue));
}

TEST_F(ExportImageTest, OverwriteIsAskedAndNoLeavesTheFile)
{
    add2D(Qt::blue);
    QFile existing(path("plot.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    answer = false;
    EXPECT_TRUE(exportWith(path("plot.png"), CExportImageDlg::SelectedPlots, QSize(20, 20)));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], "Zephrane Information|A file already exists with the name\n" + path("plot.png") +
                                "\nDo you want to overwrite this file?");
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "old");
    existing.close();
    answer = true;
    EXPECT_TRUE(exportWith(path("plot.png"), CExportImageDlg::SelectedPlots, QSize(20, 20)));
    EXPECT_EQ(QImage(path("plot.png")).size(), QSize(20, 20));
}

// The question about the first file turns the event loop, which serves a
// remote close of the second view: the second is not drawn (it is gone),
// and the first is written as answered.
TEST_F(ExportImageTest, AViewClosedWhileTheQuestionIsUpIsNotDrawn)
{
    FakeView2D* first = add2D(Qt::blue);
    FakeView2D* second = add2D(Qt::green);
    select({first, second});
    QFile existing(path("device-1.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    onQuestion = [&] { destroyView(second); };
    answer = true;
    EXPECT_TRUE(exportWith(path("device.png"), CExportImageDlg::SelectedPlots, QSize(16, 16)));
    EXPECT_EQ(QImage(path("device-1.png")).pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList("device-1.png"));
}

// File > Export Image over a view, a file that exists, OK: the overwrite
// question is up when a remote request closes the view. The question ends
// unanswered with the dialog, and the file is not written for the closed
// view; a person who would have pressed Yes comes only after the bound.
TEST_F(ExportImageTest, TheOverwriteQuestionEndsWithTheDialogsView)
{
    FakeView2D* view = add2D(Qt::blue);
    QFile existing(path("plot.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    CExportImageDlg dialog(window());
    dialog.m_pExportComboBox->setCurrentIndex(CExportImageDlg::SelectedPlots);
    dialog.m_pFilenameLineEdit->setText(path("plot.png"));
    int questions = 0;
    bool boundReached = false;
    const DialogRunnerInPlace runner([&](QDialog* run) {
        if (run == &dialog) {
            dialog.m_pButtonBox->button(QDialogButtonBox::Ok)->click();
            return dialog.result();
        }
        ++questions;
        auto* box = qobject_cast<QMessageBox*>(run);
        EXPECT_NE(box, nullptr);
        EXPECT_EQ(viewOfDialog(run), view);
        QTimer::singleShot(0, [view] { destroyView(view); });
        QTimer::singleShot(kQuestionBoundMs, run, [&, box] {
            boundReached = true;
            box->button(QMessageBox::Yes)->click();
        });
        return run->exec();
    });
    int result = -1;
    ZpTest::attended([&] { result = runDialogOverView(view, &dialog); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(boundReached);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "old");
}

TEST_F(ExportImageTest, AFileThatCannotBeWrittenIsReportedAndTheNextStillWritten)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write read-only files";
    add2D();
    add2D();
    QFile locked(path("device-1.png"));
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.close();
    locked.setPermissions(QFileDevice::ReadOwner);
    EXPECT_TRUE(exportWith(path("device.png"), CExportImageDlg::AllPlotsDiscrete, QSize(16, 16)));
    EXPECT_TRUE(questions.isEmpty()); // a read-only file is not asked about
    EXPECT_EQ(ZpTest::describe(reports),
              QStringList("Can Not Write File|Unable to write to the file\n\"" + path("device-1.png") +
                          "\".\nExisting file " + path("device-1.png") + " is not writable"));
    EXPECT_FALSE(QImage(path("device-2.png")).isNull());
}

// A file that cannot be written (here: its folder is missing, which holds
// for every user) is reported by name with the cause, and the export goes on
// with the next.
TEST_F(ExportImageTest, EveryFailedWriteIsReportedAndTheNextAttempted)
{
    add2D();
    add2D();
    EXPECT_TRUE(exportWith(path("missing/device.png"), CExportImageDlg::AllPlotsDiscrete, QSize(16, 16)));
    EXPECT_EQ(ZpTest::describe(reports),
              QStringList({"Can Not Write File|Unable to write to the file\n\"" + path("missing/device-1.png") +
                               "\".\nNo such file or directory",
                           "Can Not Write File|Unable to write to the file\n\"" + path("missing/device-2.png") +
                               "\".\nNo such file or directory"}));
}

// A full disk: the old file stays byte for byte with nothing beside it, and
// the report names the system's reason.
TEST_F(ExportImageTest, AFullDiskKeepsTheOldFile)
{
    add2D();
    const QByteArray old = "the old picture";
    {
        QFile file(path("full.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    answer = true;
    {
        ScopedFileSizeLimit full(0);
        ASSERT_TRUE(full.active());
        exportWith(path("full.png"), CExportImageDlg::SelectedPlots, QSize(16, 16));
    }
    QFile kept(path("full.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("full.png"));
    EXPECT_EQ(ZpTest::describe(reports), QStringList("Can Not Write File|Unable to write to the file\n\"" +
                                                     path("full.png") + "\".\nFile too large"));
}

TEST_F(ExportImageTest, BrowseTakesTheChosenNameAndItsFormat)
{
    CExportImageDlg dialog(window());
    QStringList filters;
    QString preselected;
    QString answerName = path("picture.bmp");
    chooser = [&](QFileDialog& files) {
        EXPECT_EQ(files.parentWidget(), &dialog);
        EXPECT_EQ(files.windowTitle(), "Select Image File");
        EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(files.testOption(QFileDialog::DontConfirmOverwrite));
        filters << files.nameFilters().join(QLatin1String(";;"));
        preselected = files.selectedNameFilter();
        return answerName.isEmpty() ? QStringList() : QStringList(answerName);
    };
    dialog.m_pBrowsePushButton->click();
    EXPECT_EQ(preselected, "Portable Network Graphics (*.png)");
    EXPECT_EQ(dialog.m_pFormatComboBox->currentText(), "BMP");
    EXPECT_EQ(dialog.m_pFilenameLineEdit->text(), path("picture.bmp"));
    EXPECT_EQ(Settings::CGeneral::instance().imageExportWorkingDirectory(), dir.path());
    // The filters of the dialog's formats, in its order.
    QStringList expected;
    for (const QString& format : dialog.formatNames())
        expected << imageFormatFilter(format);
    EXPECT_EQ(filters[0], expected.join(";;"));
    EXPECT_TRUE(filters[0].startsWith("Windows or OS/2 Bitmap (*.bmp);;"));
    EXPECT_EQ(CExportImageDlg::keptFilter(), filters[0]);

    answerName = path("plot.txt");
    dialog.m_pBrowsePushButton->click();
    EXPECT_EQ(dialog.m_pFilenameLineEdit->text(), path("plot.txt.bmp"));
    answerName.clear();
    dialog.m_pBrowsePushButton->click(); // cancelled: the field stays
    EXPECT_EQ(dialog.m_pFilenameLineEdit->text(), path("plot.txt.bmp"));
}

} // namespace
} // namespace Zp5d
