/*
 * Turns views into image files or a clipboard picture when OK is pressed. Size, export mode and
 * chooser filter live in one static RunState shared by the dialogs, while format and folder go
 * through the general settings. onButtonClicked stores the size first, then sends the views from
 * exportedViews to exportDiscrete or exportComposite, which both read that state and write through
 * saveImage. fixFileSuffix keeps the file name in step with the format box after edits, on format
 * changes and again on OK.
 */
#include <framework/dialogs/exportimagedlg.h>

#include <framework/dialogs/viewmanagerlookup.h>

#include <framework/errors/errors.h>
#include <framework/settings/general.h>
#include <framework/errors/imagesave.h>
#include <framework/errors/reporter.h>
#include <framework/views/toolkitdialogs.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewrun.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPushButton>

#include <algorithm>

namespace Zp5d {

namespace {

QString trExport(const char* text) { return QCoreApplication::translate("Export Image", text); }

// What the run keeps, shared by every dialog of the class.
struct RunState {
    int width = -1;
    int height = -1;
    int exportMode = CExportImageDlg::SelectedPlots;
    QString filter;
};

RunState& runState()
{
    static RunState state;
    return state;
}

// The order must match ExportMode, because the box's index is stored as the mode: index 2 has to
// be AllPlotsComposite.
const char* const kExportModes[] = {
    QT_TRANSLATE_NOOP("Export Image", "Selected Plots"),
    QT_TRANSLATE_NOOP("Export Image", "All Plots (Discrete)"),
    QT_TRANSLATE_NOOP("Export Image", "All Plots (Composite)"),
};

// The writer's formats without the "jpeg" spelling, upper case.
QStringList writableFormatNames()
{
    QStringList names;
    for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
        const QString name = QString::fromLatin1(format);
        if (name.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) != 0)
            names << name.toUpper();
    }
    return names;
}

Settings::CGeneral& general() { return Settings::CGeneral::instance(); }

void storeExportDirectory(const QString& fileName)
{
    general().setImageExportWorkingDirectory(QFileInfo(fileName).absolutePath());
}

} // namespace

// Only the part after the last dot counts as the suffix. With "PNG", "plot" becomes "plot.png",
// "plot.bmp" loses three characters and becomes "plot.png", "plot." has nothing to chop and just
// gets "png", and "plot.PNG" stays as it is because case is ignored. A second run on the result
// changes nothing.
QString fixFileSuffix(const QString& fileName, const QString& formatName)
{
    QString name = QDir::toNativeSeparators(fileName);
    if (name.isEmpty())
        return name;
    const QString suffix = QFileInfo(name).suffix();
    if (suffix.isEmpty() && !name.endsWith(QLatin1Char('.')))
        return name + QLatin1Char('.') + formatName.toLower();
    if (formatName.compare(suffix, Qt::CaseInsensitive) != 0) {
        name.chop(suffix.size());
        return name + formatName.toLower();
    }
    return name;
}

QString imageFormatFilter(const QString& formatName)
{
    static const struct {
        const char* name;
        const char* filter;
    } kFilters[] = {
        {"BMP", QT_TRANSLATE_NOOP("File Dialog", "Windows or OS/2 Bitmap (*.bmp)")},
        {"JPG", QT_TRANSLATE_NOOP("File Dialog", "JPEG - JFIF Compliant (*.jpg *.jpeg)")},
        {"PBM", QT_TRANSLATE_NOOP("File Dialog", "Portable Bitmap (*.pbm)")},
        {"PGM", QT_TRANSLATE_NOOP("File Dialog", "Portable Greymap (*.pgm)")},
        {"PNG", QT_TRANSLATE_NOOP("File Dialog", "Portable Network Graphics (*.png)")},
        {"PPM", QT_TRANSLATE_NOOP("File Dialog", "Portable Pixelmap (*.ppm)")},
        {"XBM", QT_TRANSLATE_NOOP("File Dialog", "X Bitmap (*.xbm)")},
        {"XPM", QT_TRANSLATE_NOOP("File Dialog", "X Pixmap (*.xpm)")},
    };
    // The match is case-sensitive, which fits the upper case names from writableFormatNames. A
    // format outside the table gets a plain filter: "TIFF" gives "TIFF (*.tiff)".
    for (const auto& entry : kFilters) {
        if (formatName == QLatin1String(entry.name))
            return QCoreApplication::translate("File Dialog", entry.filter);
    }
    return QStringLiteral("%1 (*.%2)").arg(formatName, formatName.toLower());
}

