#pragma once
// Adding many annotation labels to a plot at once (a set file's), with one
// sort and one renumbering instead of one per label.

#include <cstddef>
#include <vector>

namespace Zp2d {

class Plot;
class ZPLabel;

// The same list as Plot::addLabel for each label in turn: sorted by text,
// equal texts in their order of arrival, every label numbered by position.
void addPlotLabels(Plot& plot, std::vector<ZPLabel> added);

// Plot::setLabel of the label numbered index (mask as there, the text left
// alone), made once `arrived` of the added labels had been added.
struct LabelChange {
    size_t arrived;
    int index;
    const ZPLabel* fields; // the caller's, alive for the call
    int mask;
};

// The same as Plot::addLabel for each added label and Plot::setLabel for
// each change, in their order of arrival (changes in the order of arrived);
// one sort, and each change found among the labels present then by its
// number (a number beyond them is reported as Plot::setLabel reports it).
void addPlotLabels(Plot& plot, std::vector<ZPLabel> added, const std::vector<LabelChange>& changes);

} // namespace Zp2d
