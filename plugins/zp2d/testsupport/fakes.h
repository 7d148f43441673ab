#pragma once
// Stand-ins for what the plot model and the plug-in meet in other layers: a
// view manager that only lists views, a 2D view that records the calls made
// on it and owns its plot, the tool manager, a user-functions store, a
// production-mode dialog and a recorder for the plug-in's message boxes.
// Shared by the tests and the developer tool.

#include <framework/views/abstractviewmanager.h>
#include <framework/views/viewrun.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/prodmodedlg.h>
#include <zp2d/main/zp2dplugin.h>
#include <zp2d/graphics/zp2dview.h>

#include <QImage>
#include <QListWidget>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <utility>

#include <memory>
#include <vector>

namespace Zp2dTest {

// How many tool managers the fixture's plug-in services made.
int toolManagersMade();

class FakeViewManager : public Zp5d::CAbstractViewManager {
public:
    void addView(Zp5d::CView* view) override;
    void removeView(Zp5d::CView* view) override;
    void views(std::vector<Zp5d::CView*>& out, int type) override;
    void selectedViews(std::vector<Zp5d::CView*>& out, int type) override;
    void setCurrentViewChangedCallback(std::function<void()>) override {}
    QDialog* createFileInfoDialog(const std::vector<QWidget*>& pages, int flag) override
    {
        return fileInfoMaker ? fileInfoMaker(pages, flag) : nullptr;
    }
    bool openStructure(KDBStructure*, const Zp5d::CommandLineRequest*) override { return false; }
    void suppressSelectionOnRelease(bool) override {}
    void makeGLContextCurrent() override {}
    void updateView(Zp5d::CView*) override { ++updates; }
    QWidget* widget() override { return &host; }
    QListWidget* thumbnailList() override { return nullptr; }

    std::vector<Zp5d::CView*> list;
    QWidget host;
    int updates = 0;
    // Makes the File Info dialog when set; unset: none.
    std::function<QDialog*(const std::vector<QWidget*>& pages, int flag)> fileInfoMaker;
};

// A 2D view that records the calls the plug-in makes; it owns its plot.
// load() opens the file with the plug-in's file opener when one is set.
class FakeView : public Zp2d::CView {
public:
    FakeView(Zp5d::CAbstractViewManager* manager, int width, int height);
    ~FakeView() override;

    bool load(const QString& fileName, KDBStructure* structure, const Zp5d::CommandLineOptions* options,
              const Zp5d::CommandLineRequest* request) override;
    bool openStructure(KDBStructure* structure, const Zp5d::CommandLineOptions* options,
                       const Zp5d::CommandLineRequest* request) override;
    bool overlay(const QStringList& files, const Zp5d::CommandLineRequest* request) override;
    void updateZoomStatus() override;
    Zp2d::ProdModeDlg* prodModeDlg() const override { return prodMode; }

    void applyRequest(const Zp5d::CommandLineRequest*) override {}
    void render() override {}
    bool isActionEnabled(int) override { return false; }
    bool isActionChecked(int) override { return false; }
    void setActionText(int, const QString&) override {}
    void triggerAction(int, bool) override {}
    QKor::Error::Status loadSetFile(const QString&) override { return QKor::Error::Status(); }
    void saveSetFile(const QString&) override {}
    QImage renderImage(int, int) override { return QImage(); }
    bool exportCut(const QString&, const Zp5d::CommandLineRequest*) override { return false; }
    bool overlayFiles(const QStringList&) override { return false; }
    std::pair<QStringList, int> quantities() override { return {QStringList(), -1}; }
    void fileInfoPages(std::vector<QWidget*>&) override {}
    void invalidate() override { setRerender(true); }
    QImage paintImage() override { return QImage(); }

    // As the view does for the length of its destruction.
    void markBeingDestroyed(bool on) { setBeingDestroyed(on); }

