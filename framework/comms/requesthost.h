#pragma once
// What the remote requests and the server thread need of the application
// shell: the request queue, opening a file the way a remote request does,
// the views in the view manager's order, the launcher's reference from the
// command line and closing the main window. The application controller
// implements it and installs itself; without one, remote requests fail.

#include <QString>

#include <vector>

namespace Zp5d {

class CView;

namespace Comms {

class CMessageQueue;

class CRequestHost {
public:
    virtual ~CRequestHost();

    virtual CMessageQueue* requestQueue() const = 0;
    // Opens an existing file into a new view with the command-line options,
    // a default request that carries the sub title when it is not empty,
    // and the remote flag (recent files and working directory stay as they
    // are). Null when no view could be made or loaded.
    virtual CView* openRemoteFile(const QString& nativePath, const QString& subTitle) = 0;
    // Every view, the welcome view included, in the view manager's order.
    virtual std::vector<CView*> allViews() const = 0;
    // The launcher's stringified start-up callback ("-KIPC_PARENT"); empty
    // when none was given.
    virtual QString parentReference() const = 0;
    // Closes the main window as the user would, which ends the event loop.
    virtual void closeMainWindow() = 0;

    static CRequestHost* instance();
    // Returns the previous host; null uninstalls.
    static CRequestHost* setInstance(CRequestHost* host);
};

} // namespace Comms
} // namespace Zp5d
