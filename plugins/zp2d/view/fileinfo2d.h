#pragma once
// The four file-information pages of a 2D view: extra structure parameters,
// the bias point's electrical quantities, regions and impurities, one group
// of rows per level of the plot. Rows are collected first, as texts, and then
// laid out with the table helpers the 3D view shares.

#include <QString>

#include <vector>

class QWidget;

namespace Zp2d {

class Plot;

struct JunkParameterRow {
    QString level;
    QString parameter;
    QString value;
};

struct BiasInfoRow {
    QString level;
    QString id;
    QString name;
    QString minimum;
    QString maximum;
    QString units;
};

struct RegionInfoRow {
    QString level;
    QString region;
    QString material;
    QString borders;
    QString points;
    QString parameters;
};

struct ImpurityInfoRow {
    QString level;
    QString index;
    QString id;
    QString name;
    QString minimum;
    QString maximum;
    QString scale;
    QString units;
};

// Quantities of these ids (or parametrised from the first) are user graph
// functions; 5200..5219 are user data. Neither is part of the bias point.
constexpr int kFirstUserFunctionId = 5001;
constexpr int kLastUserFunctionId = 5199;
constexpr int kFirstUserDataId = 5200;
constexpr int kLastUserDataId = 5219;
// Node quantities of these ids are the region and material selectors, not impurities.
constexpr int kRegionSelectorId = -101;
constexpr int kMaterialSelectorId = -100;

// The collectors walk the plot's levels in order (level numbers from 1); a
// null plot gives no rows.
void collectJunkParameterRows(const Plot* plot, std::vector<JunkParameterRow>& rows);
void collectBiasRows(const Plot* plot, std::vector<BiasInfoRow>& rows);
void collectRegionRows(const Plot* plot, std::vector<RegionInfoRow>& rows);
void collectImpurityRows(const Plot* plot, std::vector<ImpurityInfoRow>& rows);

// Read-only text pages without a parent; the caller owns them.
QWidget* makeJunkParametersPage(const std::vector<JunkParameterRow>& rows);
QWidget* makeBiasInfoPage(const std::vector<BiasInfoRow>& rows);
QWidget* makeRegionInfoPage(const std::vector<RegionInfoRow>& rows);
QWidget* makeImpurityInfoPage(const std::vector<ImpurityInfoRow>& rows);

// The four pages of the plot, appended in the order above.
void appendFileInfoPages(const Plot* plot, std::vector<QWidget*>& pages);

} // namespace Zp2d
