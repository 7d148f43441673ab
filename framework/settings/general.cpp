/*
 * Sets up the general and legend preferences and keeps the directories that the file and image
 * export dialogs use during a run. Each dialog has a stored item and a separate run record: the
 * getter fills the record from the item at most once, and the setter writes the record each time
 * and the item only while remembering is on. Both dialogs share the same two helpers. init() must
 * come before either is used and before stored values are loaded.
 */
#include <framework/settings/general.h>

namespace Zp5d {
namespace Settings {

namespace {
const char kGeneralPage[] = QT_TRANSLATE_NOOP("Preferences", "General");
const char kLegendPage[] = QT_TRANSLATE_NOOP("Preferences", "Legend");
} // namespace

CGeneral& CGeneral::instance()
{
    static CGeneral section;
    return section;
}

QString CGeneral::pageName() { return trPreferences(kGeneralPage); }

void CGeneral::init()
{
    // Binds the page so that each item below gives only its own name; both parts are translated at
    // this moment.
    auto path = [](const char* name) { return itemPath(kGeneralPage, name); };
    m_workingDirectory.init("/Miscellaneous/WorkingDirectory",
                            path(QT_TRANSLATE_NOOP("Preferences", "Working Directory")), QString());
    m_imageExportWorkingDirectory.init("/Miscellaneous/ImageExportWorkingDirectory",
                                       path(QT_TRANSLATE_NOOP("Preferences", "Image Export Working Directory")),
                                       QString());
    m_exportImageFormat.init("/Miscellaneous/ExportImageFormat",
                             path(QT_TRANSLATE_NOOP("Preferences", "Image Export Format")), "PNG");
    // Off by default, so a run starts with empty directories unless a loaded preference turns this
    // on.
    m_rememberWorkingDirectory.init("/Miscellaneous/RememberWorkingDirectory",
                                    path(QT_TRANSLATE_NOOP("Preferences", "Remember Working Directory")), false);
    m_sortQuantity.init("/Miscellaneous/SortQuantity", path(QT_TRANSLATE_NOOP("Preferences", "Sort Quantity")), true);
    m_netDopingOption.init("/Miscellaneous/NetDopingOption",
                           path(QT_TRANSLATE_NOOP("Preferences", "Net Doping Option")), 1);
    m_minimumDopingActual.init("/Miscellaneous/MinimumDopingActual",
                               path(QT_TRANSLATE_NOOP("Preferences", "Minimum Doping Actual")), true);
    m_minimumDopingClipValue.init("/Miscellaneous/MinimumDopingClipValue",
                                  path(QT_TRANSLATE_NOOP("Preferences", "Minimum Doping Clip Value")), 12.0);
    m_logZero.init("/Miscellaneous/LogZero", path(QT_TRANSLATE_NOOP("Preferences", "Log Of Zero")), 0.0);
    // Clearing the records lets the next getter call consult the remember preference again, after
    // any values loaded in between.
    m_runWorking = SRunDirectory();
    m_runImageExport = SRunDirectory();
}

// Returns the run's directory, taking it from the item on the first call if remembering is on.
// With "/data" stored, that call gives "/data"; with remembering off it gives an empty text. The
// reference points into the run record, so a later set changes what the caller sees.
const QString& CGeneral::runDirectory(SRunDirectory& run, TItem<QString>& item)
{
    if (!run.initialised) {
        if (m_rememberWorkingDirectory.value())
            run.dir = item.value();
        // Set even when nothing was taken, so turning remembering on later in the run does not
        // bring in the stored directory.
        run.initialised = true;
    }
    return run.dir;
}

// Changes the run's directory at once and the stored item only on condition, so with remembering
// off the item keeps its older directory.
void CGeneral::setRunDirectory(SRunDirectory& run, TItem<QString>& item, const QString& dir)
{
    if (m_rememberWorkingDirectory.value())
        item.setValue(dir);
    run.dir = dir;
    // Without this, a getter call after the first set could replace dir with the stored item.
    run.initialised = true;
}

const QString& CGeneral::workingDirectory() { return runDirectory(m_runWorking, m_workingDirectory); }

void CGeneral::setWorkingDirectory(const QString& dir) { setRunDirectory(m_runWorking, m_workingDirectory, dir); }

const QString& CGeneral::imageExportWorkingDirectory()
{
    return runDirectory(m_runImageExport, m_imageExportWorkingDirectory);
}

void CGeneral::setImageExportWorkingDirectory(const QString& dir)
{
    setRunDirectory(m_runImageExport, m_imageExportWorkingDirectory, dir);
}

CLegend& CLegend::instance()
{
    static CLegend section;
    return section;
}

QString CLegend::pageName() { return trPreferences(kLegendPage); }

void CLegend::init()
{
    auto path = [](const char* name) { return itemPath(kLegendPage, name); };
    // Positions pass through the settings as plain integers, BottomLeft as 3, so renumbering the
    // enumeration would move legends that users have already placed.
    m_contours1Position.init("/LegendOptions/Contours1Position",
                             path(QT_TRANSLATE_NOOP("Preferences", "Contours 1 Position")), BottomLeft);
    m_contours2Position.init("/LegendOptions/Contours2Position",
                             path(QT_TRANSLATE_NOOP("Preferences", "Contours 2 Position")), TopLeft);
    m_contours3Position.init("/LegendOptions/Contours3Position",
                             path(QT_TRANSLATE_NOOP("Preferences", "Contours 3 Position")), TopRight);
    m_regionsPosition.init("/LegendOptions/RegionsPosition", path(QT_TRANSLATE_NOOP("Preferences", "Regions Position")),
                           BottomRight);
    // Graphs, vectors and the third contours share the top right corner as their default.
    m_graphsPosition.init("/LegendOptions/GraphsPosition", path(QT_TRANSLATE_NOOP("Preferences", "Graphs Position")),
                          TopRight);
    m_vectorsPosition.init("/LegendOptions/VectorsPosition", path(QT_TRANSLATE_NOOP("Preferences", "Vectors Position")),
                           TopRight);
    m_levelsPosition.init("/LegendOptions/LevelsPosition", path(QT_TRANSLATE_NOOP("Preferences", "Levels Position")),
                          MiddleLeft);
    m_functionLabel.init("/LegendOptions/FunctionLabel", path(QT_TRANSLATE_NOOP("Preferences", "Function Label")),
                         ByName);
    // From here the keys begin with "/Legend" instead of "/LegendOptions"; making them uniform
    // would lose the values saved under these names.
    m_backgroundType.init("/Legend/BackgroundType", path(QT_TRANSLATE_NOOP("Preferences", "Background Type")),
                          Transparent);
    // Unlike the line widths of the 1D/2D page, this is a margin in pixels taken as it stands, so
    // 3 means 3.
    m_borderWidth.init("/Legend/BorderWidth", path(QT_TRANSLATE_NOOP("Preferences", "Border Width")), 3);
    m_precision.init("/Legend/Precision", path(QT_TRANSLATE_NOOP("Preferences", "Precision")), 5);
}

} // namespace Settings
} // namespace Zp5d
