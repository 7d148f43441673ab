#pragma once
// A plot view and plug-ins that stand in for the 2D and 3D plug-ins in the
// shell's tests: views of one colour that count what the shell asks of them,
// and plug-ins that log what they were asked to do.

#include <framework/shell/appcontroller.h>

#include <framework/views/view.h>

#include <QColor>
#include <QImage>
#include <QStringList>

#include <functional>

namespace ZpTest {

// What happened, in order, across all fakes of a test ("2D made", ...).
QStringList& fakeLog();

class FakeView : public Zp5d::CView2D {
public:
    FakeView(Zp5d::CAbstractViewManager* manager, QColor color = Qt::red);
    ~FakeView() override;

    void applyRequest(const Zp5d::CommandLineRequest* request) override;
    void render() override { setDirty(false); }
    bool isActionEnabled(int) override { return false; }
    bool isActionChecked(int) override { return false; }
    void setActionText(int, const QString&) override {}
    void triggerAction(int, bool) override {}
    QKor::Error::Status loadSetFile(const QString& fileName) override;
    void saveSetFile(const QString&) override {}
    QImage renderImage(int width, int height) override;
    bool exportCut(const QString& fileName, const Zp5d::CommandLineRequest* request) override;
    bool overlayFiles(const QStringList&) override { return false; }
    std::pair<QStringList, int> quantities() override { return {QStringList(), -1}; }
    void fileInfoPages(std::vector<QWidget*>&) override {}
    void invalidate() override;
    QImage paintImage() override { return renderImage(qMax(width(), 1), qMax(height(), 1)); }
    QString noDataReason() override { return noData; }

    QColor color;
    int invalidations = 0;
    // Whether the journal recorded while the request ran.
    bool recordedDuringRequest = true;
    bool recordedDuringCut = true;
    bool cutResult = true;
    QKor::Error::Status setFileStatus;
    // What noDataReason says; a set file that loads clears it (it chose
    // what to draw).
    QString noData;
    QStringList setFiles;
    QStringList cuts;
    // Sizes asked of renderImage.
    std::vector<QSize> renders;
};

// A plug-in whose views are FakeViews. It logs "<name> made", "<name> init",
// "<name> deleted", "<name> load <file>" and can be told to fail.
class FakePlugin : public Zp5d::CPlugin2D {
public:
    FakePlugin(QString name, Zp5d::CAbstractViewManager* manager);
    ~FakePlugin() override;

    void init() override;
    Zp5d::CView* createView(Zp5d::CAbstractViewManager* manager, int width, int height) override;
    bool openStructure(KDBStructure* structure, Zp5d::CView* view, const Zp5d::CommandLineOptions* options,
                       const Zp5d::CommandLineRequest* request) override;
    bool load(const QString& fileName, KDBStructure* structure, Zp5d::CView* view,
              const Zp5d::CommandLineOptions* options, const Zp5d::CommandLineRequest* request) override;
    bool overlay(const QStringList& files, Zp5d::CView* view, const Zp5d::CommandLineRequest* request) override;
    bool canOpen(const QString& path) override;
    void loadList(Zp5d::CAbstractViewManager* manager, const QString& path) override;

    QString name;
    Zp5d::CAbstractViewManager* manager;
    bool failLoad = false;
    bool failOverlay = false;
    // Whether a failed overlay still placed its view in the manager.
    bool placeOnFailedOverlay = false;
    QStringList refused; // file names canOpen says no to
    // What load kept of the structure (copied: the structure dies after load).
    int keptDimension = -1;
    KDBStructure* lastStructure = nullptr;
    Zp5d::CView* lastView = nullptr;
    // Runs inside load, e.g. to look at the state the opener left.
    std::function<void()> duringLoad;
    // What the plug-in's next views start with.
    QColor viewColor = Qt::red;
    QKor::Error::Status viewSetFileStatus;
    bool viewCutResult = true;
    QString viewNoData;
};

} // namespace ZpTest
