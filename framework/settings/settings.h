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

#include "drawing.h"
#include "general.h"
#include "item.h"
#include "lights.h"
#include "mainwindow.h"
#include "materials.h"
#include "publisher.h"
#include "scene3d.h"
#include "sequences.h"
#include "store.h"
#include "tools.h"
#include "viewprefs.h"
