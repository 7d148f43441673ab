/*
 * Defines the settings of the main window's toolbars: which actions each one holds, which toolbars
 * are shown, and how the buttons look. Each item is set up with a fixed store key, a translated
 * path for the preference tree and a factory value. Keys are never translated, so stored values
 * are still found after a change of language.
 */
#include <framework/settings/toolbars.h>

namespace Zp5d {
namespace Settings {

namespace {
// QT_TRANSLATE_NOOP only marks the text for the translation tools and leaves it in English; the
// lookup happens later, in trPreferences.
const char kMainWindowPage[] = QT_TRANSLATE_NOOP("Preferences", "Main Window");
const char kToolbarsPage[] = QT_TRANSLATE_NOOP("Preferences", "Toolbars");
} // namespace

QString CToolbars::pageName() { return trPreferences(kToolbarsPage); }

void CToolbars::init()
{
    // The multi-argument form of arg fills all places in one pass, so a percent sign in a
    // translation is not taken for another placeholder.
    const QString toolbar = QStringLiteral("/%1/%2/%3").arg(trPreferences(kMainWindowPage), trPreferences(kToolbarsPage),
                                                            trPreferences(QT_TRANSLATE_NOOP("Preferences", "Toolbar")));
    // Builds paths one level below the shared prefix; untranslated, "File Shown" becomes /Main
    // Window/Toolbars/Toolbar/File Shown.
    auto inToolbar = [&](const char* name) { return QStringLiteral("%1/%2").arg(toolbar, trPreferences(name)); };
    // Leaves out the Toolbar level, for options that apply to all toolbars: /Main
    // Window/Toolbars/Large Icons.
    auto inToolbars = [&](const char* name) {
        return QStringLiteral("/%1/%2/%3")
            .arg(trPreferences(kMainWindowPage), trPreferences(kToolbarsPage), trPreferences(name));
    };

    m_drawingMode.init("/MainWindow/Toolbars/Toolbar/DrawingMode",
                       inToolbar(QT_TRANSLATE_NOOP("Preferences", "Drawing Mode")),
                       {"ViewSolid", "ViewMeshed", "ViewEdges", "ViewSolidAndMeshed", "ViewPointCloud"});
    m_file.init("/MainWindow/Toolbars/Toolbar/File", inToolbar(QT_TRANSLATE_NOOP("Preferences", "File")),
                {"FileOpen", "FileSaveAs"});
    // The two empty names are separators, which split the eight actions into groups of four, three
    // and one.
    m_show.init("/MainWindow/Toolbars/Toolbar/Show", inToolbar(QT_TRANSLATE_NOOP("Preferences", "Show")),
                {"ViewMaterials", "ViewRegions", "ViewContours", "ViewQuantity", "", "ViewIsosurfaces", "ViewRays",
                 "ViewVectors", "", "ViewDisplay"});
    m_tools.init("/MainWindow/Toolbars/Toolbar/Tools", inToolbar(QT_TRANSLATE_NOOP("Preferences", "Tools")),
                 {"ToolsObjectBrowser", "ToolsCutPlane", "ToolsCutLine", "ToolsHP4145", "ToolsIntegrate",
                  "ToolsMarkers", "ToolsProbe", "ToolsRuler", "ToolsLabels", "ToolsMovie", "ToolsPoissonSolver",
                  "ToolsTracers"});
    m_view.init("/MainWindow/Toolbars/Toolbar/View", inToolbar(QT_TRANSLATE_NOOP("Preferences", "View")),
                {"ViewZoomIn", "ViewZoomOut", "ViewZoomFull", "", "ViewPrevPage", "ViewNextPage"});
    // Visibility is stored apart from the action list, so hiding a toolbar does not lose its
    // contents.
    m_drawingModeShown.init("/MainWindow/Toolbars/Toolbar/DrawingModeShown",
                            inToolbar(QT_TRANSLATE_NOOP("Preferences", "Drawing Mode Shown")), true);
    m_fileShown.init("/MainWindow/Toolbars/Toolbar/FileShown", inToolbar(QT_TRANSLATE_NOOP("Preferences", "File Shown")),
                     true);
    m_showShown.init("/MainWindow/Toolbars/Toolbar/ShowShown", inToolbar(QT_TRANSLATE_NOOP("Preferences", "Show Shown")),
                     true);
    m_toolsShown.init("/MainWindow/Toolbars/Toolbar/ToolsShown",
                      inToolbar(QT_TRANSLATE_NOOP("Preferences", "Tools Shown")), true);
    m_viewShown.init("/MainWindow/Toolbars/Toolbar/ViewShown", inToolbar(QT_TRANSLATE_NOOP("Preferences", "View Shown")),
                     true);
    // From here on the keys also drop the Toolbar level, matching the shorter paths.
    m_largeIcons.init("/MainWindow/Toolbars/LargeIcons", inToolbars(QT_TRANSLATE_NOOP("Preferences", "Large Icons")),
                      true);
    m_textLabels.init("/MainWindow/Toolbars/TextLabels", inToolbars(QT_TRANSLATE_NOOP("Preferences", "Text Labels")),
                      false);
    m_displayHints.init("/MainWindow/Toolbars/DisplayHints",
                        inToolbars(QT_TRANSLATE_NOOP("Preferences", "Display Hints")), true);
}

} // namespace Settings
} // namespace Zp5d
