// The File menu's four commands that choose files: Open and Overlay take data
// files, Load and Save Set File the set files of the current view. Every
// dialog starts in the run's working directory.
#include <framework/menus/filemenu.h>
#include <framework/menus/menuhooks.h>

#include <framework/errors/errors.h>
#include <framework/shell/mainwin.h>
#include <framework/errors/readablefile.h>
#include <framework/errors/reporter.h>
#include <framework/settings/settings.h>
#include <framework/views/toolkitdialogs.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewrun.h>
#include <framework/views/viewwatch.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Zp5d {

namespace {

QString trDialog(const char* text) { return QCoreApplication::translate("File Dialog", text); }

Settings::CGeneral& general() { return Settings::CGeneral::instance(); }

} // namespace

QString CFileMenu::dataFileFilter()
{
    static const struct {
        const char* label;
        const char* patterns;
    } kFilters[] = {
        {QT_TRANSLATE_NOOP("File Dialog", "Zephrane Files"),
         " (*.str *.log *.rsm *.sta *.dat *.csv *.nfp *.ffp *.spc *.net);;"},
        {QT_TRANSLATE_NOOP("File Dialog", "Structure Files"), " (*.str);;"},
        {QT_TRANSLATE_NOOP("File Dialog", "Log Files"), " (*.log);;"},
        {QT_TRANSLATE_NOOP("File Dialog", "RSM Files"), " (*.rsm);;"},
        {QT_TRANSLATE_NOOP("File Dialog", "Statistics Files"), " (*.sta);;"},
        {QT_TRANSLATE_NOOP("File Dialog", "HRX Raw Files"), " (*.csv);;"},
        {QT_TRANSLATE_NOOP("File Dialog", "User Data Files"), " (*.dat);;"},
        {QT_TRANSLATE_NOOP("File Dialog", "Near Field Pattern"), " (*.nfp);;"},
        {QT_TRANSLATE_NOOP("File Dialog", "Far Field Pattern"), " (*.ffp);;"},
        {QT_TRANSLATE_NOOP("File Dialog", "Spectra Files"), " (*.spc);;"},
        {QT_TRANSLATE_NOOP("File Dialog", "Spice Files"), " (*.net);;"},
        {QT_TRANSLATE_NOOP("File Dialog", "All Files"), " (*)"},
    };
    QString filter;
    for (const auto& entry : kFilters)
        filter += trDialog(entry.label) + QLatin1String(entry.patterns);
    return filter;
}

QString CFileMenu::setFileLoadFilter()
{
    return trDialog("Set Files") + QLatin1String(" (*.setx *.set);;") + trDialog("All Files") +
           QLatin1String(" (*)");
}

QString CFileMenu::setFileSaveFilter()
{
    return trDialog("Set Files") + QLatin1String(" (*.setx);;") + trDialog("All Files") + QLatin1String(" (*)");
}

QString CFileMenu::completeSetFileName(const QString& name)
{
    if (!QFileInfo(name).suffix().isEmpty())
        return name;
    return name + (name.endsWith(QLatin1Char('.')) ? QLatin1String("setx") : QLatin1String(".setx"));
}

void CFileMenu::openFiles()
{
    const QStringList names =
        chooseFilesToOpen(kNoView, mainWindow(), trDialog("Open"), general().workingDirectory(), dataFileFilter());
    for (const QString& chosen : names) {
        const QString name = QDir::toNativeSeparators(chosen);
        if (QFileInfo::exists(name))
            menuHooks().openFile(name);
    }
}

void CFileMenu::overlayFiles()
{
    // A close of the view served in the chooser's event loop closes the
    // chooser and ends the command: the files go onto no other view.
    QStringList names;
    if (!runOverView(currentView(), [&] {
            names = chooseFilesToOpen(kNoView, mainWindow(), trDialog("Overlay"), general().workingDirectory(),
                                      dataFileFilter());
        }))
        return;
    QStringList existing;
    for (const QString& chosen : names) {
        const QString name = QDir::toNativeSeparators(chosen);
        if (QFileInfo::exists(name))
            existing << name;
    }
    // Nothing left, nothing asked: no empty undo step.
    if (!existing.isEmpty())
        menuHooks().overlayFiles(existing);
}

void CFileMenu::loadSetFile()
{
    // A close of the view served in the chooser's event loop closes the
    // chooser and ends the command; a box after it may serve one too.
    TViewPointer<CView> taken;
    taken = currentView();
    QString name;
    if (!runOverView(taken, [&] {
            name = chooseFileToOpen(kNoView, mainWindow(), trDialog("Load Set File"), general().workingDirectory(),
                                    setFileLoadFilter());
        }) || name.isEmpty())
        return;
    name = QDir::toNativeSeparators(name);
    general().setWorkingDirectory(QFileInfo(name).absolutePath());
    if (!QFileInfo::exists(name))
        return;
    if (const QString problem = regularFileProblem(name); !problem.isEmpty()) {
        reportError(cannotReadFileBecause(name, problem));
        return;
    }
    CView* view = taken;
    if (!view)
        return;
    const QKor::Error::Status status = view->openSetFile(name);
    if (status.isError())
        reportError(status);
}

void CFileMenu::saveSetFile()
{
    TViewPointer<CView> taken;
    taken = currentView();
    QString chosen;
    if (!runOverView(taken, [&] {
            chosen = chooseFileToSave(kNoView, mainWindow(), trDialog("Save Set File"), general().workingDirectory(),
                                      setFileSaveFilter());
        }) || chosen.isEmpty())
        return;
    const QString typed = QDir::toNativeSeparators(chosen);
    const QString name = completeSetFileName(typed);
    general().setWorkingDirectory(QFileInfo(name).absolutePath());
    const QFileInfo target(name);
    if (target.exists() && !target.isWritable()) {
        reportError(Errors::cannotOverwriteSetFile());
        return;
    }
    // The chooser confirmed the name as typed; a completed name that exists
    // is a different file, so it is asked about here.
    if (name != typed && target.exists()) {
        const QString title = QCoreApplication::translate("FileSave", "Zephrane Information");
        const QString text = QCoreApplication::translate(
                                 "FileSave", "A file already exists with the name\n%1\nDo you want to overwrite this file?")
                                 .arg(name);
        bool overwrite = false;
        if (!runOverView(taken, [&] { overwrite = askYesNo(kNoView, mainWindow(), title, text); }) || !overwrite)
            return;
    }
    if (CView* view = taken)
        view->saveSetFile(name);
}

} // namespace Zp5d
