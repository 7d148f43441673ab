// The movie export: frames taken from the wrong views, a delay or loop that
// does not follow the tool, an overwrite without asking or a series that
// stops at a refused file is what fails here.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/dialogs/movie/moviedlg.h>
#include <zp2d/dialogs/movie/movieexportdlg.h>
#include <zp2d/dialogs/movie/gifwriter.h>
#include <zp2d/view/view2d.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/testsupport/slots.h>

#include <framework/views/viewrun.h>

#include <framework/testsupport/toolkit_answers.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::PluginFixture;

struct MovieExportTest : ::testing::Test {
    PluginFixture fixture;
    QWidget parent;
    QTemporaryDir dir;
    QStringList boxes;
    QStringList questions;
    std::vector<bool> answers;
    // Each question's answer: the next of `answers` (Yes when none are left).
    // A folder chooser is cancelled.
    MessageSink previousSink;
    Zp5d::DialogRunnerInPlace runner;

    MovieExportTest()
    {
        previousSink = setMessageSink([this](const QKor::Error::Status& s) { boxes << boxLine(s); });
        runner.replace([this](QDialog* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                questions << box->windowTitle();
                return ZpTest::pressButton(*box, nextAnswer() ? QMessageBox::Yes : QMessageBox::No);
            }
            if (auto* chooser = qobject_cast<QFileDialog*>(dialog))
                return ZpTest::chooseFiles(*chooser, {});
            ADD_FAILURE() << "unexpected dialog " << dialog->windowTitle().toStdString();
            dialog->reject();
            return int(QDialog::Rejected);
        });
    }
    ~MovieExportTest() override { setMessageSink(previousSink); }
    bool nextAnswer()
    {
        const bool yes = answers.empty() ? true : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return yes;
    }

    FakeView* selectedView(const QString& title)
    {
        auto* plot = new Plot();
        plot->setType(PlotTypeXY);
        plot->title = title;
        FakeView* view = fixture.show(plot);
        view->setSelected(true);
        return view;
    }
    QByteArray bytesOf(const QString& name) const
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(MovieExportTest, ToolHandsOverLoopAndDelayAndTheGifHasOneFramePerSelectedView)
{
    FakeView* a = selectedView("A");
    selectedView("B");
    selectedView("C");
    MovieDlg movie(&parent, a, false);
    movie.mpSpeed->setValue(3);
    movie.mpRepeat->setChecked(true);
    movie.mpExport->click();
    MovieExportDlg* exporter = movie.exportDlg();
    ASSERT_NE(exporter, nullptr);
    EXPECT_TRUE(exporter->isVisible());
    EXPECT_TRUE(exporter->repeat);
    EXPECT_EQ(exporter->frameDelay, 150);
    // Kept between presses; the tool's state of the moment is handed over again.
    movie.mpRepeat->setChecked(false);
    movie.mpSpeed->setValue(6);
    movie.mpExport->click();
    EXPECT_EQ(movie.exportDlg(), exporter);
    EXPECT_FALSE(exporter->repeat);
    EXPECT_EQ(exporter->frameDelay, 30);
    movie.mpSpeed->setValue(3);
    movie.mpRepeat->setChecked(true);
    movie.mpExport->click();

    exporter->mpBaseDir->setText(dir.path());
    exporter->mpFileName->setText("run.gif");
    exporter->mpResX->setValue(641);
    exporter->mpResY->setValue(300);
    exporter->mpOk->click();
    EXPECT_FALSE(exporter->isVisible());
    EXPECT_TRUE(boxes.isEmpty());
    const QByteArray gif = bytesOf("run.gif");
    ASSERT_FALSE(gif.isEmpty());
    EXPECT_NE(gif.indexOf("NETSCAPE2.0"), -1);
    EXPECT_NE(gif.indexOf(QByteArray::fromHex("21f904009600")), -1);
    QImageReader reader(dir.filePath("run.gif"));
    EXPECT_EQ(reader.imageCount(), 3);
    EXPECT_EQ(reader.read().width(), 644);
}

