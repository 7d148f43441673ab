#pragma once
// The 2D plug-in as the program registers it: the plug-in object with the
// 2D view and the tool manager installed, and the main window's services
// handed to the view and the tools.

#include <framework/shell/appcontroller.h>

namespace Zp2d {

class CZP2DPlugin;

class Plugin2D : public Zp5d::CPlugin2D {
public:
    Plugin2D(Zp5d::MainWin* window, Zp5d::CViewManager* manager);
    ~Plugin2D() override;

    void init() override;
    Zp5d::CView* createView(Zp5d::CAbstractViewManager* manager, int width, int height) override;
    bool openStructure(KDBStructure* structure, Zp5d::CView* view, const Zp5d::CommandLineOptions* options,
                       const Zp5d::CommandLineRequest* request) override;
    bool load(const QString& fileName, KDBStructure* structure, Zp5d::CView* view,
              const Zp5d::CommandLineOptions* options, const Zp5d::CommandLineRequest* request) override;
    bool overlay(const QStringList& files, Zp5d::CView* view, const Zp5d::CommandLineRequest* request) override;
    bool canOpen(const QString& path) override;
    void loadList(Zp5d::CAbstractViewManager* manager, const QString& path) override;

    CZP2DPlugin* plugin() const { return m_plugin; }

private:
    CZP2DPlugin* m_plugin;
};

// Installs the 2D view and its tool manager as the plug-in's makers.
void installViewServices();
// The maker the program registers.
Zp5d::Plugin2DMaker plugin2DMaker();

} // namespace Zp2d
