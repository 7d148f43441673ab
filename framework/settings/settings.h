#pragma once
// All preference sections and the store operations in one include.
//   publisher.h  CPublisher, CSubscriber
//   item.h       TItem and its variant conversions
//   drawing.h    C1D2DDraw, C1D2DPlot
//   scene3d.h    CAxis, CCamera, CCoordinateSystem, CCutplane
//   mainwindow.h CMainWindow with its members from recentfiles.h (CRecentFiles),
//                shortcuts.h (CShortcuts) and toolbars.h (CToolbars)
//   viewprefs.h  CModelView, CProbe, CProperties, CRuler
//   store.h      createAll, resetAll, loadAll, saveAll, buildPreferenceTree, importSections

#include "drawing.h"
#include "item.h"
#include "mainwindow.h"
#include "publisher.h"
#include "scene3d.h"
#include "store.h"
#include "viewprefs.h"