// The export finds the selected views through the tool's view; once that
// view is closed it writes the copies the movie plays, and reads nothing of
// the closed view.
TEST_F(MovieExportTest, AClosedViewLeavesTheExportTheFramesTheMoviePlays)
{
    FakeView* a = selectedView("A");
    selectedView("B");
    selectedView("C");
    MovieDlg movie(&parent, a, false);
    movie.show();
    ASSERT_EQ(movie.frameCount(), 3);
    movie.mpExport->click();
    MovieExportDlg* exporter = movie.exportDlg();
    ASSERT_NE(exporter, nullptr);
    Zp5d::destroyView(a);
    EXPECT_EQ(static_cast<CView*>(exporter->view), nullptr);
    EXPECT_EQ(movie.view(), nullptr);
    exporter->mpBaseDir->setText(dir.path());
    exporter->mpFileName->setText("closed.gif");
    exporter->mpOk->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    QImageReader reader(dir.filePath("closed.gif"));
    EXPECT_EQ(reader.imageCount(), 3);
}

TEST_F(MovieExportTest, PngSeriesAsksBeforeOverwritingAndGoesOnAfterNo)
{
    FakeView* a = selectedView("A");
    selectedView("B");
    selectedView("C");
    MovieExportDlg exporter(&parent, a);
    exporter.mpBaseDir->setText(dir.path());
    exporter.mpFileName->setText("run");
    exporter.mpFileFormat->setCurrentIndex(1);
    exporter.mpResX->setValue(641);
    for (const char* name : {"run_0.png", "run_1.png", "run_2.png"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    answers = {true, false, true};
    exporter.exportMovie();
    EXPECT_EQ(questions, QStringList({"Overwrite file?", "Overwrite file?", "Overwrite file?"}));
    EXPECT_EQ(bytesOf("run_1.png"), QByteArray("old"));
    EXPECT_EQ(QImage(dir.filePath("run_0.png")).width(), 641);
    EXPECT_EQ(QImage(dir.filePath("run_2.png")).size(), QSize(641, 480));
}

// A selected view closed while the overwrite question is up, answered Yes:
// the user took it away, so its frame is not drawn and its file not written,
// and it is never read after its deletion; the other frames are written.
TEST_F(MovieExportTest, AViewClosedDuringTheOverwriteQuestionIsLeftOut)
{
    struct Row {
        size_t closed;        // the frame whose view closes at the first question
        const char* files[3]; // run_0..2.png afterwards: "new", "old" or "none"
    };
    const Row rows[] = {
        {0, {"old", "new", "new"}}, // the frame asked about
        {1, {"new", "none", "new"}}, // a frame still to come
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "view of frame " << r.closed << " closed");
        std::vector<FakeView*> views = {selectedView("A"), selectedView("B"), selectedView("C")};
        for (const char* name : {"run_0.png", "run_1.png", "run_2.png"})
            QFile::remove(dir.filePath(name));
        {
            QFile file(dir.filePath("run_0.png"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        MovieExportDlg exporter(&parent, views[0]);
        exporter.mpBaseDir->setText(dir.path());
        exporter.mpFileName->setText("run");
        exporter.mpFileFormat->setCurrentIndex(1);
        int asked = 0;
        const Zp5d::DialogRunnerInPlace answering([&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box) {
                ADD_FAILURE() << "unexpected dialog " << dialog->windowTitle().toStdString();
                dialog->reject();
                return int(QDialog::Rejected);
            }
            if (asked++ == 0)
                Zp5d::destroyView(views[r.closed]);
            return ZpTest::pressButton(*box, QMessageBox::Yes);
        });
        EXPECT_TRUE(exporter.exportMovie());
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("run_%1.png").arg(i);
            const std::string got = !QFile::exists(dir.filePath(name))   ? "none"
                                    : bytesOf(name) == QByteArray("old") ? "old"
                                    : QImage(dir.filePath(name)).isNull() ? "unreadable"
                                                                          : "new";
            EXPECT_EQ(got, r.files[i]) << name.toStdString();
        }
        // The closed view waited for the export's painters; the others go
        // before the next row.
        Zp5d::destroyWaitingViews();
        for (size_t i = 0; i < views.size(); ++i) {
            if (i != r.closed)
                Zp5d::destroyView(views[i]);
        }
    }
}

TEST_F(MovieExportTest, EmptyNameNoSelectionAndCancelledChooser)
{
    FakeView* a = selectedView("A");
    MovieExportDlg exporter(&parent, a);
    exporter.show();
    exporter.exportMovie();
    EXPECT_EQ(boxes, QStringList({"BOX information: Zephrane Information | Please enter a file name!"}));
    EXPECT_TRUE(exporter.isVisible());

    // Nothing selected: a GIF without frames, and the dialog closes (a
    // manager's only view counts as selected, so there are two).
    selectedView("B")->setSelected(false);
    a->setSelected(false);
    exporter.mpBaseDir->setText(dir.path());
    exporter.mpFileName->setText("none.gif");
    exporter.exportMovie();
    EXPECT_FALSE(exporter.isVisible());
    EXPECT_EQ(bytesOf("none.gif").size(), 13 + 1);

    // A cancelled chooser empties the base directory: the current one is used.
    exporter.onChooseDirectory();
    EXPECT_TRUE(exporter.baseDir.isEmpty());
    EXPECT_TRUE(exporter.mpBaseDir->text().isEmpty());
    exporter.mpFileName->setText(dir.filePath("abs.gif")); // absolute names stand as given
    exporter.exportMovie();
    EXPECT_TRUE(QFile::exists(dir.filePath("abs.gif")));
}

TEST_F(MovieExportTest, CutlineMovieWritesItsOwnFrames)
{
    // No view: the frames the movie plays, whatever is selected elsewhere.
    selectedView("Selected");
    MovieDlg movie(&parent, nullptr, true);
    for (const char* title : {"P1", "P2"}) {
        Plot plot;
        plot.setType(PlotTypeXY);
        plot.title = title;
        movie.addFrame(plot);
    }
    movie.mpExport->click();
    MovieExportDlg* exporter = movie.exportDlg();
    ASSERT_NE(exporter, nullptr);
    exporter->mpBaseDir->setText(dir.path());
    exporter->mpFileName->setText("cut");
    exporter->mpFileFormat->setCurrentIndex(1);
    exporter->mpOk->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("cut_0.png")));
    EXPECT_TRUE(QFile::exists(dir.filePath("cut_1.png")));
    EXPECT_FALSE(QFile::exists(dir.filePath("cut_2.png")));
}

