// The properties and functions elements: state that outlives any one plot.
// Neither is recorded in a view's journal, so a failed load keeps what they
// applied.

#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/setfile/setfile2dfunctions.h>
#include <zp2d/setfile/setfile2dvocab.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/cmdlang/functionstore.h>
#include <zp2d/main/qtzpapp.h>

#include <framework/settings/drawing.h>
#include <framework/settings/sequences.h>

#include <misc/misc.h>

#include <framework/xmlsetfile/setfilelimits.h>
#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <array>

namespace Zp2d {

namespace {

using K = SetFile2DKeyword;
using Zp5d::Settings::C1D2DDraw;
using Zp5d::Settings::CSequenceMarks;

// Three lists run in this order and have to stay in step: the keys below, the pointers in
// lineWidths and the values in writePropertiesElement. A new width needs a place in each.
constexpr int kLineWidthCount = 6;
const std::array<K, kLineWidthCount> kLineWidthKeys = {K::graph_width_0, K::graph_width_1, K::graph_width_2,
                                                      K::graph_width_3, K::graph_width_4, K::graph_width_5};
// The position here is the index given to CSequenceMarks::item. A kCount above six would still
// compile and leave zero-valued keys at the end, so extend the list together with the count.
const std::array<K, CSequenceMarks::kCount> kSequenceMarkKeys = {
    K::sequence_mark_0, K::sequence_mark_1, K::sequence_mark_2,
    K::sequence_mark_3, K::sequence_mark_4, K::sequence_mark_5};

// The application's line widths in the order of graph_width_0 .. _5: edge,
// vector, junction, cutline, curve, mask line.
std::array<int*, kLineWidthCount> lineWidths(QtZpApp& app)
{
    // The pointers lead into app itself, so a write through them changes the live width; index 3,
    // for example, is cutlineWidth, the partner of graph_width_3.
    return {&app.edgeWidth, &app.vectorWidth, &app.junctionWidth,
            &app.cutlineWidth, &app.graphWidth, &app.masklineWidth};
}

int lineWidthIndex(K key)
{
    for (int i = 0; i < kLineWidthCount; ++i)
        if (kLineWidthKeys[size_t(i)] == key)
            return i;
    return -1;
}

int sequenceMarkIndex(K key)
{
    for (int i = 0; i < CSequenceMarks::kCount; ++i)
        if (kSequenceMarkKeys[size_t(i)] == key)
            return i;
    return -1;
}

const QString& propertiesTag() { return kwName(K::properties); }

void set(Zp5d::CXmlOutNode& element, K key, const QString& value) { element.setAttribute(kwName(key), value); }

} // namespace

// Writes preferences, live line widths and marker sizes as one flat attribute list. A null app is
// allowed: the two settings singletons still give their values, and the log floor then comes from
// the misc layer.
void writePropertiesElement(const QtZpApp* app, Zp5d::CXmlOutNode& element)
{
    C1D2DDraw& draw = C1D2DDraw::instance();
    CSequenceMarks& marks = CSequenceMarks::instance();
    set(element, K::mark_frequency, intText(draw.markFreq().value()));
    // Without an application object the widths and marks are written as 0.
    const std::array<int, kLineWidthCount> widths =
        app ? std::array<int, kLineWidthCount>{app->edgeWidth,    app->vectorWidth, app->junctionWidth,
                                               app->cutlineWidth, app->graphWidth,  app->masklineWidth}
            : std::array<int, kLineWidthCount>{};
    for (int i = 0; i < kLineWidthCount; ++i)
        set(element, kLineWidthKeys[size_t(i)], intText(widths[size_t(i)]));
    const CoordShiftTable* table = app ? app->shiftTable : nullptr;
    set(element, K::sequence_size, intText(table ? table->markerSize : 0));
    set(element, K::sequence_width, intText(table ? table->markerWidth : 0));
    set(element, K::lin_axis_nbrs, intText(draw.linAxisNbrs().value()));
    set(element, K::log_axis_nbrs, intText(draw.logAxisNbrs().value()));
    set(element, K::log_zero, doubleText(app ? app->logZero : misc_logFloor()));
    for (int i = 0; i < CSequenceMarks::kCount; ++i)
        set(element, kSequenceMarkKeys[size_t(i)], intText(marks.item(i).value()));
}

// Applies the attributes one by one in the order of the element, so of a repeated key the last
// value stays, and an error at one value leaves the earlier ones in force.
void readPropertiesElement(const Zp5d::CXmlInNode& element, QtZpApp* app)
{
    C1D2DDraw& draw = C1D2DDraw::instance();
    CSequenceMarks& marks = CSequenceMarks::instance();
    for (const auto& [id, value] : element.attributes()) {
        const K key = keywordOf(id);
        const QString& name = kwName(key);
        if (key == K::log_zero) {
            const double floor = parseDoubleAttribute(value, propertiesTag(), name);
            if (app)
                app->logZero = floor;
            // The misc layer's floor is set with or without an application; writePropertiesElement
            // reads it back when app is null.
            misc_setLogFloor(floor);
            continue;
        }
        const int width = lineWidthIndex(key);
        const int mark = sequenceMarkIndex(key);
        const bool known = width >= 0 || mark >= 0 || key == K::sequence_size || key == K::sequence_width
                           || key == K::mark_frequency || key == K::lin_axis_nbrs || key == K::log_axis_nbrs;
        // Foreign keys leave before the integer parse, so their text can't raise an error here.
        if (!known)
            continue;
        // Parsed before looking at app, so that a malformed number is reported even when there is
        // nothing to apply it to.
        const int n = parseIntAttribute(value, propertiesTag(), name);
        // Preferences take the value without notifying their subscribers;
        // the application's live values are replaced again at the next reset.
        if (width >= 0) {
            if (app)
                *lineWidths(*app)[size_t(width)] = n;
        } else if (mark >= 0) {
            marks.item(mark).setValue(n);
        } else if (key == K::sequence_size) {
            if (app && app->shiftTable)
                app->setMarkSize(n);
        } else if (key == K::sequence_width) {
            if (app && app->shiftTable)
                app->shiftTable->markerWidth = n;
        } else if (key == K::mark_frequency) {
            draw.markFreq().setValue(n);
        } else if (key == K::lin_axis_nbrs) {
            draw.linAxisNbrs().setValue(n);
        } else {
            // Only log_axis_nbrs can get here. A key added to the known test without a branch of
            // its own would end up in this setting.
            draw.logAxisNbrs().setValue(n);
        }
    }
}

// Writes name, definition and units for each function, repeating the same three keys per kind.
// Units have to come last, because functionRecords closes a record when it meets them.
void writeFunctionsElement(Zp5d::CXmlOutNode& element)
{
    // The current type is shared static state; putting it back after the constructor keeps the
    // writing from changing which kind is selected.
    const FunctionType saved = FunctionStore::currentFunctionType;
    FunctionStore store;
    FunctionStore::currentFunctionType = saved;
    const int impurities = int(FunctionStore::impurityFunctions.size());
    for (int i = 0; i < impurities; ++i) {
        set(element, K::impurity_name, store.functionName(Impurity, i));
        set(element, K::impurity_definition, store.functionDefinition(Impurity, i));
        set(element, K::impurity_units, store.functionUnits(Impurity, i));
    }
    const int graphs = int(FunctionStore::graphFunctions.size());
    for (int i = 0; i < graphs; ++i) {
        set(element, K::graph_name, store.functionName(Graph, i));
        set(element, K::graph_definition, store.functionDefinition(Graph, i));
        set(element, K::graph_units, store.functionUnits(Graph, i));
    }
}

// Turns the flat attribute list into records without touching the store. Texts gather in name,
// definition and units until a units key ends the record; a function without a units key gives no
// record. Graphs and impurities count separately, so graph, impurity, graph get the indexes 0, 0
// and 1.
std::vector<UserFunctionRecord> functionRecords(const Zp5d::CXmlInNode& element)
{
    std::vector<UserFunctionRecord> records;
    QString name;
    QString definition;
    QString units;
    int graphs = 0;
    int impurities = 0;
    // A record ends with its units; a name without a definition is an older
    // file's definition, and the function gets a numbered name.
    auto closeRecord = [&](int type, int& counter) {
        // For example, a third graph with the name a+b and no definition gets the definition a+b
        // and the name Function 3, as counter is 2 then.
        if (!name.isEmpty() && definition.isEmpty()) {
            definition = name;
            name = QStringLiteral("Function %1").arg(counter + 1);
        }
        records.push_back({type, counter, UserFunction{name, definition, units}});
        ++counter;
        name.clear();
        definition.clear();
        units.clear();
    };
    // The numbered forms name the function by its position and keep the
    // running texts.
    auto numbered = [&](int type, int index) {
        // The index is fixed by the keyword and the counters stay as they are; Function 1 belongs
        // to index 0.
        name = QStringLiteral("Function %1").arg(index + 1);
        records.push_back({type, index, UserFunction{name, definition, units}});
    };
    for (const auto& [id, value] : element.attributes()) {
        switch (keywordOf(id)) {
        case K::graph_name:
        case K::impurity_name:
            name = value;
            break;
        case K::graph_definition:
        case K::impurity_definition:
        // In the numbered form the _name keys hold the definition; the numbered lambda supplies
        // the name.
        case K::graph_1_name:
        case K::graph_2_name:
        case K::impurity_1_name:
        case K::impurity_2_name:
            definition = value;
            break;
        case K::graph_units:
            units = value;
            closeRecord(Graph, graphs);
            break;
        case K::impurity_units:
            units = value;
            closeRecord(Impurity, impurities);
            break;
        case K::graph_1_units:
            units = value;
            numbered(Graph, 0);
            break;
        case K::graph_2_units:
            units = value;
            numbered(Graph, 1);
            break;
        case K::impurity_1_units:
            units = value;
            numbered(Impurity, 0);
            break;
        case K::impurity_2_units:
            units = value;
            numbered(Impurity, 1);
            break;
        default:
            break;
        }
    }
    return records;
}

// Functions beyond those in the element stay in the store, as nothing is removed here: two graph
// records against five stored graphs touch positions 0 and 1 only.
void readFunctionsElement(const Zp5d::CXmlInNode& element)
{
    const FunctionType saved = FunctionStore::currentFunctionType;
    FunctionStore store;
    FunctionStore::currentFunctionType = saved;
    // The document reader counted the records against the store's bound:
    // each replaces the function at its position or appends one, so a full
    // list refuses none of them.
    for (const UserFunctionRecord& record : functionRecords(element))
        if (!store.setFunction(record.type, record.index, record.function))
            throw FunctionStore::fullListText(record.type);
}

QString functionRecordName(int type)
{
    return QLatin1String(type == Graph ? Zp5d::kSetFileGraphFunctionRecord : Zp5d::kSetFileImpurityFunctionRecord);
}

// Evaluates every function of one kind at every given level. A single success is enough for true,
// and an empty function list also gives true; functions with no levels to run on give false.
bool evaluateUserFunctions(bool graphs, const std::vector<FunctionLevel>& levels)
{
    const FunctionType kind = graphs ? Graph : Impurity;
    const FunctionType saved = FunctionStore::currentFunctionType;
    FunctionStore store;
    FunctionStore::currentFunctionType = saved;
    const std::vector<UserFunction>& list = graphs ? FunctionStore::graphFunctions : FunctionStore::impurityFunctions;
    bool anySucceeded = false;
    for (const FunctionLevel& level : levels) {
        for (int j = 0; j < int(list.size()); ++j) {
            const QString text = store.expandMacros(kind, j);
            // Status 0 is success. Only the graph evaluation takes the bias set of the level.
            const int status = graphs ? store.evalGraphFunction(level.slot, level.biasSet, j, text)
                                      : store.evalImpurityFunction(level.slot, j, text);
            if (status == 0)
                anySucceeded = true;
        }
    }
    if (!anySucceeded && !list.empty())
        return false;
    // The evaluated kind becomes current only on this path; after a failure the restored type
    // stays.
    FunctionStore::currentFunctionType = kind;
    return true;
}

} // namespace Zp2d
