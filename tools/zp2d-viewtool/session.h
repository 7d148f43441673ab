#pragma once
// The 2D plug-in with the real view and tool manager over a view manager
// that only lists views: what every zp2d-viewtool command runs on. Message
// boxes print instead of showing.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/main/zp2dplugin.h>

#include <QString>

#include <memory>

namespace Zp2d {
class View;
}

struct ViewSession {
    ViewSession();
    ~ViewSession();
    ViewSession(const ViewSession&) = delete;
    ViewSession& operator=(const ViewSession&) = delete;

    // A view of the file, recording undo steps; null when it cannot be loaded.
    Zp2d::View* load(const QString& file, int width, int height);

    Zp2dTest::FakeViewManager manager;
    std::unique_ptr<Zp2d::CZP2DPlugin> plugin;
    Zp2dTest::MessageRecorder boxes{true};
};