int CExportImageDlg::keptWidth() { return runState().width; }
int CExportImageDlg::keptHeight() { return runState().height; }
int CExportImageDlg::keptExportMode() { return runState().exportMode; }
const QString& CExportImageDlg::keptFilter() { return runState().filter; }
void CExportImageDlg::resetRunState() { runState() = RunState(); }

CExportImageDlg::CExportImageDlg(QWidget* parent) : QDialog(parent, Qt::WindowFlags())
{
    setupUi(this);
    m_manager = findViewManager(this);
    RunState& run = runState();
    // The manager's own size is the start only while no size is kept; later dialogs show the kept
    // one. With no manager the -1 stays, and the spin boxes clamp it to their range.
    if (run.width == -1 && run.height == -1 && m_manager) {
        run.width = m_manager->width();
        run.height = m_manager->height();
    }
    m_pWidthSpinBox->setValue(run.width);
    m_pHeightSpinBox->setValue(run.height);

    // m_formats and the format box hold the same names in the same order; browse relies on this
    // when it uses an index from one in the other.
    m_formats = writableFormatNames();
    m_pFormatComboBox->addItems(m_formats);
    const int stored = m_formats.indexOf(general().exportImageFormat().value());
    if (stored >= 0)
        m_pFormatComboBox->setCurrentIndex(stored);

    // The box is filled before its signal is connected below. With the connection in place, adding
    // the first item would report index 0 and onExportModeChanged would overwrite the kept mode.
    for (const char* mode : kExportModes)
        m_pExportComboBox->addItem(trExport(mode));
    m_pExportComboBox->setCurrentIndex(run.exportMode);

    QString directory = QDir::toNativeSeparators(general().imageExportWorkingDirectory());
    if (!directory.isEmpty() && !directory.endsWith(QDir::separator()))
        directory += QDir::separator();
    m_pFilenameLineEdit->setText(directory);

    m_pExportToFileRadioButton->setChecked(true);
    m_pExportToClipboardRadioButton->setChecked(false);
    // onButtonClicked checks this enabled state to choose between file and clipboard, so it must
    // follow the radio button.
    m_pFileGroupBox->setEnabled(true);

    // OK accepts from its clicked handler, which can refuse to close.
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pButtonBox, &QDialogButtonBox::clicked, this, &CExportImageDlg::onButtonClicked);
    connect(m_pFilenameLineEdit, &QLineEdit::editingFinished, this, &CExportImageDlg::updateFileSuffix);
    connect(m_pFormatComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CExportImageDlg::updateFileSuffix);
    connect(m_pExportToFileRadioButton, &QRadioButton::toggled, this, &CExportImageDlg::onFileToggled);
    connect(m_pBrowsePushButton, &QPushButton::clicked, this, &CExportImageDlg::browse);
    connect(m_pExportComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CExportImageDlg::onExportModeChanged);

    setWindowTitle(trExport("Export Image"));
}

CExportImageDlg::~CExportImageDlg() = default;

void CExportImageDlg::onFileToggled(bool checked) { m_pFileGroupBox->setEnabled(checked); }

void CExportImageDlg::onExportModeChanged(int index) { runState().exportMode = index; }

void CExportImageDlg::updateFileSuffix()
{
    m_pFilenameLineEdit->setText(fixFileSuffix(m_pFilenameLineEdit->text(), m_pFormatComboBox->currentText()));
}