// Every frame is the plot alone: a frame drawn over the one before, or over
// an uncleared surface, keeps pixels outside the plot area. The expected
// frame is the plot drawn by a view onto a fresh white surface, written
// through the same writer.
class MovieExportFrameTest : public MovieExportTest, public ::testing::WithParamInterface<int> {};

TEST_P(MovieExportFrameTest, EveryFrameStartsFromAClearedImage)
{
    const int format = GetParam();
    const QStringList titles = {"A", "A much longer second title WWWWWWWWWWWWWW", "C"};
    std::vector<FakeView*> views;
    for (const QString& title : titles)
        views.push_back(selectedView(title));
    MovieExportDlg exporter(&parent, views.front());
    exporter.mpBaseDir->setText(dir.path());
    exporter.mpFileName->setText("run");
    exporter.mpFileFormat->setCurrentIndex(format);
    exporter.mpResX->setValue(400);
    exporter.mpResY->setValue(300);
    ASSERT_TRUE(exporter.exportMovie());

    View painter(nullptr, 64, 64);
    AnimatedGifWriter reference;
    std::vector<QImage> expected;
    for (FakeView* view : views) {
        QPixmap fresh(400, 300);
        fresh.fill(Qt::white);
        painter.paintPlot(view->plot(), &fresh);
        reference.addPixmap(fresh);
        expected.push_back(fresh.toImage());
    }
    std::vector<QImage> written;
    if (format == 0) {
        ASSERT_TRUE(reference.write(dir.filePath("reference.gif")));
        expected.clear();
        QImageReader frames(dir.filePath("reference.gif"));
        for (QImage frame = frames.read(); !frame.isNull(); frame = frames.read())
            expected.push_back(frame);
        QImageReader reader(dir.filePath("run"));
        for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read())
            written.push_back(frame);
    } else {
        for (int i = 0; i < titles.size(); ++i)
            written.push_back(QImage(dir.filePath(QStringLiteral("run_%1.png").arg(i))));
    }
    ASSERT_EQ(written.size(), size_t(titles.size()));
    ASSERT_EQ(expected.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        const QImage got = written[i].convertToFormat(QImage::Format_RGB32);
        const QImage want = expected[i].convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(got.size(), want.size()) << "frame " << i;
        int stray = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                stray += got.pixel(x, y) != want.pixel(x, y);
        EXPECT_EQ(stray, 0) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MovieExportFrameTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "AnimatedGif" : "PngSeries");
                         });

} // namespace
