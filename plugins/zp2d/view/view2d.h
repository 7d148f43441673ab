#pragma once
// Zp2d::View, the 2D view: one plot painted into an off-screen image in a
// fixed layer order, the loads and the undoable file overlay, the four
// status texts, mouse and wheel input (zoom box through the tool manager,
// wheel zoom, legend moves, 3D projection turns, context menu), the view
// commands of the menus, Make and Split Overlay, and image rendering. It
// follows twelve preference sections.

#include <zp2d/view/pointinfo.h>
#include <zp2d/view/toolbase.h>

#include <zp2d/main/qtzpapp.h>
#include <zp2d/graphics/zp2dview.h>
#include <zp2d/graphics/render/meshdraw.h>

#include <framework/journal/mapper.h>
#include <framework/settings/publisher.h>

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <array>
#include <memory>
#include <vector>

class QAction;
class QDialog;
class QFont;
class QLabel;
class QPaintDevice;
class QPainter;
class QTimer;
class QWidget;

namespace Zp5d {
struct StructureDisplayRequest;
struct StructureOpenOptions;
}

namespace Zp2d {

class QtZpApp;
class ViewWindows;

// What the view calls in the main window; each hook may be unset (tests,
// batch rendering without a window).
struct ViewShell {
    std::function<void()> updateActions;
    std::function<QAction*(int id)> action;
    std::function<void()> showProductionMenu;
    // The widget dialogs and message boxes sit over.
    std::function<QWidget*()> mainWidget;
};
ViewShell& viewShell();

// The B key's text for a level of a data slot: the header and one line per
// quantity of a single-step bias set, empty when the slot has no bias sets.
QString biasInfoText(int slot, int biasSet, int level);

// The cursor's screen position; replaceable so that tests never move it.
using CursorPosition = std::function<QPoint()>;
CursorPosition setCursorPositionSource(CursorPosition source);
QPoint cursorPosition();

class View : public QObject,
             public CView,
             public Zp5d::Journal::CMapper<View>,
             public Zp5d::CSubscriber {
public:
    // The status labels in the order of statusWidgets().
    enum StatusLabel : int { StatusX = 0, StatusY = 1, StatusZoom = 2, StatusSnap = 3 };

    View(Zp5d::CAbstractViewManager* manager, int width, int height);
    ~View() override;

    // ---- the framework's view interface
    void applyRequest(const Zp5d::CommandLineRequest* request) override;
    void render() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool isActionEnabled(int actionId) override;
    bool isActionChecked(int actionId) override;
    void setActionText(int actionId, const QString& text) override;
    void triggerAction(int actionId, bool checked) override;
    QKor::Error::Status loadSetFile(const QString& fileName) override;
    void saveSetFile(const QString& fileName) override;
    // The plot painted at the size, whatever the view's size; null without
    // a plot or for a size of 0.
    QImage renderImage(int width, int height) override;
    // A statistics chart without its columns, or an XY graph or a cross
    // section without a curve: the file and what is missing.
    QString noDataReason() override;
    bool appliedWithoutPlot() override { return m_appliedWithoutPlot; }
    bool exportCut(const QString& fileName, const Zp5d::CommandLineRequest* request) override;
    bool overlayFiles(const QStringList& files) override;
    const QList<QWidget*>& statusWidgets() override;
    std::pair<QStringList, int> quantities() override;
    void fileInfoPages(std::vector<QWidget*>& pages) override;
    void resize(int width, int height) override;
    void invalidate() override;
    // The View menu's fill and mesh choices as the plot's layers show them
    // (a fill none shows stays as chosen): what the display dialog applies.
    void followPlotLayers();
    // Sets the View menu's fill and mesh choices, recorded in the journal
    // while it records: Undo and Redo give back the choices the view had
    // (they change only through the commands, the display dialog and a set
    // file, never by reading the plot's layers back).
    void setViewChoices(int fill, int mesh);
    QImage paintImage() override;

    // ---- the plug-in's view interface
    bool load(const QString& fileName, KDBStructure* structure, const Zp5d::CommandLineOptions* options,
              const Zp5d::CommandLineRequest* request) override;
    bool openStructure(KDBStructure* structure, const Zp5d::CommandLineOptions* options,
                       const Zp5d::CommandLineRequest* request) override;
    // Production > Measured Data: a file into the technology model's
    // measured points, reported in a box.
    void openMeasuredData();
    // A request's "-measured" file, reported on standard output or error.
    void readMeasuredDataForRequest(const QString& fileName);
    // Where the next Measured Data chooser starts.
    static QString measuredDataStartPath();
    // The context menu's "Maximum Potential...": an extracted X/Y path as a
    // line of the mesh plot's data set, the lines layer switched on.
    void extractMaximumPotential();
    static QString maximumPotentialStartPath();
    // The display part of an open-structure request: contours, vectors, the
    // mesh style and the region colouring, each view command a step.
    void applyDisplayRequest(const Zp5d::StructureDisplayRequest& request);
    bool overlay(const QStringList& files, const Zp5d::CommandLineRequest* request) override;
    void updateZoomStatus() override;
    void drawDragShape(const DragBox& box) override;

    // ---- preferences
    void update(Zp5d::CPublisher* publisher) override;
    void subscribeSettings();
    void unsubscribeSettings();
    void applyPlotPreferences();

    // ---- loads
    bool openFile(const QString& fileName);
    bool loadStructure(const QString& fileName, KDBStructure* structure);
    // Overlays onto the plot (or opens the first file as the plot, adding
    // the view to its manager); false at the first file that fails.
    bool loadFileList(const QStringList& files);

    // ---- status texts
    void updateXStatus(double x, int precision);
    void updateYStatus(double y, int precision);
    void updateSnapStatus();
    QLabel* statusLabel(int which) const;

    // ---- painting
    // Paints the plot in the fixed layer order into the device, or into the
    // view's own image when the device is null.
    void paintPlot(Plot* plot, QPaintDevice* device);
    // Paints the rows [top, top + band's height) of a picture of pictureSize
    // into band: the picture it makes band by band is the one paintPlot
    // makes whole.
    void paintPlotRows(Plot* plot, QImage& band, QSize pictureSize, int top);
    QImage* image() { return &m_image; }

    // ---- view commands
    void viewSolid();
    void viewMeshed();
    void viewEdges();
    void viewSolidAndMeshed();
    void viewPointCloud();
    void viewMaterials();
    void viewRegions();
    void viewContours();
    void zoomFull();
    void zoomIn();
    void zoomOut();
    // Removes the view from its manager and deletes it a little later.
    void closeView();
    View* duplicateView();
    // The contoured quantity by name; false for a name the plot lacks.
    bool selectQuantity(const QString& name);
    // File Print: one page-wide image of the plot per copy.
    void print();
    // File Save As: the plot's data in the format the dialog chose.
    void saveAs();

    // ---- keys
    enum PanDirection : int { PanUp = 0, PanLeft = 1, PanDown = 2, PanRight = 3 };
    bool canPan() const;
    void pan(int direction, Qt::KeyboardModifiers modifiers);
    // V: one spot-height label per level at the device point.
    void addSpotHeights(QPoint device);
    // The cursor in view pixels.
    QPoint cursorInView() const;

    // ---- mouse helpers
    static bool isOverPlotText(const Plot& plot, QPoint point);
    static bool isOverAxisBand(const Plot& plot, QPoint point);
    // The context menu's actions in order (null entries are separators).
    std::vector<QAction*> contextMenuActions();

    QtZpApp* application() const { return m_app.data(); }

    // ---- windows: tools, object browser, dialogs, production
    ViewWindows* windows() const { return m_windows.get(); }
    ProdModeDlg* prodModeDlg() const override;

    int legendDragIndex = -1;
    bool maxPotentialEnabled = false;
    bool showNearestPointInfo = false;
    bool showAllPointsInfo = false;
    PointInfo nearestPointInfo;
    // Changed through setViewChoices, so that Undo gives them back.
    int fillMode = 0;
    int meshMode = 0;

private:
    void attachPlot(Plot* plot);
    void dropPlot();
    void setStatusText(int which, const QString& text, bool onlyGrow);
    bool hasProjection() const;
    void drawLegendRect();
    void turnProjection(QMouseEvent* event);
    void applyMeshStyle(int recipe, const char* label);
    void paintPlotArea(Plot* plot, QPaintDevice* device, QSize pictureSize, int top);

    QImage m_image;
    QPoint m_pictureCursor; // in the view, for the picture being painted
    QPointer<QtZpApp> m_app; // none once the plug-in is gone
    std::vector<QLabel*> m_labelVector;
    QList<QWidget*> m_labels;
    QRect m_legendRect;
    QPoint m_legendOffset;
    QRect m_legendClip;
    QPoint m_pressPoint;
    bool m_buttonDown = false;
    bool m_appliedWithoutPlot = false;
    bool m_imageDirty = true;
    bool m_repaintSuppressed = false;
    bool m_subscribed = false;
    // The legend position preferences last applied, and to which plot.
    std::array<int, 7> m_legendPrefs{};
    const Plot* m_legendPrefsPlot = nullptr;
    std::unique_ptr<ViewWindows> m_windows;
    // Checks, after paints that followed moves of the view alone, that the
    // contoured data were not written in place meanwhile.
    QTimer* m_dataCheck = nullptr;
    std::vector<ContourViewMove::Trusted> m_trusted; // what those paints took on trust
};

// The display request for a plot opened from another view's data (a slice
// of a 3D view): the other view's settings in the 2D view's terms, its named
// regions found by name in the plot's first level.
Zp5d::StructureDisplayRequest displayRequestFromOpenOptions(const Zp5d::StructureOpenOptions& options,
                                                            const Plot* plot);

} // namespace Zp2d