void CExportImageDlg::browse()
{
    QString& filter = runState().filter;
    if (filter.isEmpty()) {
        QStringList filters;
        for (const QString& format : m_formats)
            filters << imageFormatFilter(format);
        filter = filters.join(QLatin1String(";;"));
    }
    QString selected = imageFormatFilter(m_pFormatComboBox->currentText());
    // The chooser does not ask about overwriting, because the name can still gain a suffix or a
    // plot number; saveImage asks once the name is final. The filter picked is not read back,
    // since the suffix of the chosen name decides the format.
    QString name = chooseFileToSave(kNoView, this, QCoreApplication::translate("File Dialog", "Select Image File"),
                                    m_pFilenameLineEdit->text(), filter, &selected, QFileDialog::DontConfirmOverwrite);
    name = QDir::toNativeSeparators(name);
    if (name.isEmpty())
        return;
    storeExportDirectory(name);
    const int format = m_formats.indexOf(QFileInfo(name).suffix().toUpper());
    // A suffix that names no offered format is kept as part of the name: with PNG in the box
    // "plot.v2" becomes "plot.v2.png", and "plot." becomes "plot.png".
    if (format < 0) {
        if (!name.endsWith(QLatin1Char('.')))
            name += QLatin1Char('.');
        name += m_pFormatComboBox->currentText().toLower();
    } else if (format != m_pFormatComboBox->currentIndex()) {
        // This runs updateFileSuffix on the old text at once, so the chosen name has to be set
        // after it.
        m_pFormatComboBox->setCurrentIndex(format);
    }
    m_pFilenameLineEdit->setText(name);
}

std::vector<CView*> CExportImageDlg::exportedViews(int mode) const
{
    std::vector<CView*> views;
    // Without a manager the list is empty, so code that gets a view from here can rely on
    // m_manager being set.
    if (!m_manager)
        return views;
    if (mode == SelectedPlots)
        m_manager->selectedViews(views, 0);
    else
        m_manager->views(views, 0);
    return views;
}

void CExportImageDlg::onButtonClicked(QAbstractButton* button)
{
    if (button != m_pButtonBox->button(QDialogButtonBox::Ok))
        return;
    RunState& run = runState();
    run.width = m_pWidthSpinBox->value();
    run.height = m_pHeightSpinBox->value();
    if (m_pFileGroupBox->isEnabled()) {
        const QString format = m_pFormatComboBox->currentText();
        general().exportImageFormat().setValue(format);
        const QString name = fixFileSuffix(m_pFilenameLineEdit->text(), format);
        m_pFilenameLineEdit->setText(name);
        const std::vector<CView*> views = exportedViews(run.exportMode);
        // Selected Plots and All Plots (Discrete) both go to exportDiscrete and differ only in
        // their views. Only a false from it keeps the dialog open; a failed drawing or write is
        // reported and the dialog still closes.
        if (run.exportMode == AllPlotsComposite) {
            exportComposite(name, views);
        } else if (!exportDiscrete(name, views)) {
            return; // the dialog stays open for a better name
        }
    } else {
        // The clipboard ignores the export mode and takes the selected views as one image. With
        // none selected, a null image passes without a message and the clipboard keeps its
        // content.
        const QImage image = composeViewImages(exportedViews(SelectedPlots), run.width, run.height);
        if (image.isNull()) {
            if (!exportedViews(SelectedPlots).empty())
                reportError(Errors::customError(
                    trExport("Image Not Exported"),
                    trExport("The plots could not be drawn into one image of %1 x %2 pixels.\nNothing was copied.")
                        .arg(run.width)
                        .arg(run.height)));
        } else {
            QApplication::clipboard()->setImage(image, QClipboard::Clipboard);
        }
    }
    accept();
}

