#pragma once
// The main-window actions the 3D view answers, by their ActionId: the object
// names sorted alphabetically within each menu (Edit 0-17, File 18-27, Help
// 28-30, Production 31-42, Tools 43-54, View 55-81, Window 82-88).

namespace Zp3d {
namespace Action {

enum : int {
    EditDelete = 0,
    EditHide = 2,
    EditOpaque = 4,
    EditResetDefaults = 9,
    EditShow = 11,
    EditTransparent = 15,
    FileExportImage = 19,
    FileLoadSetFile = 21,
    FilePrint = 24,
    FileSaveAs = 26,
    FileSaveSetFile = 27,
    HelpAbout = 28,
    HelpHelp = 29,
    HelpReleaseNotes = 30,
    ToolsCutPlane = 44,
    ToolsMarkers = 48,
    ToolsObjectBrowser = 50,
    ToolsProbe = 52,
    ToolsRuler = 53,
    ViewContours = 56,
    ViewDisplay = 57,
    ViewEdges = 58,
    ViewIsosurfaces = 59,
    ViewMaterials = 61,
    ViewMeshed = 62,
    ViewNormalize = 64,
    ViewPointCloud = 65,
    ViewQuantity = 67,
    ViewRays = 68,
    ViewRegions = 69,
    ViewShowFromBack = 70,
    ViewShowFromBottom = 71,
    ViewShowFromFront = 72,
    ViewShowFromLeft = 73,
    ViewShowFromRight = 74,
    ViewShowFromTop = 75,
    ViewSolid = 76,
    ViewSolidAndMeshed = 77,
    ViewVectors = 78,
    ViewZoomFull = 79,
    ViewZoomIn = 80,
    ViewZoomOut = 81,
    WindowClose = 82,
    WindowDuplicate = 83,
    WindowSelectAll = 84,
    WindowStack = 85,
    WindowThumbStack = 86,
    WindowTileHorizontally = 87,
    WindowTileVertically = 88,
};
// Ids run from 0 to kCount - 1.
constexpr int kCount = 89;

} // namespace Action
} // namespace Zp3d