    QStringList calls;     // "load <file>", "openStructure", "overlay <files>"
    bool result = true;    // what load, openStructure and overlay answer without an opener
    QString zoomStatus;    // "Zoom X: %1 Y: %2"
    Zp2d::ProdModeDlg* prodMode = nullptr;
};

// A controller of a fixed kind with a value and a list.
class FakeProdController : public Zp2d::ProdController {
public:
    int kind() const override { return controllerKind; }
    double value() const override { return singleValue; }
    std::vector<double> listValues() const override { return controllerKind == 2 ? values : std::vector<double>(); }
    int controllerKind = 0;
    double singleValue = 0.0;
    std::vector<double> values;
};

// Counts the raised pending flags of its analyses; its controllers are
// found by input name.
class FakeProdModeDlg : public Zp2d::ProdModeDlg {
public:
    void markAnalysesPending() override { ++raised; }
    const Zp2d::ProdController* controller(const QString& inputName) const override
    {
        for (const auto& [name, c] : controllers)
            if (name == inputName)
                return &c;
        return nullptr;
    }
    // The view's production commands: every call is recorded in order; the
    // dialog's window and its six setup windows are plain widgets made on
    // first use.
    QWidget* window() override { return widget(0); }
    QWidget* setupWindow(int which) override
    {
        return which >= 0 && which < kSetupWindows ? widget(which + 1) : nullptr;
    }
    void selectPage(int page) override { calls << QStringLiteral("page %1").arg(page); }
    void setupControllers() override { calls << QStringLiteral("setupControllers"); }
    void setTechnologyText(const QString& text) override { calls << QStringLiteral("technology ") + text; }
    void fillCalibrationList() override { calls << QStringLiteral("fillCalibrationList"); }
    void fillFailureList() override { calls << QStringLiteral("fillFailureList"); }
    void fillSynthesisList() override { calls << QStringLiteral("fillSynthesisList"); }
    void fillYieldList() override { calls << QStringLiteral("fillYieldList"); }

    int raised = 0;
    std::vector<std::pair<QString, FakeProdController>> controllers;
    QStringList calls;

private:
    static constexpr int kSetupWindows = 6;
    QWidget* widget(int i)
    {
        std::unique_ptr<QWidget>& w = m_widgets[size_t(i)];
        if (!w)
            w = std::make_unique<QWidget>();
        return w.get();
    }
    std::unique_ptr<QWidget> m_widgets[kSetupWindows + 1];
};

// Keeps every report the plug-in makes as a "BOX kind: title | text" line
// while it lives (and prints it when echo is set). Questions (the toolkit's
// question boxes, through its dialog runner) are recorded as "BOX question:
// title | text" and answered from `answers` in order, then with `answer`;
// every other dialog goes to the runner before it.
class MessageRecorder {
public:
    explicit MessageRecorder(bool echo = false);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    QStringList lines;
    std::vector<bool> answers;
    bool answer = false;

private:
    void record(const QString& line);

    bool m_echo;
    size_t m_nextAnswer = 0;
    Zp2d::MessageSink m_previous;
    Zp5d::DialogRunnerInPlace m_questions;
};

// A user-functions store with a fixed number of functions of each kind.
class FakeFunctionsStore : public Zp2d::FunctionsStore {
public:
    struct Log {
        QStringList calls;
        int stores = 0;
        int failWith = 0;                 // code returned by every evaluation
        std::function<void()> onReport;   // runs inside reportEvalError
        int graphCount = 5;
        int impurityCount = 5;
    };
    explicit FakeFunctionsStore(Log* log) : m_log(log) { ++log->stores; }
    int functionCount(int kind) const override { return kind == 1 ? m_log->graphCount : m_log->impurityCount; }
    QString expandMacros(int kind, int number) override;
    int evalGraphFunction(int slot, int biasSet, int number, const QString& definition) override;
    int evalImpurityFunction(int slot, int number, const QString& definition) override;
    void reportEvalError(int kind, int number, int code) override;
    void setCurrentKind(int kind) override;

private:
    Log* m_log;
};

// The preference sections at their factory defaults; made once per process.
void resetPreferences();

// A plug-in over a fake view manager, with fake views and tool manager
// installed; everything is undone when it goes.
class PluginFixture {
public:
    PluginFixture();
    ~PluginFixture();
    PluginFixture(const PluginFixture&) = delete;
    PluginFixture& operator=(const PluginFixture&) = delete;

    // A view from the plug-in, added to the manager, showing `plot` (owned by
    // the view), which joins the monitor's plot list.
    FakeView* show(Zp2d::Plot* plot);

    FakeViewManager manager;
    std::unique_ptr<Zp2d::CZP2DPlugin> plugin;
};

} // namespace Zp2dTest