bool CExportImageDlg::exportDiscrete(const QString& fileName, const std::vector<CView*>& views)
{
    const RunState& run = runState();
    const auto renderFailed = [&run](int number) {
        reportError(Errors::customError(
            trExport("Image Not Exported"),
            trExport("Plot %1 could not be drawn at %2 x %3 pixels.\nIt and the plots after it were not exported.")
                .arg(number)
                .arg(run.width)
                .arg(run.height)));
    };
    // A single view is written under the name as given, with no number, so it is handled before
    // the check of the name's parts.
    if (views.size() == 1) {
        const QImage image = views.front()->renderImage(run.width, run.height);
        if (image.isNull())
            renderFailed(1);
        else
            saveImage(fileName, image);
        return true;
    }
    if (views.empty())
        return true;
    const QFileInfo info(fileName);
    const QString directory = info.absolutePath();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    // A folder alone has become something like "/tmp/.png" by now, whose base is empty, so it is
    // refused here.
    if (fileName.isEmpty() || directory.isEmpty() || base.isEmpty() || suffix.isEmpty()) {
        // Several files are numbered from the name's folder, base and suffix.
        reportError(Errors::customError(
            trExport("Export Image"),
            trExport("Exporting several plots needs a file name with a folder, a name and a suffix,\n"
                     "such as %1.")
                .arg(QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/device.png")))));
        return false;
    }
    int number = 1;
    for (CView* view : views) {
        // A box about the last file turns the event loop, which may have
        // served a close of this view, or of the view the dialog runs over:
        // that close ended the dialog, and nothing more is written.
        if (closeEndedDialog(this))
            break;
        std::vector<CView*> shown;
        // The list in views was taken before the loop, and a view may have been closed while a box
        // was open. Its pointer is therefore first compared with the manager's present views, and
        // used only when found there.
        m_manager->views(shown, 0);
        if (std::find(shown.begin(), shown.end(), view) == shown.end())
            continue;
        const QImage image = view->renderImage(run.width, run.height);
        if (image.isNull()) {
            renderFailed(number);
            break;
        }
        // Folder "/tmp", base "device" and suffix "png" give "/tmp/device-1.png", then
        // "/tmp/device-2.png". The four values go in with one arg call, so a "%2" inside a folder
        // or base name is not replaced.
        const QString name = QDir::toNativeSeparators(
            QStringLiteral("%1/%2-%3.%4").arg(directory, base, QString::number(number), suffix));
        saveImage(name, image);
        // Counts on after each saveImage call, even if the overwrite was declined; a view closed
        // meanwhile takes no number.
        ++number;
    }
    return true;
}

void CExportImageDlg::exportComposite(const QString& fileName, const std::vector<CView*>& views)
{
    const RunState& run = runState();
    const QImage image = composeViewImages(views, run.width, run.height);
    if (image.isNull()) {
        if (!views.empty())
            reportError(Errors::customError(
                trExport("Image Not Exported"),
                trExport("The plots could not be drawn into one image of %1 x %2 pixels.\nNothing was written.")
                    .arg(run.width)
                    .arg(run.height)));
        return;
    }
    saveImage(fileName, image);
}

void CExportImageDlg::saveImage(const QString& fileName, const QImage& image)
{
    if (fileName.isEmpty())
        return;
    // The folder is remembered before the question and the write, so it is kept even if no file is
    // written.
    storeExportDirectory(fileName);
    const QFileInfo info(fileName);
    // An existing file that is not writable brings no question; the write is tried and an error
    // status from it is reported.
    if (info.exists() && info.isWritable()) {
        const QString title = QCoreApplication::translate("FileSave", "Zephrane Information");
        const QString text =
            QCoreApplication::translate("FileSave", "A file already exists with the name\n%1\nDo you want to overwrite this file?")
                .arg(fileName);
        if (!askYesNo(kNoView, this, title, text))
            return;
    }
    const QKor::Error::Status written =
        saveImageFile(image, fileName, m_pFormatComboBox->currentText().toLatin1().constData());
    if (written.isError())
        reportError(written);
}

} // namespace Zp5d
