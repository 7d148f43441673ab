#pragma once
// All preference sections and the store operations in one include.
//   publisher.h   CPublisher, CSubscriber
//   item.h        TItem and its variant conversions; section.h the common loops
//   drawing.h     C1D2DDraw, C1D2DPlot
//   scene3d.h     CAxis, CCamera, CCoordinateSystem, CCutplane
//   general.h     CGeneral (with the run's working directories), CLegend
//   lights.h      CLight0, CLight1
//   mainwindow.h  CMainWindow with its members from recentfiles.h (CRecentFiles),
//                 shortcuts.h (CShortcuts) and toolbars.h (CToolbars)
//   materials.h   CMaterials, CMaterialEntry
//   viewprefs.h   CModelView, CProbe, CProperties, CRuler
//   sequences.h   CSequenceColors, CSequenceLines, CSequenceMarks
//   tools.h       CTools
//   store.h       createAll, resetAll, loadAll, saveAll, buildPreferenceTree, importSections

#include <framework/settings/drawing.h>
#include <framework/settings/general.h>
#include <framework/settings/item.h>
#include <framework/settings/lights.h>
#include <framework/settings/mainwindow.h>
#include <framework/settings/materials.h>
#include <framework/settings/publisher.h>
#include <framework/settings/scene3d.h>
#include <framework/settings/sequences.h>
#include <framework/settings/store.h>
#include <framework/settings/tools.h>
#include <framework/settings/viewprefs.h>
