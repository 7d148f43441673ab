#pragma once
// Adding many annotation labels to a plot at once (a set file's), with one
// sort and one renumbering instead of one per label.

#include <vector>

namespace Zp2d {

class Plot;
class ZPLabel;

// The same list as Plot::addLabel for each label in turn: sorted by text,
// equal texts in their order of arrival, every label numbered by position.
void addPlotLabels(Plot& plot, const std::vector<ZPLabel>& added);

} // namespace Zp2d
