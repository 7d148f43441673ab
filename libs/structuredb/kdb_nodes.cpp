#include "kdb_nodes.h"

#include "kdb_coordinates.h"
#include "kdb_regions.h"

#include <cstring>
#include <ostream>

namespace {
constexpr int32_t kAmbientRegion = -1023;
}

KDBNode::KDBNode(int32_t idx, KDBCoordinate* p, KDBRegion* r, int32_t mat, const double* initial, KDBNodes* set)
    : index(idx), point(p), region(r), material(mat), owner(set)
{
    if (mat == -1) {
        if (r) {
            material = r->material;
            type = Normal;
        } else {
            type = Dummy;
        }
    } else {
        type = Material;
    }
    if (initial && owner && owner->columnCount() > 0) {
        values = new double[size_t(owner->columnCount())];
        std::memcpy(values, initial, sizeof(double) * size_t(owner->columnCount()));
        flags |= OwnsValues;
    }
    if (r && r->index == kAmbientRegion) {
        type |= Material | Surface;
        if (point)
            point->pointKind |= 4;
    }
    if (owner && index >= 0)
        owner->registerNode(this);
}

KDBNode::~KDBNode()
{
    delete[] values;
    delete[] auxiliary;
    if (owner && index >= 0)
        owner->forgetNode(this);
    if (point)
        point->removeNode(this);
}

int32_t KDBNode::effectiveMaterial() const
{
    if (type & (Material | Surface))
        return material;
    return region ? region->material : -1;
}

int32_t KDBNode::regionIndex() const { return region ? region->index : -1; }

int32_t KDBNode::zPlane() const
{
    if (!values || !owner || owner->zColumn < 0 || owner->zColumn >= owner->columnCount())
        return -1;
    return int32_t(values[owner->zColumn]);
}

int32_t KDBNode::valueCount() const { return owner ? owner->columnCount() : 0; }

bool KDBNode::hasRealValues() const
{
    if (!values)
        return false;
    return !(owner && owner->zColumn >= 0) || (flags & OwnsValues);
}

void KDBNode::print(std::ostream& out, bool close) const
{
    out << "#" << index << "(";
    if (point)
        point->print(out, true);
    out << ",reg#=" << (region ? region->id : -1) << ",mat=" << effectiveMaterial() << ",type=" << type << "-";
    if (type == Normal)
        out << "Normal";
    if (type & Material)
        out << "Material";
    if (type & Dummy)
        out << "Dummy";
    if (type & Surface)
        out << "Surface";
    if (type & Border)
        out << "Border";
    if (close)
        out << ")";
}

KDBNodes::KDBNodes() : columns(0), nodes(1000), defaultNode(-2, nullptr, nullptr, -1, nullptr, nullptr)
{
    defaultNode.flags = KDBObjectFlags::Placeholder;
}

KDBNodes::~KDBNodes()
{
    for (int32_t i = 0; i < nodes.count(); ++i) {
        KDBNode* n = nodes[i];
        if (n && !n->isPlaceholder()) {
            // The list goes away, and the points were destroyed before the
            // node set (nodes they held are gone already).
            n->owner = nullptr;
            n->point = nullptr;
            delete n;
        }
    }
    nodes.clear();
    delete[] defaultRow;
}

void KDBNodes::registerNode(KDBNode* n)
{
    if (n->index >= nodes.count())
        nodes.growFilled(n->index + 1, nullptr);
    nodes[n->index] = n;
}

void KDBNodes::forgetNode(KDBNode* n)
{
    if (nodes.contains(n->index) && nodes[n->index] == n)
        nodes[n->index] = nullptr;
}

KDBNode* KDBNodes::newNode(KDBCoordinate* p, KDBRegion* r, const double* initial)
{
    return new KDBNode(nodes.count(), p, r, -1, initial, this);
}
