#pragma once
// What the framework knows of a plug-in: it makes views of its kind and fills
// them from files, structures and overlays.

#include <framework/views/viewinterfaces.h>

#include <QStringList>

namespace Zp5d {

class CAbstractViewManager;
class CView;

class CPlugin {
public:
    virtual ~CPlugin();
    // Called once, right after the framework made the plug-in.
    virtual void init() = 0;
    // A new, empty view; not yet added to the manager.
    virtual CView* createView(CAbstractViewManager* manager, int width, int height) = 0;
    // On success the plug-in adds the view to the manager.
    virtual bool openStructure(KDBStructure* structure, CView* view, const CommandLineOptions* options,
                               const CommandLineRequest* request) = 0;
    // structure: already read by the opener, or null for other files. On
    // success the plug-in adds the view; on failure the opener deletes it.
    virtual bool load(const QString& fileName, KDBStructure* structure, CView* view,
                      const CommandLineOptions* options, const CommandLineRequest* request) = 0;
    virtual bool overlay(const QStringList& files, CView* view, const CommandLineRequest* request) = 0;
};

} // namespace Zp5d
