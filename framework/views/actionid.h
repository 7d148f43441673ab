#pragma once
// The numbers of the main window's 89 actions, the vocabulary that menus,
// main window and views share. A number is the position of the action's
// object name in byte-wise alphabetical order; every object name starts with
// its menu's name, so each menu owns one contiguous range. The list below is
// that order: the enum and the name table are both generated from it.

#define ZP5D_ACTION_OBJECT_NAMES(X)                                                                             \
    X(EditDelete) X(EditFunctions) X(EditHide) X(EditMakeOverlay) X(EditOpaque) X(EditPlotDifference)            \
    X(EditPreferences) X(EditRedo) X(EditRedoAll) X(EditResetDefaults) X(EditShiftCoords) X(EditShow)            \
    X(EditSplitOverlay) X(EditTransform2D) X(EditTransformXyg) X(EditTransparent) X(EditUndo) X(EditUndoAll)     \
    X(FileExit) X(FileExportImage) X(FileInfo) X(FileLoadSetFile) X(FileOpen) X(FileOverlay) X(FilePrint)        \
    X(FileProductionMode) X(FileSaveAs) X(FileSaveSetFile)                                                      \
    X(HelpAbout) X(HelpHelp) X(HelpReleaseNotes)                                                                \
    X(ProductionASASetup) X(ProductionCalibration) X(ProductionExperimentalResults)                             \
    X(ProductionFailureAnalysis) X(ProductionInputDistributions) X(ProductionInputParameterRanges)              \
    X(ProductionInteractive) X(ProductionMeasuredData) X(ProductionOptimizerSetup) X(ProductionSPCLimits)        \
    X(ProductionSynthesis) X(ProductionYieldAnalysis)                                                           \
    X(ToolsCutLine) X(ToolsCutPlane) X(ToolsHP4145) X(ToolsIntegrate) X(ToolsLabels) X(ToolsMarkers)             \
    X(ToolsMovie) X(ToolsObjectBrowser) X(ToolsPoissonSolver) X(ToolsProbe) X(ToolsRuler) X(ToolsTracers)        \
    X(ViewAnnotation) X(ViewContours) X(ViewDisplay) X(ViewEdges) X(ViewIsosurfaces) X(ViewLevelNames)           \
    X(ViewMaterials) X(ViewMeshed) X(ViewNextPage) X(ViewNormalize) X(ViewPointCloud) X(ViewPrevPage)            \
    X(ViewQuantity) X(ViewRays) X(ViewRegions) X(ViewShowFromBack) X(ViewShowFromBottom) X(ViewShowFromFront)    \
    X(ViewShowFromLeft) X(ViewShowFromRight) X(ViewShowFromTop) X(ViewSolid) X(ViewSolidAndMeshed)               \
    X(ViewVectors) X(ViewZoomFull) X(ViewZoomIn) X(ViewZoomOut)                                                 \
    X(WindowClose) X(WindowDuplicate) X(WindowSelectAll) X(WindowStack) X(WindowThumbStack)                      \
    X(WindowTileHorizontally) X(WindowTileVertically)

namespace Zp5d {
namespace ActionIds {

enum ActionId : int {
#define ZP5D_ACTION_ENUMERATOR(name) name,
    ZP5D_ACTION_OBJECT_NAMES(ZP5D_ACTION_ENUMERATOR)
#undef ZP5D_ACTION_ENUMERATOR
        kCount
};

// The object names in id order.
inline constexpr const char* kObjectNames[] = {
#define ZP5D_ACTION_NAME(name) #name,
    ZP5D_ACTION_OBJECT_NAMES(ZP5D_ACTION_NAME)
#undef ZP5D_ACTION_NAME
};
static_assert(sizeof(kObjectNames) / sizeof(kObjectNames[0]) == kCount, "one name per id");

// The first id of each menu's range, in id order.
constexpr int kFirstEdit = EditDelete;
constexpr int kFirstFile = FileExit;
constexpr int kFirstHelp = HelpAbout;
constexpr int kFirstProduction = ProductionASASetup;
constexpr int kFirstTools = ToolsCutLine;
constexpr int kFirstView = ViewAnnotation;
constexpr int kFirstWindow = WindowClose;
static_assert(kFirstFile == 18 && kFirstHelp == 28 && kFirstProduction == 31 && kFirstTools == 43 &&
                  kFirstView == 55 && kFirstWindow == 82 && kCount == 89,
              "the ranges the views are built against");

// The object name of an id; null outside 0..88.
inline const char* objectName(int id) { return id >= 0 && id < kCount ? kObjectNames[id] : nullptr; }

} // namespace ActionIds

using ActionId = ActionIds::ActionId;

} // namespace Zp5d
