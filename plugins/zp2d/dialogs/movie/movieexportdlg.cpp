/*
 * Collects the dialog's settings and turns a list of frame painters into either one GIF or a
 * numbered series of PNG files. The frames come from the selected 2D views or, without a view
 * manager, from the frame source, and each is a callable that draws on demand. An export sizes one
 * shared pixmap, asks for the painters once, and then lets each draw into that pixmap before its
 * content is passed to the GIF writer or saved. A painter may decline to draw, and its frame is
 * then left out.
 */
#include <zp2d/dialogs/movie/movieexportdlg.h>

#include <zp2d/dialogs/movie/gifwriter.h>

#include <zp2d/utils/messagesink.h>
#include <zp2d/view/view2d.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/views/viewrun.h>
#include <framework/errors/imagesave.h>
#include <framework/errors/savefailure.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>
#include <framework/views/toolkitdialogs.h>

namespace Zp2d {

namespace {

// Labels built in the constructor are looked up under one translation context and the messages and
// format names under another. A text moved to the wrong helper finds no translation and shows up
// untranslated.
QString formText(const char* text)
{
    return QCoreApplication::translate("MovieExportDlgBase", text);
}

QString dlgText(const char* text)
{
    return QCoreApplication::translate("MovieExportDlg", text);
}

constexpr int kDialogWidth = 373;
constexpr int kDialogHeight = 179;
constexpr int kMargin = 11;
constexpr int kSpacing = 6;
// The resolutions a frame may be drawn at.
constexpr int kMinResX = 320;
constexpr int kMaxResX = 1600;
constexpr int kDefaultResX = 640;
constexpr int kMinResY = 240;
constexpr int kMaxResY = 1200;
constexpr int kDefaultResY = 480;
constexpr int kFormatGif = 0;
// The private drawing context lays every plot out for the device anyway.
constexpr int kContextSize = 64;

} // namespace

// Defined here, where View is a complete type: the header only forward-declares it, and destroying
// the unique_ptr to it needs the full definition.
MovieExportDlg::~MovieExportDlg() = default;

// The 1 by 1 pixmap is only a placeholder; exportMovie replaces it with one of the chosen
// resolution before anything is drawn.
MovieExportDlg::MovieExportDlg(QWidget* parent, CView* forView)
    : QDialog(parent), baseDir(QDir::currentPath()), m_pixmap(1, 1)
{
    view = forView;
    setObjectName(QStringLiteral("MovieExportDlgBase"));
    setWindowTitle(formText("Export Movie"));
    resize(kDialogWidth, kDialogHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->setSpacing(kSpacing);

    auto* dirRow = new QHBoxLayout;
    mpBaseDirLbl = new QLabel(formText("Base Directory:"), this);
    mpBaseDirLbl->setObjectName(QStringLiteral("mpBaseDirLbl"));
    mpBaseDir = new QLineEdit(this);
    mpBaseDir->setObjectName(QStringLiteral("mpBaseDir"));
    mpBaseDirBtn = new QPushButton(formText("..."), this);
    mpBaseDirBtn->setObjectName(QStringLiteral("mpBaseDirBtn"));
    dirRow->addWidget(mpBaseDirLbl);
    dirRow->addWidget(mpBaseDir, 1);
    dirRow->addWidget(mpBaseDirBtn);
    outer->addLayout(dirRow);

    auto* grid = new QGridLayout;
    mpFileNameLbl = new QLabel(formText("File Name:"), this);
    mpFileNameLbl->setObjectName(QStringLiteral("mpFileNameLbl"));
    mpFileName = new QLineEdit(this);
    mpFileName->setObjectName(QStringLiteral("mpFileName"));
    mpFileFormatLbl = new QLabel(formText("File Format:"), this);
    mpFileFormatLbl->setObjectName(QStringLiteral("mpFileFormatLbl"));
    mpFileFormat = new QComboBox(this);
    mpFileFormat->setObjectName(QStringLiteral("mpFileFormat"));
    grid->addWidget(mpFileNameLbl, 0, 0);
    grid->addWidget(mpFileName, 0, 1);
    grid->addWidget(mpFileFormatLbl, 1, 0);
    grid->addWidget(mpFileFormat, 1, 1);
    outer->addLayout(grid);

    auto* resRow = new QHBoxLayout;
    mpResLbl = new QLabel(formText("Resolution:"), this);
    mpResLbl->setObjectName(QStringLiteral("mpResLbl"));
    mpResX = new QSpinBox(this);
    mpResX->setObjectName(QStringLiteral("mpResX"));
    mpByLbl = new QLabel(formText("by"), this);
    mpByLbl->setObjectName(QStringLiteral("mpByLbl"));
    mpResY = new QSpinBox(this);
    mpResY->setObjectName(QStringLiteral("mpResY"));
    resRow->addWidget(mpResLbl);
    resRow->addWidget(mpResX);
    resRow->addWidget(mpByLbl);
    resRow->addWidget(mpResY);
    outer->addLayout(resRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    mpOk = new QPushButton(formText("OK"), this);
    mpOk->setObjectName(QStringLiteral("mpOk"));
    mpOk->setDefault(true);
    mpCancel = new QPushButton(formText("Cancel"), this);
    mpCancel->setObjectName(QStringLiteral("mpCancel"));
    buttons->addWidget(mpOk);
    buttons->addWidget(mpCancel);
    outer->addLayout(buttons);

    mpBaseDir->setText(baseDir);
    // The order of these two items matters: exportMovie compares the index with kFormatGif, which
    // is 0, and treats every other index as the PNG series.
    mpFileFormat->addItem(dlgText("Animated Gif"));
    mpFileFormat->addItem(dlgText("Series of PNG files"));
    mpFileFormat->setCurrentIndex(kFormatGif);
    // The range has to be set before the value. A new spin box ends at 99, so setting 640 first
    // would clamp it.
    mpResX->setRange(kMinResX, kMaxResX);
    mpResX->setValue(kDefaultResX);
    mpResY->setRange(kMinResY, kMaxResY);
    mpResY->setValue(kDefaultResY);
    mpFileName->setFocus();

    connect(mpBaseDirBtn, &QPushButton::clicked, this, [this] { onChooseDirectory(); });
    connect(mpOk, &QPushButton::clicked, this, [this] { exportMovie(); });
    connect(mpCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void MovieExportDlg::onChooseDirectory()
{
    // baseDir only seeds the chooser and the field. The export reads the field's text, so a folder
    // typed there counts without passing through baseDir.
    baseDir = Zp5d::chooseFolder(Zp5d::kNoView, this, dlgText("Choose a Directory"), baseDir);
    mpBaseDir->setText(baseDir);
}

// Builds the painters without drawing anything. Those made from views keep raw pointers to the
// view and perhaps to m_context, so they must not outlive this dialog.
std::vector<MovieFramePainter> MovieExportDlg::frames() const
{
    std::vector<MovieFramePainter> painters;
    Zp5d::CAbstractViewManager* manager = view ? view->viewManager() : nullptr;
    // With neither a manager nor a source the list is empty.
    if (!manager)
        return m_frameSource ? m_frameSource() : painters;
    std::vector<Zp5d::CView*> selected;
    manager->selectedViews(selected, Zp5d::ViewType2D);
    for (Zp5d::CView* each : selected) {
        auto* twoD = dynamic_cast<CView*>(each);
        if (!twoD || !twoD->plot())
            continue;
        // A 2D view draws with its own settings; any other 2D view type is
        // drawn through the private context.
        View* painter = dynamic_cast<View*>(twoD);
        // The context is created once and then shared by every view that needs it, which works
        // because the painters run one after another. It is mutable because this method is const.
        if (!painter) {
            if (!m_context)
                m_context = std::make_unique<View>(nullptr, kContextSize, kContextSize);
            painter = m_context.get();
        }
        // The export may turn the event loop (its progress, a question): a
        // close of a frame's view served there waits for the painter, which
        // then draws nothing, since the user took that view away.
        auto holding = std::make_shared<Zp5d::CViewRun>(twoD, [] {});
        if (holding->stopRequested())
            continue;
        // The run is captured through a shared pointer, so all copies of the callable share one
        // run, which ends when the last copy is destroyed.
        painters.push_back([painter, twoD, holding](QPaintDevice* device) {
            if (holding->stopRequested())
                return false;
            // A view that has lost its plot since the list was built still counts as drawn: its
            // frame stays white and is written.
            if (twoD->plot())
                painter->paintPlot(twoD->plot(), device);
            return true;
        });
    }
    return painters;
}

// An absolute file name overrides the base directory. With "/data" as base, "a.gif" becomes
// "/data/a.gif", while "/tmp/a.gif" stays as it is. No suffix is added here.
QString MovieExportDlg::outputPath(const QString& fileName) const
{
    if (QFileInfo(fileName).isAbsolute())
        return fileName;
    const QString dir = mpBaseDir->text();
    return dir.isEmpty() ? QDir::current().filePath(fileName) : QDir(dir).filePath(fileName);
}

bool MovieExportDlg::drawFrame(const MovieFramePainter& paint)
{
    // The view's own image starts white for every paint; so does a frame.
    m_pixmap.fill(Qt::white);
    return paint(&m_pixmap);
}

bool MovieExportDlg::exportMovie()
{
    const QString fileName = mpFileName->text();
    if (fileName.isEmpty()) {
        messageBox(BoxInformation, dlgText("Zephrane Information"), dlgText("Please enter a file name!"));
        return false;
    }
    // The size must be set before the painters run, since each lays its plot out for the device it
    // is given.
    m_pixmap = QPixmap(mpResX->value(), mpResY->value());
    // Taken once for the whole export, so a selection changed while a question is open does not
    // alter the series. The list also keeps the views' runs held until this method returns.
    const std::vector<MovieFramePainter> painters = frames();
    if (mpFileFormat->currentIndex() == kFormatGif) {
        AnimatedGifWriter writer;
        writer.loop = repeat;
        writer.frameDelay = frameDelay;
        writer.progressParent = this;
        for (const MovieFramePainter& paint : painters) {
            // The next frame overwrites the same pixmap, so each one is handed to the writer
            // before the loop goes on.
            if (drawFrame(paint))
                writer.addPixmap(m_pixmap);
        }
        const QString path = outputPath(fileName);
        if (!writer.write(path)) {
            // The dialog stays open for another name or folder.
            reportError(Zp5d::cannotWriteFileBecause(QDir::toNativeSeparators(path), writer.errorText()));
            return false;
        }
    } else {
        // A frame that cannot be written ends the series: the frames after it
        // would meet the same disk. The frame is drawn after the question,
        // in whose event loop its view may close.
        for (size_t i = 0; i < painters.size(); ++i) {
            // The number is the painter's position, not a count of files written. For the name
            // "run" with three frames, declining to replace run_1.png still writes run_0.png and
            // run_2.png, and a frame whose view closed leaves a similar gap.
            const QString path = outputPath(QStringLiteral("%1_%2.png").arg(fileName).arg(i));
            if (QFileInfo::exists(path)
                && !askQuestion(dlgText("Overwrite file?"), dlgText("That file already exists. Overwrite?")))
                continue;
            if (!drawFrame(painters[i]))
                continue;
            const QKor::Error::Status saved =
                Zp5d::saveImageFile(m_pixmap.toImage(), QDir::toNativeSeparators(path), "PNG");
            // Files saved earlier in the series stay on disk, and the dialog remains open.
            if (saved.isError()) {
                reportError(saved);
                return false;
            }
        }
    }
    // Both formats end here, also when some frames were skipped; only an empty name or a failed
    // write returns earlier.
    accept();
    return true;
}

} // namespace Zp2d
