#pragma once
// The command line's records and the view interfaces must name one and the
// same type for a request and for the options, whichever header a source
// includes first. Each order is compiled in a source of its own; the checks
// are made at compile time there.

#include <type_traits>

namespace ZpTest {

// Both return true; they exist so that the test program links both sources.
bool commandLineHeaderFirstCompiles();
bool viewHeadersFirstCompiles();

} // namespace ZpTest

// Expands to the checks, after both sets of headers were included.
#define ZP_CHECK_ONE_COMMAND_LINE_TYPE                                                                             \
    static_assert(std::is_same_v<decltype(&Zp5d::CPlugin::overlay),                                             \
                                 bool (Zp5d::CPlugin::*)(const QStringList&, Zp5d::CView*,                       \
                                                         const Zp5d::CommandLineRequest*)>);                     \
    static_assert(std::is_same_v<decltype(&Zp5d::CPlugin::load),                                                \
                                 bool (Zp5d::CPlugin::*)(const QString&, KDBStructure*, Zp5d::CView*,            \
                                                         const Zp5d::CommandLineOptions*,                        \
                                                         const Zp5d::CommandLineRequest*)>);                     \
    static_assert(std::is_same_v<decltype(&Zp5d::CView::applyRequest),                                          \
                                 void (Zp5d::CView::*)(const Zp5d::CommandLineRequest*)>);                      \
    static_assert(std::is_same_v<decltype(&Zp5d::CAbstractViewManager::openStructure),                          \
                                 bool (Zp5d::CAbstractViewManager::*)(KDBStructure*,                            \
                                                                      const Zp5d::CommandLineRequest*)>);
